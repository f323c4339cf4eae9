/*
 * Tests for the language table and its loader. They check that each table entry has an English
 * default and a global name no other entry uses, and that the number of texts per section matches
 * an expected map. They check what LoadLanguage puts into the lang:: globals when the file is
 * missing, when it comes from a small UTF-16 file, and when it is the shipped Chinese file.
 * LoadLanguage changes shared globals, so each test that reads them loads a file first rather than
 * relying on an earlier test.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "Quill/core/Languages.h"
#include "platform/base/ini.h"

using namespace quill;

namespace {
// The path is joined at compile time by literal concatenation, so NORVANE_SOURCE_DIR must be a
// string literal macro.
QString ShippedFile() {
  return QStringLiteral(NORVANE_SOURCE_DIR "/resources/quill/Languages/Quill_CHS.lang");
}
// Writes the FF FE mark and then the QString's 16-bit units, two bytes each. A failed open only
// returns from this helper, not from the calling test.
void WriteUtf16(const QString& path, const QString& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\xFF\xFE", 2);
  f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}
}  // namespace

// The whole map is compared, so adding a text, dropping one, or moving it to another section fails
// here.
TEST(QuillLanguage, EveryTextHasADefaultAndAKey) {
  QSet<QString> globals;
  QMap<QString, int> perSection;
  for (int i = 0; i < LanguageTableSize(); ++i) {
    const TLangText& t = LanguageTable()[i];
    EXPECT_TRUE(*t.englishDefault) << t.section << "/" << t.key;
    EXPECT_FALSE(globals.contains(t.globalName)) << t.globalName;
    globals.insert(t.globalName);
    perSection[t.section]++;
  }
  const QMap<QString, int> expected{
      {"Menu", 28},       {"ToolBar", 18}, {"List", 9},        {"Status", 5},     {"Main", 16},
      {"Dialog", 32},     {"Editfrm", 76}, {"Optionsfrm", 26}, {"Previewfrm", 5}, {"Selectfrm", 35},
      {"Settingsfrm", 2}, {"Progress", 3}, {"LRC", 52},        {"Messages", 55}};
  // Dialog: 26 keys, Error read into two texts, and the 5 texts that say
  // what a chosen path that is no file is.
  EXPECT_EQ(perSection, expected);
}

// A path that cannot be opened leaves every table text at its English default. fxOpenDoc and the
// template names keep their Chinese values.
TEST(QuillLanguage, MissingFileGivesEnglishDefaultsAndChineseFixedTexts) {
  LoadLanguage("/nonexistent/Quill_CHS.lang");
  for (int i = 0; i < LanguageTableSize(); ++i) {
    const TLangText& t = LanguageTable()[i];
    EXPECT_EQ(*t.global, QString::fromUtf8(t.englishDefault)) << t.globalName;
  }
  EXPECT_EQ(lang::Main_OutputFolder, "Output : ");
  EXPECT_EQ(lang::Dialog_StopCurConver, "The current conversion is not yet complete, stop it  now?");
  EXPECT_EQ(lang::Dialog_LoadLibErr, " Cannot find files, Load library error!");
  EXPECT_EQ(lang::fxOpenDoc, QString::fromUtf8("打开文档(&O)..."));
  EXPECT_EQ(TemplateName(1), QString::fromUtf8("Norvane经典"));
  EXPECT_EQ(TemplateName(13), QString::fromUtf8("动态随机"));
  // Template numbers run from 1 to 13 here, and anything past the last one gives an empty name.
  EXPECT_EQ(TemplateName(14), "");
}

TEST(QuillLanguage, FileValuesAreUsedAsRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Quill_CHS.lang");
  // The section is written in lower case as "menu" and the key as "file", while the table uses
  // "Menu" and "File".
  WriteUtf16(path, QString::fromUtf8("[menu]\r\nfile=文件(&F)\r\nExit=\r\n[Dialog]\r\nError=出错了\r\n"
                                     "[Status]\r\nConverting=%.2f%% \\n %s\r\n"));
  LoadLanguage(path);
  EXPECT_EQ(lang::Menu_File, QString::fromUtf8("文件(&F)"));  // sections and keys ignore case
  EXPECT_EQ(lang::Menu_Exit, "");  // present but empty: no default
  EXPECT_EQ(lang::Dialog_Error, QString::fromUtf8("出错了"));
  // One Error key in the file fills both Dialog_Error and Dialog_ErrorCaption.
  EXPECT_EQ(lang::Dialog_ErrorCaption, QString::fromUtf8("出错了"));
  EXPECT_EQ(lang::Status_Converting, "%.2f%% \\n %s");  // no escape processing
  EXPECT_EQ(lang::Menu_Edit, "&Edit");  // missing key: default
}

TEST(QuillLanguage, ShippedChineseFileHasEveryKey) {
  QFile f(ShippedFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // Checking the raw bytes first means a file saved in another encoding fails here, before the key
  // checks.
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));  // UTF-16 LE with a byte-order mark
  nv::IniFile ini;
  ini.LoadFromBytes(bytes);
  for (int i = 0; i < LanguageTableSize(); ++i) {
    const TLangText& t = LanguageTable()[i];
    EXPECT_TRUE(ini.ValueExists(t.section, t.key)) << t.section << "/" << t.key;
    EXPECT_FALSE(ini.ReadString(t.section, t.key).isEmpty()) << t.section << "/" << t.key;
  }
  // The check above reads the raw INI values; this load checks what the loader actually stores.
  LoadLanguage(ShippedFile());
  EXPECT_EQ(lang::Menu_File, QString::fromUtf8("文件(&F)"));
  EXPECT_EQ(lang::Main_OK, QString::fromUtf8("确定"));
  // Placeholders survive translation where the callers fill them.
  for (const QString* s :
       {&lang::Status_Converting, &lang::Selectfrm_ImageTotal1, &lang::Selectfrm_MusicTotal,
        &lang::Dialog_SmallScreen, &lang::Dialog_ChangeTemplate, &lang::Selectfrm_FileExist,
        &lang::Dialog_ApplyToAll})
    EXPECT_TRUE(s->contains("%s")) << s->toStdString();
  EXPECT_TRUE(lang::Status_Converting.contains("%.2f%%"));
  EXPECT_TRUE(lang::Selectfrm_ImageTotal1.contains("%d"));
}
