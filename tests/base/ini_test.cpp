/*
 * Exercises nv::IniFile, which holds an INI document in memory, and nv::IniFileDirect, which goes
 * to the file on each call, against Windows-style lookup rules. Text comes in through
 * LoadFromBytes or a path. It is read back through typed Read calls and changed with Write,
 * DeleteKey and EraseSection. The result is checked either as exact ToBytes output or by loading
 * that output into a second IniFile. The helpers below build UTF-16 bytes with a byte-order mark
 * and move whole files to and from disk, so expected bytes can be compared exactly.
 */
#include "platform/base/codepage.h"
#include "platform/base/ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

using nv::IniFile;
using nv::IniFileDirect;

namespace {

// Appends each UTF-16 code unit low byte first, after an optional FF FE mark; characters outside
// the BMP are already two QChar surrogates and come out as two units, so "A" gives FF FE 41 00.
QByteArray Utf16Le(const QString& s, bool bom = true) {
  QByteArray out = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
  for (QChar c : s) {
    out.append(char(c.unicode() & 0xFF));
    out.append(char(c.unicode() >> 8));
  }
  return out;
}

// High byte first with the FE FF mark and no option to drop it, so "A" gives FE FF 00 41.
QByteArray Utf16Be(const QString& s) {
  QByteArray out("\xFE\xFF", 2);
  for (QChar c : s) {
    out.append(char(c.unicode() >> 8));
    out.append(char(c.unicode() & 0xFF));
  }
  return out;
}

bool WriteFile(const QString& path, const QByteArray& data) {
  QFile f(path);
  // Succeeds only if the file opens and every byte is written; WriteOnly truncates an existing
  // file.
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  // A missing or unreadable file gives an empty array, which then shows up as a mismatch in the
  // comparing test.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Mixes CRLF, LF and bare CR endings, a key before any section, a comment, a line without "=", a
// key repeated in another case, and a later section differing from the first only in case, so one
// load covers every row checked below.
const char* kSample =
    "stray=before any section\r\n"
    "[Options]\r\n"
    "; a comment=not a key\r\n"
    "  Path =  C:\\Music\\a b.mp3  \r\n"
    "Count=12\r\n"
    "count=99\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Lonely\"=\"quote\r\n"
    "NoEquals line\r\n"
    "Empty=\r\n"
    "Eq=a=b\r\n"
    "Wide=\t\xE3\x80\x80OK\xE3\x80\x80 \t\r\n"
    "\r\n"
    "[ lrc ]\n"
    "fColor=255\n"
    "[OPTIONS]\r"
    "Count=7\r"
    "Extra=hidden\r";

TEST(Ini, WindowsLookupSemantics) {
  IniFile ini;
  ini.LoadFromBytes(kSample);
  struct {
    const char* sec;
    const char* key;
    const char* want;
  } cases[] = {
      {"options", "PATH", "C:\\Music\\a b.mp3"},  // case-insensitive, trimmed
      {"Options", "count", "12"},  // first key wins
      {"Options", "Quoted", "  spaced  "},  // one pair of quotes dropped
      {"Options", "Single", "x"},
      {"Options", "Lonely\"", "\"quote"},  // unmatched quote kept
      {"Options", "Empty", ""},
      {"Options", "Eq", "a=b"},  // split at the first "="
      {"Options", "Wide", "\u3000OK\u3000"},  // the ideographic space is text
      {"LRC", "fcolor", "255"},  // section name trimmed
      {"Options", "Extra", "<def>"},  // the later duplicate section is not read
      {"Options", "stray", "<def>"},  // lines before any section belong to none
      {"Options", "; a comment", "<def>"},
      {"Options", "NoEquals line", "<def>"},
      {"Missing", "Count", "<def>"},
  };
  // The section and key are streamed on failure so the failing row is named.
  for (auto& c : cases)
    EXPECT_EQ(ini.ReadString(c.sec, c.key, "<def>"), QString::fromUtf8(c.want)) << c.sec << "/" << c.key;
  // Names keep the spelling and order of first appearance, with "[ lrc ]" trimmed; the later
  // [OPTIONS] adds no entry.
  EXPECT_EQ(ini.Sections(), QStringList({"Options", "lrc"}));
  // Only the first matching section is listed: "count" is absent because "Count" already took that
  // name, and "Extra" from the duplicate section is absent too.
  EXPECT_EQ(ini.Keys("OPTIONS"),
            QStringList({"Path", "Count", "Quoted", "Single", "Lonely\"", "Empty", "Eq", "Wide"}));
  EXPECT_TRUE(ini.SectionExists("Lrc"));
  // An empty value still counts as present.
  EXPECT_TRUE(ini.ValueExists("options", "EMPTY"));
  EXPECT_FALSE(ini.ValueExists("options", "Extra"));
  EXPECT_TRUE(ini.Keys("nothing").isEmpty());
}

TEST(Ini, TypedValues) {
  IniFile ini;
  ini.LoadFromBytes(
      "[n]\nint=-42\nhex=$1F\nbig=2147483648\nbad=12x\nb2=2\nb0=0\nbtext=true\n"
      "f1=2.5\nf2=2,5\nf3=1e3\nfbad=1,000.5\nq=\"7\"\n");
  // "$" marks hex, so $1F is 31; 2147483648 is one past the 32-bit maximum, so ReadInteger falls
  // back to its default 5 while ReadInt64 takes it; trailing text as in 12x is refused; quotes are
  // dropped before parsing, so "7" gives 7.
  EXPECT_EQ(ini.ReadInteger("n", "int", 0), -42);
  EXPECT_EQ(ini.ReadInteger("n", "hex", 0), 31);
  EXPECT_EQ(ini.ReadInteger("n", "big", 5), 5);
  EXPECT_EQ(ini.ReadInt64("n", "big", 5), 2147483648LL);
  EXPECT_EQ(ini.ReadInteger("n", "bad", 5), 5);
  EXPECT_EQ(ini.ReadInteger("n", "q", 0), 7);
  // Any nonzero integer reads as true and 0 as false; a word is not parsed, shown by passing each
  // default in turn.
  EXPECT_TRUE(ini.ReadBool("n", "b2", false));
  EXPECT_FALSE(ini.ReadBool("n", "b0", true));
  EXPECT_TRUE(ini.ReadBool("n", "btext", true));  // not an integer: the default
  EXPECT_FALSE(ini.ReadBool("n", "btext", false));
  // Both "." and "," act as the decimal mark, but 1,000.5, which has both, is refused and gives
  // the default 9.
  EXPECT_EQ(ini.ReadFloat("n", "f1", 0), 2.5);
  EXPECT_EQ(ini.ReadFloat("n", "f2", 0), 2.5);
  EXPECT_EQ(ini.ReadFloat("n", "f3", 0), 1000);
  EXPECT_EQ(ini.ReadFloat("n", "fbad", 9), 9);

  // Writes on an empty document create the section and key.
  IniFile w;
  w.WriteFloat("s", "PictureDelay", 3.25);
  w.WriteFloat("s", "Third", 1.0 / 3);
  w.WriteBool("s", "On", true);
  w.WriteInteger("s", "Big", -9000000000LL);
  EXPECT_EQ(w.ReadString("s", "PictureDelay"), "3.25");
  // The stored text keeps fifteen significant digits, so 1/3 reads back as 0.333333333333333
  // exactly.
  EXPECT_EQ(w.ReadFloat("s", "Third", 0), 0.333333333333333);
  // True is stored as "1".
  EXPECT_EQ(w.ReadString("s", "On"), "1");
  // A 64-bit value below the 32-bit range is stored and read back whole.
  EXPECT_EQ(w.ReadInt64("s", "Big", 0), -9000000000LL);
}

TEST(Ini, LongValuesAreCutOnRead) {
  QString longValue(5000, QLatin1Char('v'));
  IniFile ini;
  ini.WriteString("s", "k", longValue);
  // ReadString returns at most nv::kIniMaxValueLength characters of the 5000-character value,
  // while ToBytes and ToText carry it all.
  EXPECT_EQ(ini.ReadString("s", "k").size(), nv::kIniMaxValueLength);
  // The stored value itself is kept whole.
  IniFile again;
  again.LoadFromBytes(ini.ToBytes());
  EXPECT_TRUE(again.ToText().contains(longValue));
}

// One text in four encodings must read the same: UTF-16 in either byte order chosen by its mark,
// and UTF-8 with or without its mark.
TEST(Ini, ReadsEveryAcceptedEncoding) {
  const QString text = QStringLiteral("[语言]\r\n标题=中文 Ω\r\n");
  struct {
    const char* name;
    QByteArray bytes;
  } forms[] = {
      {"utf-16le", Utf16Le(text)},
      {"utf-16be", Utf16Be(text)},
      {"utf-8 bom", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
      {"utf-8", text.toUtf8()},
  };
  for (auto& f : forms) {
    IniFile ini;
    ini.LoadFromBytes(f.bytes);
    EXPECT_EQ(ini.ReadString("语言", "标题"), QStringLiteral("中文 Ω")) << f.name;
  }
  // Without a mark and not UTF-8: the ANSI code page (936 here).
  nv::SetAnsiCodePage(936);
  IniFile gbk;
  // These bytes carry no mark and are not UTF-8, so the loader must fall back to the ANSI code
  // page set above.
  gbk.LoadFromBytes(nv::EncodeCodePage(QStringLiteral("[语言]\r\n标题=中文\r\n"), 936));
  EXPECT_EQ(gbk.ReadString("语言", "标题"), QStringLiteral("中文"));
  // The code page is shared state; putting it back to 0 keeps later tests from decoding with 936.
  nv::SetAnsiCodePage(0);
}

// The input is plain ASCII, yet ToBytes writes UTF-16LE with a mark, keeps comments and blank
// lines, and places the new key before the blank line that closes [Options].
TEST(Ini, WritesUtf16KeepingLayout) {
  IniFile ini;
  ini.LoadFromBytes("; settings\r\n[Options]\r\nA=1\r\n; note\r\nB=2\r\n\r\n[Other]\r\nC=3\r\n");
  ini.WriteString("options", "b", "two");  // changed in place, key spelling kept
  ini.WriteString("Options", "New", "中");  // appended after the section's last line
  ini.WriteString("Third", "D", "4");  // new section at the end
  const QByteArray bytes = ini.ToBytes();
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  EXPECT_EQ(bytes, Utf16Le(QStringLiteral("; settings\r\n[Options]\r\nA=1\r\n; note\r\nB=two\r\nNew=中\r\n"
                                          "\r\n[Other]\r\nC=3\r\n\r\n[Third]\r\nD=4\r\n")));
  // Modified reports the writes that have not been saved.
  EXPECT_TRUE(ini.Modified());
}

// Only the file's own byte-order mark is taken away: a second one is text and
// survives a save and a load.
TEST(Ini, TextAfterTheMarkIsKeptAsWritten) {
  // Each input is a mark followed by bytes shaped like more marks; after one write, a second save
  // of the reloaded text must give identical bytes, so nothing after the first mark is dropped or
  // added.
  for (const QByteArray& data : {QByteArray("\xFE\xFF\xFE\xFF\xFE\xFF", 6), QByteArray("\xFF\xFE\xFF\xFE", 4),
                                 QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF;x\n", 8)}) {
    IniFile ini;
    ini.LoadFromBytes(data);
    ini.WriteString("S", "k", "v");
    const QByteArray written = ini.ToBytes();
    IniFile back;
    back.LoadFromBytes(written);
    EXPECT_EQ(back.ToBytes(), written) << data.toHex().constData();
  }
}

// In [A], k and K are one key by case, and [a] later is a duplicate section.
TEST(Ini, DeleteKeyAndEraseSection) {
  IniFile ini;
  ini.LoadFromBytes("[A]\nk=1\nK=2\nj=3\n[b]\nx=1\n[a]\nk=hidden\n");
  // Both the k and K lines go, and ValueExists below shows the k in the later [a] does not come
  // forward.
  ini.DeleteKey("a", "K");
  EXPECT_EQ(ini.Keys("A"), QStringList({"j"}));
  EXPECT_FALSE(ini.ValueExists("A", "k"));  // no duplicate shows up afterwards
  // Sections then lists only b, so no entry from the later [a] takes the place of the erased one.
  ini.EraseSection("A");
  EXPECT_EQ(ini.Sections(), QStringList({"b"}));
  ini.DeleteKey("none", "x");  // nothing there: no change, no crash
  EXPECT_EQ(ini.ReadString("b", "x"), "1");
}

TEST(Ini, WrittenTextCannotAddLines) {
  IniFile ini;
  // On save, a line break in a value, section or key would start a new line; reloaded, each CR and
  // LF reads as a space, so the value becomes "a  [Evil]  x=1".
  ini.WriteString("S", "k", "a\r\n[Evil]\r\nx=1");
  ini.WriteString("S\n[T]", "j\r\ny", "v");
  IniFile back;
  back.LoadFromBytes(ini.ToBytes());
  EXPECT_FALSE(back.SectionExists("Evil"));
  EXPECT_FALSE(back.SectionExists("T"));
  EXPECT_EQ(back.ReadString("S", "k"), "a  [Evil]  x=1");
  // A write with an empty key is dropped.
  ini.WriteString("S", "", "ignored");
  EXPECT_FALSE(ini.ValueExists("S", ""));
}

// A name the reader would take for a section, a comment or a split key is
// refused: written, it would move or hide the keys after it.
TEST(Ini, NamesThatCannotBeReadBackAreRefused) {
  struct {
    const char* sec;
    const char* key;
  } bad[] = {
      {"User", "[Mine"}, {"User", ";Mine"}, {"User", "a=b"}, {"Us]er", "k"}, {"User", "  [x"},
  };
  // Each refused write must return false and set LastError, and must leave the text so that a
  // later key lands in [User] right after first.
  for (auto& b : bad) {
    IniFile ini;
    ini.LoadFromBytes("[User]\r\nfirst=1\r\n");
    EXPECT_FALSE(ini.WriteString(b.sec, b.key, "v")) << b.sec << "/" << b.key;
    EXPECT_FALSE(ini.LastError().isEmpty());
    ini.WriteString("User", "last", "2");
    IniFile back;
    back.LoadFromBytes(ini.ToBytes());
    EXPECT_EQ(back.Sections(), QStringList({"User"})) << b.key;
    EXPECT_EQ(back.Keys("User"), QStringList({"first", "last"})) << b.key;
  }
  IniFile ok;
  // Brackets, a semicolon and no "=" inside a key, with none at its start, are accepted and found
  // without regard to case.
  EXPECT_TRUE(ok.WriteString("User", "x[1];y", "v"));
  EXPECT_EQ(ok.ReadString("user", "X[1];Y"), "v");

  QTemporaryDir dir;
  const QString path = dir.filePath("t.ini");
  // IniFileDirect refuses the same names and leaves its file holding only the earlier key.
  IniFileDirect direct(path);
  ASSERT_TRUE(direct.WriteString("User", "first", "1"));
  EXPECT_FALSE(direct.WriteString("User", "[x", "v"));
  EXPECT_FALSE(direct.LastError().isEmpty());
  EXPECT_EQ(direct.Keys("User"), QStringList({"first"}));
}

TEST(Ini, SaveReplacesTheFileWhole) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Settings.nvs");
  ASSERT_TRUE(WriteFile(path, "[Options]\r\nA=1\r\n"));
  struct stat before {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);

  // Constructing with a path loads it; an empty LastError means the load worked.
  IniFile ini(path);
  EXPECT_TRUE(ini.LastError().isEmpty());
  ini.WriteInteger("Options", "B", 2);
  ASSERT_TRUE(ini.Save()) << ini.LastError().toStdString();
  struct stat after {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
  // Save writes a new file and renames it over the old one, and the folder afterwards holds only
  // that file, so no temporary file is left behind.
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed over the old one
  EXPECT_EQ(ReadFile(path), Utf16Le(QStringLiteral("[Options]\r\nA=1\r\nB=2\r\n")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"Settings.nvs"}));

  // A folder that does not exist: a clear error, nothing written.
  EXPECT_FALSE(ini.SaveAs(dir.filePath("missing/Settings.nvs")));
  EXPECT_FALSE(ini.LastError().isEmpty());
  // A failed SaveAs leaves FileName at the old path.
  EXPECT_EQ(ini.FileName(), path);
}

TEST(Ini, LoadErrors) {
  QTemporaryDir dir;
  IniFile missing;
  // A missing file loads as an empty document without error, while a folder at the path is an
  // error.
  EXPECT_TRUE(missing.Load(dir.filePath("none.ini")));  // created by the first save
  EXPECT_TRUE(missing.Sections().isEmpty());

  IniFile folder;
  EXPECT_FALSE(folder.Load(dir.path()));  // a folder is no settings file
  EXPECT_FALSE(folder.LastError().isEmpty());
}

TEST(IniDirect, EveryWriteReachesTheFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Options.nvs");
  // Two objects on one path: every write below is seen by the other at once, and lookups ignore
  // case as in IniFile.
  IniFileDirect a(path), b(path);
  EXPECT_TRUE(a.WriteString("Options", "OPP", "/home/u/视频"));
  EXPECT_TRUE(b.WriteInteger("options", "ProfileIndex", 3));
  EXPECT_EQ(a.ReadInteger("Options", "profileindex", 0), 3);  // sees the other writer
  EXPECT_EQ(b.ReadString("OPTIONS", "opp"), QStringLiteral("/home/u/视频"));
  EXPECT_TRUE(a.WriteBool("Hints", "Silenced", true));
  EXPECT_TRUE(b.ReadBool("Hints", "Silenced", false));
  EXPECT_TRUE(a.WriteFloat("Options", "Delay", 1.5));
  EXPECT_EQ(b.ReadFloat("Options", "Delay", 0), 1.5);
  EXPECT_TRUE(a.DeleteKey("Options", "Delay"));
  EXPECT_FALSE(b.ValueExists("Options", "Delay"));
  EXPECT_TRUE(a.EraseSection("Hints"));
  EXPECT_EQ(b.Sections(), QStringList({"Options"}));
  EXPECT_EQ(b.Keys("Options"), QStringList({"OPP", "ProfileIndex"}));
  // The file on disk is UTF-16LE with a mark, like the output of IniFile::Save.
  EXPECT_TRUE(ReadFile(path).startsWith("\xFF\xFE"));

  // The static forms read or write in one call without an object.
  EXPECT_TRUE(IniFileDirect::WriteStringNow(path, "LRC", "Name", "黑体"));
  EXPECT_EQ(IniFileDirect::ReadStringNow(path, "lrc", "name"), QStringLiteral("黑体"));
}

TEST(IniDirect, ThreadsWritingOneFileLoseNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Settings.nvs");
  std::vector<std::thread> threads;
  // Four threads, each with its own IniFileDirect, write 25 distinct keys; 100 keys at the end
  // means no thread's write wiped out another's.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&path, t] {
      IniFileDirect ini(path);
      for (int k = 0; k < 25; ++k) ini.WriteInteger("Options", QString("T%1K%2").arg(t).arg(k), k);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(IniFile(path).Keys("Options").size(), 100);
}

TEST(IniDirect, UnreadableFileIsNotOverwritten) {
  QTemporaryDir dir;
  // A folder in place of the file cannot be read: the write must fail, not replace it.
  const QString path = dir.filePath("Options.nvs");
  ASSERT_TRUE(QDir().mkpath(path));
  QString error;
  // WriteStringNow reports through its optional error string, and the folder is left in place.
  EXPECT_FALSE(IniFileDirect::WriteStringNow(path, "Options", "A", "1", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(QFileInfo(path).isDir());
}

// The files we write must be ordinary UTF-16 INI files to other readers, and
// theirs must read here.
TEST(Ini, InteroperatesWithPythonConfigParser) {
  const QString python = QStandardPaths::findExecutable("python3");
  // The test is skipped, not failed, where python3 is missing.
  if (python.isEmpty()) GTEST_SKIP() << "python3 not present";
  QTemporaryDir dir;
  const QString ours = dir.filePath("ours.ini");
  const QString theirs = dir.filePath("theirs.ini");
  IniFile ini;
  ini.WriteString("Options", "OPP", "/home/用户/视频");
  ini.WriteInteger("Options", "ProfileIndex", 12);
  ini.WriteFloat("LRC", "Size", 40.5);
  ASSERT_TRUE(ini.SaveAs(ours));

  // Reads ours as UTF-16, letting the codec pick the byte order from the mark, prints three values
  // joined by "|", and writes theirs as UTF-16 in the configparser layout; optionxform = str keeps
  // key case on both sides.
  const char* script = R"PY(
import configparser, sys
c = configparser.RawConfigParser()
c.optionxform = str
with open(sys.argv[1], encoding='utf-16') as f:
    c.read_file(f)
print(c['Options']['OPP'] + '|' + c['Options']['ProfileIndex'] + '|' + c['LRC']['Size'])
w = configparser.RawConfigParser()
w.optionxform = str
w['Options'] = {'Name': '黑体', 'Count': '3'}
w['KSC'] = {'fColor': '16777215'}
with open(sys.argv[2], 'w', encoding='utf-16') as f:
    w.write(f)
)PY";
  QProcess p;
  p.start(python, {"-c", script, ours, theirs});
  // Waits up to 60 seconds, and stderr is shown if the script fails.
  ASSERT_TRUE(p.waitForFinished(60000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            QStringLiteral("/home/用户/视频|12|40.5"));

  IniFile back(theirs);
  // Keys are looked up in other cases to show that case-insensitive matching holds on a file
  // written elsewhere.
  EXPECT_EQ(back.ReadString("options", "name"), QStringLiteral("黑体"));
  EXPECT_EQ(back.ReadInteger("Options", "Count", 0), 3);
  EXPECT_EQ(back.ReadInteger("ksc", "FCOLOR", 0), 16777215);
}

}  // namespace
