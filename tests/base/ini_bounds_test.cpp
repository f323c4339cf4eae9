// The INI engine at its limits: saves that fail on a full disk, files with
// many lines, and the one-key form reusing its load.
#include "platform/base/ini.h"
#include "../common/write_faults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

using nv::IniFile;
using nv::IniFileDirect;

namespace {

QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.flush();
}

// A folder where writing fails the way a full disk makes it fail. Each kind
// answers false from Begin when this machine cannot make it.
struct FullDisk {
  const char* name;
  std::function<bool(const QString& dir)> begin;  // after the old file is there
  std::function<void(const QString& dir)> end;
};

// A small tmpfs, filled up (needs the right to mount).
bool FillTmpfs(const QString& dir) {
  const QString filler = dir + QStringLiteral("/filler");
  QFile f(filler);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  const QByteArray block(4096, 'x');
  while (f.write(block) == block.size()) {
  }
  QFile one(filler);
  one.open(QIODevice::Append | QIODevice::Unbuffered);
  while (one.write("x", 1) == 1) {
  }
  return true;
}

std::unique_ptr<FileSizeLimit> g_limit;

}  // namespace

TEST(IniSave, AFullDiskKeepsTheOldFileAndAnswersFalse) {
  const FullDisk kinds[] = {
      {"tmpfs", FillTmpfs, [](const QString&) {}},
      {"file size limit",
       [](const QString&) {
         g_limit = std::make_unique<FileSizeLimit>();
         return g_limit->Active();
       },
       [](const QString&) { g_limit.reset(); }},
  };
  int ran = 0;
  for (const FullDisk& kind : kinds) {
    SCOPED_TRACE(kind.name);
    QTemporaryDir tmp;
    QString dir = tmp.path();
    const bool tmpfs = QLatin1String(kind.name) == QLatin1String("tmpfs");
    if (tmpfs) {
      dir += QStringLiteral("/small");
      QDir().mkpath(dir);
      if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=64k") != 0) {
        std::printf("no tmpfs here (%s): that case is left out\n", std::strerror(errno));
        continue;
      }
    }
    const QString path = dir + QStringLiteral("/Settings.nvs");
    const QString oldText = QStringLiteral("[O]\r\na=1\r\n");
    const QByteArray old = QByteArray("\xFF\xFE", 2) +
                           QByteArray(reinterpret_cast<const char*>(oldText.utf16()), oldText.size() * 2);
    ASSERT_TRUE(WriteBytes(path, old));
    ASSERT_TRUE(kind.begin(dir));
    ++ran;

    IniFile ini(path);
    for (int i = 0; i < 20; ++i) ini.WriteInteger("O", QStringLiteral("key%1").arg(i), i);
    const bool saved = ini.Save();
    const QString error = ini.LastError();
    QString directError;
    const bool directSaved = IniFileDirect::WriteStringNow(path, "O", "b", QString(200, u'x'), &directError);
    const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    kind.end(dir);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(directSaved);
    EXPECT_FALSE(directError.isEmpty());
    EXPECT_EQ(ReadBytes(path), old);
    // No half-written new file is left beside it.
    for (const QString& f : files) EXPECT_TRUE(f == "Settings.nvs" || f == "filler") << f.toStdString();
    if (tmpfs) ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH);
  }
  EXPECT_GE(ran, 1);
}

TEST(IniLarge, ManyBlankLinesAndSectionsReadAndWriteBack) {
  // Blank lines, then many sections with names differing only in case.
  QByteArray data(200000, '\n');
  data += "; top\r\n";
  const int sections = 20000;
  for (int i = 0; i < sections; ++i)
    data += "[Sec" + QByteArray::number(i) + "]\r\nk=" + QByteArray::number(i) + "\r\n";
  for (int i = 0; i < sections; ++i) data += "[SEC" + QByteArray::number(i) + "]\nk=hidden\nK2=x\n";
  IniFile ini;
  ini.LoadFromBytes(data);
  const QStringList names = ini.Sections();
  ASSERT_EQ(names.size(), sections);
  EXPECT_EQ(names.front(), "Sec0");
  EXPECT_EQ(names.back(), QStringLiteral("Sec%1").arg(sections - 1));
  EXPECT_EQ(ini.ReadInteger("sec777", "K", -1), 777);
  EXPECT_EQ(ini.Keys("SEC5"), QStringList({"k"}));  // the first section of a name only

  // Written and read back whole: the blank lines stay, the line ends become CR LF.
  IniFile back;
  back.LoadFromBytes(ini.ToBytes());
  EXPECT_EQ(back.ToBytes(), ini.ToBytes());
  EXPECT_TRUE(
      back.ToText().startsWith(QString(QStringLiteral("\r\n")).repeated(200000) + "; top\r\n[Sec0]\r\n"));
  EXPECT_EQ(back.Sections().size(), sections);
}

TEST(IniLarge, NewKeysGoBeforeTheBlankLinesOfARun) {
  IniFile ini;
  ini.LoadFromBytes("[A]\r\nk=1\r\n;c1\r\n\r\n;c2\r\n \r\n\r\n[B]\r\nx=1\r\n\n\n");
  ini.WriteString("A", "new", "2");
  ini.WriteString("B", "y", "3");
  ini.WriteString("A", "third", "4");
  EXPECT_EQ(ini.ToText(),
            "[A]\r\nk=1\r\n;c1\r\n\r\n;c2\r\nnew=2\r\nthird=4\r\n \r\n\r\n[B]\r\nx=1\r\ny=3\r\n\r\n\r\n");
}

TEST(IniLarge, ManyChangesOfOneObjectStayCorrect) {
  // Changed lines pile up beside the file's text until they are folded back in.
  IniFile ini;
  ini.LoadFromBytes("; keep\r\n[A]\r\nfirst=1\r\n\r\n[B]\r\n");
  const QString big(1000, u'v');
  for (int i = 0; i < 3000; ++i)
    ini.WriteString(i % 2 ? "A" : "B", QStringLiteral("k%1").arg(i % 7), big + QString::number(i));
  EXPECT_TRUE(ini.Modified());
  EXPECT_EQ(ini.Keys("A"), QStringList({"first", "k1", "k3", "k5", "k0", "k2", "k4", "k6"}));
  EXPECT_EQ(ini.ReadString("B", "k0"), big + "2996");  // the last even multiple of 7
  IniFile back;
  back.LoadFromBytes(ini.ToBytes());
  EXPECT_EQ(back.ToText(), ini.ToText());
  EXPECT_TRUE(ini.ToText().startsWith("; keep\r\n[A]\r\nfirst=1\r\n"));
  EXPECT_TRUE(ini.ToText().contains("k6=" + big + "2995\r\n"));
}

TEST(IniDirect, ReadsReuseTheLoadWhileTheFileIsUnchanged) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Options.nvs");
  ASSERT_TRUE(WriteBytes(path, "[O]\r\nv=1\r\n"));
  IniFileDirect d(path);
  EXPECT_EQ(d.ReadInteger("O", "v", 0), 1);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);

  // Changed in place to the same size, with its old modification time put back.
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(7);
    f.write("2");
  }
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
  EXPECT_EQ(d.ReadInteger("O", "v", 0), 1);

  // A new modification time, a new size, or a write of its own are seen.
  const timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 5, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0), 0);
  EXPECT_EQ(d.ReadInteger("O", "v", 0), 2);
  ASSERT_TRUE(WriteBytes(path, "[O]\r\nv=33\r\n"));
  EXPECT_EQ(d.ReadInteger("O", "v", 0), 33);
  ASSERT_TRUE(d.WriteInteger("O", "w", 4));
  EXPECT_EQ(d.Keys("O"), QStringList({"v", "w"}));
}

namespace {

// What a read of section/key answers, found the slow and plain way in the
// file's text: the first header of the name, then the first line of the key
// before the next header.
QString PlainRead(const QString& text, const QString& section, const QString& key, bool* found) {
  *found = false;
  bool inSection = false, seen = false;
  for (const QString& raw : text.split(QStringLiteral("\r\n"))) {
    const QString t = raw.trimmed();
    if (t.startsWith('[')) {
      if (inSection) return {};
      const QString name = t.mid(1).section(']', 0, 0).trimmed();
      inSection = !seen && name.compare(section, Qt::CaseInsensitive) == 0;
      seen = seen || inSection;
      continue;
    }
    const qsizetype eq = t.indexOf('=');
    if (!inSection || t.startsWith(';') || eq <= 0) continue;
    if (t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0) continue;
    *found = true;
    return t.mid(eq + 1).trimmed();
  }
  return {};
}

}  // namespace

TEST(IniLarge, ChangesKeepEveryLookUpRight) {
  // Names that differ in case only, also outside ASCII (with a letter beyond
  // the 16-bit range), and a file with hidden duplicates to start from.
  const QStringList sections = {"Opt",
                                "OPT",
                                "Ärger",
                                "äRGER",
                                "Σίσυφος",
                                "ΣΊΣΥΦΟΣ",
                                QString::fromUtf8("\xF0\x90\x90\x80x"),
                                QString::fromUtf8("\xF0\x90\x90\xA8X"),
                                "Other"};
  const QStringList keys = {"k",     "K",  "Größe", "GRÖSSE",
                            "größe", "v1", "V1",    QString::fromUtf8("\xF0\x90\x90\x81")};
  IniFile ini;
  ini.LoadFromBytes(
      "top=1\r\n[opt]\r\nk=first\r\nK=hidden\r\n\r\n[Ärger]\r\nv1=a\r\n[OPT]\r\nk=hidden too\r\nnew=x\r\n; "
      "end\r\n\r\n");
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 3000; ++step) {
    const QString s = sections[qsizetype(next(uint32_t(sections.size())))];
    const QString k = keys[qsizetype(next(uint32_t(keys.size())))];
    const uint32_t op = next(20);
    if (op == 0) ini.EraseSection(s);
    else if (op < 3) ini.DeleteKey(s, k);
    else ini.WriteString(s, k, QString::number(step));
    if (step % 50 == 49) {
      // Read back through a new load as well.
      IniFile back;
      back.LoadFromBytes(ini.ToBytes());
      ini = back;
    }
    const QString text = ini.ToText();
    for (const QString& sec : sections) {
      for (const QString& key : keys) {
        bool found = false;
        const QString want = PlainRead(text, sec, key, &found);
        ASSERT_EQ(ini.ValueExists(sec, key), found)
            << "step " << step << " [" << qPrintable(sec) << "] " << qPrintable(key);
        ASSERT_EQ(ini.ReadString(sec, key, "-"), found ? want : QStringLiteral("-")) << "step " << step;
      }
    }
  }
  EXPECT_EQ(ini.ReadString("", "top", "-"), "-");
}

TEST(IniSave, RewritesDoNotMultiplyBlankLinesOrDuplicates) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Settings.nvs");
  // Plain UTF-8 with LF: written back as UTF-16 with CR LF, each line would take four times its bytes.
  QByteArray data = "; kept\n[Options]\nA=1\n" + QByteArray(200000, '\n');
  for (int i = 0; i < 20000; ++i) data += "a=" + QByteArray::number(i) + "\n";
  data += "[OPTIONS]\nB=hidden\n[Other]\nC=3\n\n\n";
  ASSERT_TRUE(WriteBytes(path, data));
  QString error;
  ASSERT_TRUE(IniFileDirect::WriteStringNow(path, "Options", "D", "4", &error)) << qPrintable(error);
  const qint64 once = QFileInfo(path).size();
  EXPECT_LT(once, 200);
  ASSERT_TRUE(IniFileDirect::WriteStringNow(path, "Other", "E", "5", &error));
  EXPECT_LT(QFileInfo(path).size(), once + 30);
  // Every read answers as before.
  const IniFile ini(path);
  EXPECT_EQ(ini.ToText(), "; kept\r\n[Options]\r\nA=1\r\n\r\nD=4\r\n[Other]\r\nC=3\r\nE=5\r\n\r\n");
  // The same through a load, a change and a save.
  ASSERT_TRUE(WriteBytes(path, data));
  IniFile memory(path);
  memory.WriteString("Options", "D", "4");
  ASSERT_TRUE(memory.Save());
  EXPECT_EQ(QFileInfo(path).size(), once);
}

TEST(IniSettings, WhatIsNoFileIsNotReadAndNotReplaced) {
  QTemporaryDir dir;
  const QString zero = dir.filePath("zero.nvs"), fifo = dir.filePath("fifo.nvs");
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  for (const QString& path : {zero, fifo}) {
    IniFile ini;
    EXPECT_FALSE(ini.Load(path)) << qPrintable(path);
    EXPECT_FALSE(ini.LastError().isEmpty());
    EXPECT_FALSE(IniFileDirect::WriteStringNow(path, "Options", "A", "1"));
    EXPECT_FALSE(QFileInfo(path).isFile());
  }
  EXPECT_EQ(QFileInfo(zero).symLinkTarget(), "/dev/zero");
}

TEST(IniSettings, AFileOverTheCapIsSetAsideNotDropped) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Settings.nvs");
  ASSERT_TRUE(WriteBytes(path, "[Options]\r\nA=1\r\n"));
  ASSERT_TRUE(QFile::resize(path, 65 * 1024 * 1024));  // sparse: no disk space taken
  ASSERT_TRUE(WriteBytes(path + ".too-large", "an earlier one"));
  IniFile ini;
  EXPECT_FALSE(ini.LoadSettings(path));
  const QString aside = path + ".too-large-2";
  EXPECT_TRUE(ini.LastError().contains(aside)) << qPrintable(ini.LastError());
  EXPECT_EQ(QFileInfo(aside).size(), 65 * 1024 * 1024);
  EXPECT_EQ(ReadBytes(path + ".too-large"), "an earlier one");
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_TRUE(ini.Sections().isEmpty());
  // The settings start afresh and can be written again.
  EXPECT_TRUE(IniFileDirect::WriteStringNow(path, "Options", "B", "2"));
  EXPECT_TRUE(ini.LoadSettings(path));
  EXPECT_EQ(ini.ReadString("Options", "B"), "2");
}
