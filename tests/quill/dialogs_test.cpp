// The dialogs and helpers of the ui unit, tested without the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QMovie>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>

#include "Quill/core/Languages.h"
#include "Quill/render/picshow.h"
#include "Quill/ui/FileChooser.h"
#include "Quill/ui/OptionsFrm.h"
#include "Quill/ui/QuillDialogs.h"
#include "Quill/ui/QuillFonts.h"
#include "Quill/ui/TemplateFrm.h"
#include "platform/base/ini.h"
#include "quill_test_util.h"

using namespace quill;
using namespace quilltest;

namespace {
// A settings folder and a home folder of the test's own.
struct Folders {
  QTemporaryDir data, home;
};
}  // namespace

TEST(QuillOptions, ConfirmWritesTheChoicesAndKeepsOthers) {
  Folders env;
  const QString file = env.data.path() + "/Settings.nvs";
  TSettingsContext ctx;
  ctx.ProgramFolder = BinFolder();
  ctx.DocumentsFolder = env.home.path();
  ctx.HomeFolder = env.home.path();
  ctx.OutputWord = "Output";
  TQuillSettings s = ReadQuillSettings(file, ctx);
  nv::IniFileDirect(file).WriteString("Hint", "Welcome", "1");
  FakePrompts prompts;
  {
    TfrmOptions dlg(s, file, prompts);
    EXPECT_EQ(dlg.cbAfterDone->currentIndex(), 1);
    EXPECT_TRUE(dlg.chkSaveLoadList->isChecked());
    dlg.cbAfterDone->setCurrentIndex(3);  // shut down: this run only
    dlg.cbPicFirst->setCurrentIndex(2);
    dlg.chkSaveLoadList->setChecked(false);
    dlg.chkTensile->setChecked(true);
    dlg.btnOKClick();
  }
  EXPECT_EQ(s.AfterDoneIndex, 3);
  EXPECT_EQ(s.PicFirstIndex, 2);
  EXPECT_FALSE(s.AutoSaveLoadList);
  EXPECT_TRUE(s.EnlargeSmallPictures);
  EXPECT_EQ(s.TensileID, 100);
  const TQuillSettings next = ReadQuillSettings(file, ctx);
  EXPECT_EQ(next.AfterDoneIndex, 1);  // not stored
  EXPECT_EQ(next.PicFirstIndex, 2);
  EXPECT_FALSE(next.AutoSaveLoadList);  // unticking sticks
  EXPECT_TRUE(next.EnlargeSmallPictures);
  EXPECT_EQ(nv::IniFile(file).ReadString("Hint", "Welcome"), "1");
  // Cancel writes nothing.
  {
    TQuillSettings copy = next;
    TfrmOptions dlg(copy, file, prompts);
    dlg.cbPicFirst->setCurrentIndex(0);
    dlg.btnCancelClick();
  }
  EXPECT_EQ(ReadQuillSettings(file, ctx).PicFirstIndex, 2);
}

TEST(QuillOptions, OutputFolderButton) {
  Folders env;
  const QString file = env.data.path() + "/Settings.nvs";
  TSettingsContext ctx;
  ctx.DocumentsFolder = env.home.path();
  ctx.HomeFolder = env.home.path();
  ctx.OutputWord = "Output";
  TQuillSettings s = ReadQuillSettings(file, ctx);
  FakePrompts prompts;
  TfrmOptions dlg(s, file, prompts);
  QString chosen = env.home.path() + "/gone";
  bool optical = false;
  dlg.ChooseFolder = [&](const QString&) { return chosen; };
  dlg.IsOpticalDisc = [&](const QString&) { return optical; };
  QStringList changed;
  QObject::connect(&dlg, &TfrmOptions::OutputFolderChanged, [&](const QString& f) { changed << f; });
  dlg.edtOutputButtonClick();
  EXPECT_EQ(prompts.errors, QStringList{lang::Optionsfrm_ReSelect});
  chosen = env.home.path();
  optical = true;
  dlg.edtOutputButtonClick();
  EXPECT_EQ(prompts.errors.last(), lang::Optionsfrm_SelCDROM);
  EXPECT_TRUE(changed.isEmpty());
  optical = false;
  dlg.edtOutputButtonClick();
  EXPECT_EQ(changed, QStringList{env.home.path() + "/"});
  EXPECT_EQ(s.OutputPath, env.home.path() + "/");
  dlg.btnCancelClick();  // the folder is kept even so
  EXPECT_EQ(ReadQuillSettings(file, ctx).OutputPath, env.home.path() + "/");
}

TEST(QuillDialogsTest, SelectDialogAnswers) {
  struct Case {
    int count;
    bool ok;
    int item;
    int expect;
  } cases[] = {{2, true, 1, 1}, {2, false, 1, -1}, {2, true, 0, 0}, {3, true, 2, 2}, {3, false, 2, -1}};
  for (const Case& c : cases) {
    TfrmSelectDlg dlg;
    dlg.SetItemCount(c.count);
    EXPECT_EQ(dlg.width(), c.count == 3 ? 519 : 499);  // two answers: 20 pixels narrower
    EXPECT_EQ(dlg.Items[2]->isVisibleTo(&dlg), c.count == 3);
    dlg.Items[c.item]->setChecked(true);
    QTimer::singleShot(0, &dlg, [&] { (c.ok ? dlg.btnOK : dlg.btnCancel)->click(); });
    dlg.exec();
    EXPECT_EQ(dlg.Tag, c.expect);
  }
}

// A question withdrawn while it is on screen closes as No; with nothing
// asked, withdrawing does nothing.
TEST(QuillDialogsTest, AWithdrawnQuestionClosesAsNo) {
  QWidget owner;
  TMessagePrompts prompts(&owner);
  prompts.WithdrawQuestion();
  bool shown = false, stayed = false;
  QTimer::singleShot(0, &owner, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    shown = box != nullptr;
    prompts.WithdrawQuestion();
    if (box && box->isVisible()) {
      stayed = true;
      box->done(QMessageBox::Yes);
    }
  });
  EXPECT_EQ(prompts.Ask(QStringLiteral("Stop?"), true), TAnswer::No);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(stayed);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Every answer of the choice dialog shows its whole text inside the group,
// the answers do not overlap, and the buttons stay below them: the long
// answers of the small-picture question as the making run asks it.
TEST(QuillDialogsTest, SelectDialogShowsEveryAnswerWhole) {
  TSelectRequest small;
  small.Caption = QStringLiteral("选择处理图片方式");
  small.DesTexts = QStringLiteral("列表中某些图片分辨率小于设定的输出视频分辨率，请选择处理这些图片的方式：");
  small.Item1 = QStringLiteral("按比例放大至全屏（放大后图片清晰度会有所降低）");
  small.Item2 = QStringLiteral("保持原始尺寸（图片周围会有黑边）");
  TSelectRequest three = small;
  three.Item1 = "One";
  three.Item2 = "Two";
  three.Item3 = "Three";
  three.ItemCount = 3;
  for (const TSelectRequest& r : {small, three}) {
    SCOPED_TRACE(r.Item1.toStdString());
    TQuillDialogs dialogs(nullptr);
    bool checked = false;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<TfrmSelectDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      checked = true;
      QList<QRect> places;
      for (int i = 0; i < r.ItemCount; ++i) {
        QRadioButton* item = dlg->Items[i];
        EXPECT_GE(item->width(), item->sizeHint().width()) << i;
        const QRect place(item->mapTo(dlg, QPoint(0, 0)), item->size());
        EXPECT_TRUE(dlg->rect().contains(place)) << i;
        EXPECT_TRUE(item->parentWidget()->rect().contains(item->geometry())) << i;
        for (const QRect& other : places) EXPECT_FALSE(other.intersects(place)) << i;
        places << place;
        EXPECT_LT(place.bottom(), dlg->btnOK->y());
      }
      dlg->btnCancel->click();
    });
    EXPECT_EQ(dialogs.ShowSelect(r).Answer, -1);
    EXPECT_TRUE(checked);
  }
}

TEST(QuillFontsTest, ChineseNamesResolveToInstalledFonts) {
  // fontconfig with the shipped aliases maps the names onto the CJK fonts.
  const QString conf = BinFolder() + "quillet-fonts.conf";
  ASSERT_TRUE(QFileInfo::exists(conf));
  struct Case {
    const char* name;
    const char* expect;
  } cases[] = {{"黑体", "Noto Sans CJK"}, {"宋体", "Noto Serif CJK"}, {"Tahoma", "DejaVu Sans"}};
  for (const Case& c : cases) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("FONTCONFIG_FILE", conf);
    p.setProcessEnvironment(e);
    p.start("fc-match", {QString::fromUtf8(c.name) + ":lang=zh-cn", "family"});
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(c.expect)) << c.name;
  }
  EXPECT_TRUE(InstalledFontNames().contains(QString::fromUtf8("黑体")));
}

// The hint shows its whole text: the vertical bar comes when the text as it
// wraps is taller than the memo, and scrolled to its end it shows the last
// word; the horizontal bar never shows.
TEST(QuillDialogsTest, HintShowsItsWholeTextWithTheBarOnlyWhenNeeded) {
  const QString paragraph = QString::fromUtf8(
      "添加图片描述文字功能是在展示图片的同时显示一些说明文字，这些文字独立于图片，显示在“ 视频层 ”，"
      "不随图片过渡等变化而变化。Descriptions stay on the video layer while the pictures change beneath "
      "them, whatever transition is chosen, until the last word");
  const struct {
    const char* name;
    QString text;
    bool bar;
  } cases[] = {
      {"two lines", "line 1\nline 2", false},
      {"nine lines", "1\n2\n3\n4\n5\n6\n7\n8\nlast", true},
      {"one long paragraph", paragraph, true},
  };
  for (const auto& c : cases) {
    TfrmHint hint;
    hint.Memo1->setPlainText(c.text);
    hint.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(hint.Memo1->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, c.bar) << c.name;
    EXPECT_EQ(hint.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff) << c.name;
    QScrollBar* bar = hint.Memo1->verticalScrollBar();
    bar->setValue(bar->maximum());
    QTextCursor end(hint.Memo1->document());
    end.movePosition(QTextCursor::End);
    const QRect last = hint.Memo1->cursorRect(end);
    EXPECT_GE(last.top(), 0) << c.name;
    EXPECT_LE(last.bottom(), hint.Memo1->viewport()->height()) << c.name;
    hint.close();
  }
}

// Open-dialog filters: one entry per pair, patterns matching either case.
TEST(QuillDialogs, FileFiltersFromPairs) {
  EXPECT_EQ(QtFileFilter("All (*.gif;*.png)|*.gif;*.png|Bitmaps (*.bmp)|*.bmp"),
            "All (*.gif *.GIF *.png *.PNG);;Bitmaps (*.bmp *.BMP)");
  EXPECT_EQ(QtFileFilter("Music(*.MP3;*.WAV;)|*.MP3;*.WAV;|All (*.*)|*.*|"),
            "Music (*.MP3 *.mp3 *.WAV *.wav);;All (*.*)");
  EXPECT_EQ(QtFileFilter("no patterns"), "");
}

// The About box: a transition player over the picture plays it in (style
// 52), then out again in the box's ID style; a click on it closes the box.
TEST(QuillDialogsTest, AboutBoxPlayerPlaysInThenTurnsToItsStyle) {
  QImage picture(469, 250, QImage::Format_RGB32);
  picture.fill(QColor(30, 120, 200));
  TSplashForm box(picture);
  box.ID = 7;
  nv::TPicShow& p = *box.PicShow;
  EXPECT_EQ(p.Style(), 52);
  EXPECT_EQ(p.Delay(), 30);
  EXPECT_EQ(p.Step(), 6);
  EXPECT_FALSE(p.Threaded());
  EXPECT_EQ(p.BgMode(), nv::bmCentered);
  EXPECT_EQ(p.Picture().size(), picture.size());
  box.show();
  int highest = 0;
  const auto own = p.OnProgress;
  p.OnProgress = [&](QObject* s) {
    highest = std::max(highest, p.Progress());
    own(s);
  };
  p.Execute();  // not threaded: returns when in and out have played
  EXPECT_EQ(highest, 100);
  EXPECT_EQ(p.Progress(), 0);
  EXPECT_EQ(p.Style(), 7);
  EXPECT_TRUE(p.Reverse());
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100), QPointF(100, 100), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(100, 100), QPointF(100, 100), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&p, &press);
  QApplication::sendEvent(&p, &release);
  EXPECT_EQ(box.result(), QDialog::Accepted);
  EXPECT_FALSE(box.isVisible());
}

// The template dialog lists the templates in the menu's order, previews the
// selected one (the shipped animation, or a word when it is missing) and
// hands back the confirmed template.
TEST(QuillDialogsTest, TemplateDialogPreviewsAndChooses) {
  LoadLanguage(BinFolder() + "Languages/Quill_CHS.lang");
  QTemporaryDir empty;
  struct Case {
    QString folder;
    bool animated;
  } cases[] = {{BinFolder(), true}, {empty.path() + "/", false}};
  for (const Case& c : cases) {
    TfrmTemplate dlg(9, c.folder);
    ASSERT_EQ(dlg.spSkinListBox1->count(), 14);
    EXPECT_EQ(dlg.spSkinListBox1->item(0)->text(), QString::fromUtf8("静态随机"));
    EXPECT_EQ(dlg.spSkinListBox1->item(1)->text(), QString::fromUtf8("动态随机"));
    EXPECT_EQ(dlg.spSkinListBox1->item(3)->text(), QString::fromUtf8("点阵幻影"));
    EXPECT_EQ(dlg.fn[3], "4");
    EXPECT_EQ(dlg.SelectedTag(), 9);
    EXPECT_EQ(dlg.Image1->movie() != nullptr, c.animated);
    if (c.animated) {
      EXPECT_GT(dlg.Image1->movie()->frameCount(), 10);
    }
    dlg.spSkinListBox1->setCurrentRow(3);
    EXPECT_EQ(dlg.Image1->movie() != nullptr, c.animated);
    EXPECT_EQ(dlg.SelectedTag(), 4);
    EXPECT_EQ(dlg.Tag, 0);
    dlg.btnOK->click();
    EXPECT_EQ(dlg.Tag, 1);
  }
}
