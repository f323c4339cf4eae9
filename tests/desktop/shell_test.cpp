/*
 * Checks that ShellOpen hands only http and https addresses to the desktop. Qt's URL handlers for
 * five schemes point at a catcher object, each call's result is compared with the number of URLs
 * caught, and the handlers are removed at the end.
 */
#include "platform/desktop/shell.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class Catcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& u) { urls << u; }
};

}  // namespace

TEST(ShellOpen, OnlyWebAddressesReachTheDesktop) {
  Catcher web;
  // Refused schemes get a handler too, so a javascript, ftp or smb URL that got through would be
  // caught and counted instead of reaching the real desktop.
  for (const char* scheme : {"http", "https", "javascript", "ftp", "smb"})
    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &web, "open");
  const struct {
    const char* url;
    bool opened;
  } cases[] = {
      {"https://www.norvane.example/page.html", true},
      {"HTTP://www.norvane.example/", true},
      {"https://", false},
      {"javascript:alert(1)", false},
      {"ftp://host/file", false},
      {"smb://host/share", false},
      {"not a url at all", false},
  };
  for (const auto& c : cases) {
    const qsizetype before = web.urls.size();
    EXPECT_EQ(nv::desktop::ShellOpen(QUrl(QString::fromLatin1(c.url))), c.opened) << c.url;
    EXPECT_EQ(web.urls.size() - before, c.opened ? 1 : 0) << c.url;
  }
  for (const char* scheme : {"http", "https", "javascript", "ftp", "smb"})
    QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

#include "shell_test.moc"
