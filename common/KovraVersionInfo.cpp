/*
 * Reads version and build date through ProgramFile and turns them into the texts shown to users
 * and the keys under which versions are stored. Functions that take a file name pass it through
 * Resolve, where "*" stands for the running program.
 */
#include "KovraVersionInfo.h"

#include "ProgramFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

QString Resolve(const QString& FileName) {
  return FileName == u"*" ? QCoreApplication::applicationFilePath() : FileName;
}

// A file without a version thus gets the key "0.0.00000000" instead of an empty one.
QString VersionText(const QString& FileName) {
  const QString Text = ProgramFile::FileVersion(Resolve(FileName));
  return Text.isEmpty() ? QStringLiteral("0.0.0.0") : Text;
}

// A part that is not a whole number counts as 0, so a malformed text still gives a key.
int Number(const QString& Part) {
  bool Ok = false;
  const int N = Part.trimmed().toInt(&Ok);
  return Ok ? N : 0;
}

} // namespace

QString FormatVersionKey(const QString& Text) {
  // Once a dot is missing, the later positions stay -1 and their parts become 0: "8.42" gives
  // "8.0.04200000".
  const qsizetype D1 = Text.indexOf(QLatin1Char('.'));
  const qsizetype D2 = D1 < 0 ? -1 : Text.indexOf(QLatin1Char('.'), D1 + 1);
  const qsizetype D3 = D2 < 0 ? -1 : Text.indexOf(QLatin1Char('.'), D2 + 1);
  const int First = Number(D1 < 0 ? Text : Text.left(D1));
  const int Second = D1 < 0 ? 0 : Number(Text.mid(D1 + 1, (D2 < 0 ? Text.size() : D2) - D1 - 1));
  const int Third = D2 < 0 ? 0 : Number(Text.mid(D2 + 1, (D3 < 0 ? Text.size() : D3) - D2 - 1));
  const int Fourth = D3 < 0 ? 0 : Number(Text.mid(D3 + 1, 5));
  return QStringLiteral("%1.%2.%3%4")
      .arg(First)
      .arg(Third)
      .arg(Second, 3, 10, QLatin1Char('0'))
      .arg(Fourth, 5, 10, QLatin1Char('0'));
}

QString GetFileVersionText(bool AsKey) {
  const QString Text = VersionText(QStringLiteral("*"));
  return AsKey ? FormatVersionKey(Text) : Text;
}

QString GetFileVersionKey(const QString& FileName) {
  return FormatVersionKey(VersionText(FileName));
}

QDateTime GetBuildDate(const QString& FileName) {
  const QString Path = Resolve(FileName);
  const QDateTime Stamp = ProgramFile::BuildStamp(Path);
  return Stamp.isValid() ? Stamp : QFileInfo(Path).lastModified();
}

QString VersionWithDate(const QString& Prefix, bool AsKey) {
  const QString Version = GetFileVersionText(AsKey);
  if (Version.startsWith(QLatin1Char('0'))) return Prefix;
  return Prefix + Version + QStringLiteral(" от ") +
         GetBuildDate(QStringLiteral("*")).toString(QStringLiteral("dd.MM.yyyy"));
}
