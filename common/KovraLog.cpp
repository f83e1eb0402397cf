/*
 * Appends entries to a text log whose name is worked out once and then kept for the whole run.
 * LogFileName fills the stored name on first use, SetLogFileName replaces it, and WriteAppLog
 * opens, writes and closes the file for each entry.
 */
#include "KovraLog.h"

#include "Exceptions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace {

QString& StoredName() {
  static QString Name;
  return Name;
}

// The clock in the user's long time format, without the time zone that Qt's
// long formats add.
QString LongTime(const QTime& Time) {
  // The zone is a run of "t" standing as a word: "HH:mm:ss tttt" becomes "HH:mm:ss".
  static const QRegularExpression Zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
  QString Format = QLocale().timeFormat(QLocale::LongFormat);
  Format.replace(Zone, QStringLiteral(" "));
  return QLocale().toString(Time, Format.trimmed());
}

} // namespace

void FixLogFileName() {
  LogFileName();
}

QString LogFileName() {
  QString& Name = StoredName();
  // An empty name means not yet fixed, so setting an empty one makes the next call work it out
  // again.
  if (Name.isEmpty()) {
    const QFileInfo Program(QCoreApplication::applicationFilePath());
    // "/opt/app/Vantorix.bin" gives "/opt/app/Vantorix" and the date; a path without a suffix is
    // used whole.
    const QString Stem = Program.suffix().isEmpty() ? Program.absoluteFilePath()
                                                    : Program.absolutePath() + QLatin1Char('/') +
                                                          Program.completeBaseName();
    Name = Stem + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral(".log");
  }
  return Name;
}

void SetLogFileName(const QString& FileName) {
  StoredName() = FileName;
}

void WriteAppLog(const QString& Text) {
  const QString Name = LogFileName();
  QFile File(Name);
  // Asked before opening, because opening creates the file and the header would never be written.
  const bool Exists = File.exists();
  if (!File.open(QIODevice::WriteOnly | QIODevice::Append))
    throw Exception(QStringLiteral("Ошибка ввода-вывода: не удаётся открыть журнал «%1» (%2).")
                        .arg(Name, File.errorString()));
  QByteArray Out;
  const QString Eol = QStringLiteral("\r\n");
  if (!Exists)
    Out += (QStringLiteral("Журнал приложения ") + QCoreApplication::applicationName() +
            QLatin1Char(' ') + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat) + Eol)
               .toUtf8();
  Out += (Eol + LongTime(QTime::currentTime()) + QStringLiteral(" ]") +
          QString(70, QLatin1Char('-')) + Eol + Text + Eol)
             .toUtf8();
  // The flush brings out errors that buffered writing would hide, such as a full disk.
  if (File.write(Out) != Out.size() || !File.flush())
    throw Exception(QStringLiteral("Ошибка ввода-вывода: не удаётся записать журнал «%1» (%2).")
                        .arg(Name, File.errorString()));
}
