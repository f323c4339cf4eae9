/*
 * Writes the user's freedesktop file-type registration and reports the outcome in a
 * FileTypeResult. RegisterFileTypes writes the mime package and the desktop entry whenever their
 * bytes differ. It then writes icons and mimeapps.list defaults as TakeOver allows, which gives
 * way to an installed sibling. Each file goes through WriteIfDifferent or SaveFileWhole and ends
 * up in Written or Problems. MimeAppsList edits mimeapps.list in memory, line by line, and is
 * saved once at the end; any change ends in one call of notify or RebuildDesktopDatabases.
 */
#include "platform/desktop/filetypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/base/savefile.h"

namespace nv::desktop {

namespace {

QString XmlEscaped(const QString& s) { return s.toHtmlEscaped(); }

// The string escaping of desktop entry values.
QString EntryEscaped(const QString& s) {
  // A backslash becomes two, and a newline becomes the two characters backslash and n. Other
  // characters pass unchanged.
  QString out;
  for (QChar c : s) {
    switch (c.unicode()) {
      case '\\': out += QLatin1String("\\\\"); break;
      case '\n': out += QLatin1String("\\n"); break;
      case '\t': out += QLatin1String("\\t"); break;
      case '\r': out += QLatin1String("\\r"); break;
      default: out += c;
    }
  }
  return out;
}

QString IconName(const QString& mimeType) {
  QString s = mimeType;
  return s.replace(QLatin1Char('/'), QLatin1Char('-'));
}

// For application/x-foo this gives icons/hicolor/48x48/mimetypes/application-x-foo.png under
// DataHome, the same name the package's icon element carries.
QString IconPath(const FileTypeSetup& s, const DocumentType& t) {
  return s.DataHome + "/icons/hicolor/48x48/mimetypes/" + IconName(t.MimeType) + ".png";
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes data to path unless it already holds exactly that; true when written.
bool WriteIfDifferent(const QString& path, const QByteArray& data, FileTypeResult& r) {
  // An existing file that cannot be read compares as empty, so it is rewritten unless data is
  // empty too. False means either nothing was needed or saving failed; only a failure adds to
  // Problems.
  if (QFileInfo(path).isFile() && ReadFile(path) == data) return false;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QString error;
  if (!nv::SaveFileWhole(path, data, &error)) {
    r.Problems << error;
    return false;
  }
  r.Written << path;
  return true;
}

// DataHome is checked first, then each DataDirs entry, for every sibling id. Empty roots are
// skipped so no path starts at the file system root.
bool SiblingInstalled(const FileTypeSetup& s) {
  QStringList roots{s.DataHome};
  roots += s.DataDirs;
  for (const QString& id : s.SiblingDesktopIds)
    for (const QString& root : roots)
      if (!root.isEmpty() && QFileInfo(root + "/applications/" + id).isFile()) return true;
  return false;
}

// The user's default applications ([Default Applications] of mimeapps.list),
// kept line by line so everything else in the file stays as it was.
class MimeAppsList {
 public:
  // A missing or unreadable file gives no lines. The empty piece after a final newline is dropped
  // because Text() appends exactly one newline again.
  explicit MimeAppsList(const QString& path) : path_(path) {
    const QString text = QString::fromUtf8(ReadFile(path));
    if (!text.isEmpty()) lines_ = text.split(QLatin1Char('\n'));
    if (!lines_.isEmpty() && lines_.last().isEmpty()) lines_.removeLast();
  }
  // The first application named for mimeType, or empty.
  QString Default(const QString& mimeType) const {
    const int i = Find(mimeType);
    if (i < 0) return {};
    // The value after the first '=', then its first name before ';': "text/x=a.desktop;b.desktop;"
    // gives "a.desktop".
    const QString value = lines_[i].mid(lines_[i].indexOf(QLatin1Char('=')) + 1).trimmed();
    return value.section(QLatin1Char(';'), 0, 0).trimmed();
  }
  void SetDefault(const QString& mimeType, const QString& desktopId) {
    const QString line = mimeType + QLatin1Char('=') + desktopId + QLatin1Char(';');
    const int i = Find(mimeType);
    // An existing line is replaced whole, so any further applications it listed are dropped.
    if (i >= 0) {
      lines_[i] = line;
      return;
    }
    int section = SectionStart();
    if (section < 0) {
      // A new section goes at the end, after a blank line when the file ends in text.
      if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty()) lines_ << QString();
      lines_ << QStringLiteral("[Default Applications]");
      section = int(lines_.size()) - 1;
    }
    // After the section's last entry, so entries keep the order they came in.
    int at = section + 1;
    // at lands after the last non-blank line before the next header, so blank lines that end the
    // section stay below the new entry.
    for (int i = section + 1; i < lines_.size() && !lines_[i].trimmed().startsWith(QLatin1Char('[')); ++i)
      if (!lines_[i].trimmed().isEmpty()) at = i + 1;
    lines_.insert(at, line);
  }
  QByteArray Text() const { return (lines_.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(); }
  QString Path() const { return path_; }

 private:
  int SectionStart() const {
    for (int i = 0; i < lines_.size(); ++i)
      if (lines_[i].trimmed() == QLatin1String("[Default Applications]")) return i;
    return -1;
  }
  // Only the first [Default Applications] section is searched, and the key must match exactly,
  // case included. The '=' test keeps a bare line equal to mimeType from matching.
  int Find(const QString& mimeType) const {
    const int start = SectionStart();
    if (start < 0) return -1;
    for (int i = start + 1; i < lines_.size(); ++i) {
      const QString l = lines_[i].trimmed();
      if (l.startsWith(QLatin1Char('['))) break;
      if (l.section(QLatin1Char('='), 0, 0).trimmed() == mimeType && l.contains(QLatin1Char('='))) return i;
    }
    return -1;
  }
  QString path_;
  QStringList lines_;
};

}  // namespace

void FillXdgFolders(FileTypeSetup& s) {
  auto base = [](const char* var, const QString& fallback) {
    const QString v = qEnvironmentVariable(var);
    // An empty or relative value counts as unset: XDG_DATA_HOME=rel/dir gives ~/.local/share. The
    // entries of XDG_DATA_DIRS are not checked this way.
    return !v.isEmpty() && QDir::isAbsolutePath(v) ? v : QDir::homePath() + fallback;
  };
  s.DataHome = base("XDG_DATA_HOME", QStringLiteral("/.local/share"));
  s.ConfigHome = base("XDG_CONFIG_HOME", QStringLiteral("/.config"));
  const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
  s.DataDirs = dirs.isEmpty() ? QStringList{"/usr/local/share", "/usr/share"}
                              : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

bool TakeOver(const QString& current, const QString& wanted, bool siblingInstalled) {
  // With a sibling, only an empty value is replaced. Without one, any value that differs ignoring
  // case is replaced, so "Foo.desktop" against "foo.desktop" is kept.
  if (siblingInstalled) return current.isEmpty();
  return current.isEmpty() || current.compare(wanted, Qt::CaseInsensitive) != 0;
}

QByteArray MimePackageXml(const QList<DocumentType>& types) {
  QString x = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
  for (const DocumentType& t : types) {
    x += QStringLiteral("  <mime-type type=\"%1\">\n").arg(XmlEscaped(t.MimeType));
    x += QStringLiteral("    <comment>%1</comment>\n").arg(XmlEscaped(t.Comment));
    x += QStringLiteral("    <sub-class-of type=\"application/x-ole-storage\"/>\n");
    x += QStringLiteral("    <icon name=\"%1\"/>\n").arg(XmlEscaped(IconName(t.MimeType)));
    // The compound-file signature D0 CF 11 E0 A1 B1 1A E1.
    x += QStringLiteral(
        "    <magic priority=\"50\">\n"
        "      <match type=\"big32\" value=\"0xd0cf11e0\" offset=\"0\">\n"
        "        <match type=\"big32\" value=\"0xa1b11ae1\" offset=\"4\"/>\n"
        "      </match>\n"
        "    </magic>\n");
    x += QStringLiteral("    <glob pattern=\"%1\"/>\n").arg(XmlEscaped(t.Pattern));
    x += QStringLiteral("  </mime-type>\n");
  }
  x += QStringLiteral("</mime-info>\n");
  return x.toUtf8();
}

QString QuoteExecArgument(const QString& arg) {
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  QString out;
  // An empty argument is quoted, giving "". /opt/my app/run comes back in quotes, and /usr/bin/run
  // comes back unchanged.
  bool quote = arg.isEmpty();
  for (QChar c : arg) {
    if (reserved.contains(c)) quote = true;
    // Inside the quotes these four characters take a backslash.
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') out += QLatin1Char('\\');
    out += c;
  }
  // A literal percent sign is doubled so it is no field code.
  out.replace(QLatin1Char('%'), QLatin1String("%%"));
  return quote ? QLatin1Char('"') + out + QLatin1Char('"') : arg;
}

QString DesktopId(const FileTypeSetup& setup) { return setup.PackageName + QStringLiteral(".desktop"); }

QByteArray DesktopEntryText(const FileTypeSetup& s) {
  QString mimeTypes;
  for (const DocumentType& t : s.Types) mimeTypes += t.MimeType + QLatin1Char(';');
  QString x = QStringLiteral("[Desktop Entry]\nType=Application\n");
  x += QStringLiteral("Name=%1\n").arg(EntryEscaped(s.AppName));
  // Quoted first, then entry-escaped. One backslash in the path ends as four in the file: the
  // quoting makes two, and the entry escaping doubles them.
  x += QStringLiteral("Exec=%1 %f\n").arg(EntryEscaped(QuoteExecArgument(s.Executable)));
  if (!s.AppIcon.isEmpty()) x += QStringLiteral("Icon=%1\n").arg(EntryEscaped(s.AppIcon));
  // NoDisplay keeps the entry out of menus while MimeType still names it as a handler.
  x += QStringLiteral("MimeType=%1\nNoDisplay=true\nTerminal=false\n").arg(mimeTypes);
  return x.toUtf8();
}

FileTypeResult RegisterFileTypes(const FileTypeSetup& s,
                                 const std::function<void(const FileTypeSetup&)>& notify) {
  FileTypeResult r;
  if (s.DataHome.isEmpty() || s.ConfigHome.isEmpty()) {
    r.Problems << QStringLiteral("No user folder for the file types.");
    return r;
  }
  // Decided once, before anything here is written.
  const bool sibling = SiblingInstalled(s);
  // The database lacks our types until it is rebuilt with them.
  for (const DocumentType& t : s.Types)
    if (!QFileInfo(s.DataHome + "/mime/" + t.MimeType + ".xml").isFile()) r.Changed = true;

  // Ours alone: the types' names and patterns, and the entry that opens them.
  r.Changed |=
      WriteIfDifferent(s.DataHome + "/mime/packages/" + s.PackageName + ".xml", MimePackageXml(s.Types), r);
  r.Changed |= WriteIfDifferent(s.DataHome + "/applications/" + DesktopId(s), DesktopEntryText(s), r);

  // Shared with the siblings: the icons and the default application.
  MimeAppsList apps(s.ConfigHome + "/mimeapps.list");
  bool appsChanged = false;
  for (const DocumentType& t : s.Types) {
    if (!t.IconPng.isEmpty()) {
      const QString icon = IconPath(s, t);
      const QByteArray current = ReadFile(icon);
      // Bytes are compared as they are: a picture has no case.
      const bool write = sibling ? current.isEmpty() : current != t.IconPng;
      if (write && WriteIfDifferent(icon, t.IconPng, r)) r.Changed = true;
    }
    // Default reads the in-memory list. A type that appears twice in Types is set the first time
    // and then found as ours.
    if (TakeOver(apps.Default(t.MimeType), DesktopId(s), sibling)) {
      apps.SetDefault(t.MimeType, DesktopId(s));
      appsChanged = true;
    }
  }
  // The list is saved once, whole, after all types. A failure here leaves the package, entry and
  // icons already written in place.
  if (appsChanged) {
    QString error;
    QDir().mkpath(s.ConfigHome);
    if (nv::SaveFileWhole(apps.Path(), apps.Text(), &error)) {
      r.Written << apps.Path();
      r.Changed = true;
    } else {
      r.Problems << error;
    }
  }
  // A given notify replaces the rebuild rather than adding to it.
  if (r.Changed) (notify ? notify : RebuildDesktopDatabases)(s);
  return r;
}

void RebuildDesktopDatabases(const FileTypeSetup& s) {
  const QString mime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
  // Started detached: the call returns at once, and whether the tools succeed is not checked.
  if (!mime.isEmpty()) QProcess::startDetached(mime, {s.DataHome + "/mime"});
  const QString apps = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
  if (!apps.isEmpty()) QProcess::startDetached(apps, {s.DataHome + "/applications"});
}

}  // namespace nv::desktop
