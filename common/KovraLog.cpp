#include "KovraLog.h"

#include "Exceptions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

QString& StoredName() {
  static QString Name;
  return Name;
}

} // namespace

QString LogFileName() {
  QString& Name = StoredName();
  if (Name.isEmpty()) {
    const QFileInfo Program(QCoreApplication::applicationFilePath());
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
  const bool Exists = File.exists();
  if (!File.open(QIODevice::WriteOnly | QIODevice::Append))
    throw Exception(QStringLiteral("Ошибка ввода-вывода: не удаётся открыть журнал «%1» (%2).")
                        .arg(Name, File.errorString()));
  QByteArray Out;
  const QString Eol = QStringLiteral("\r\n");
  if (!Exists)
    Out += (QStringLiteral("Журнал приложения ") + QCoreApplication::applicationName() +
            QLatin1Char(' ') + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) + Eol)
               .toUtf8();
  Out += (Eol + QTime::currentTime().toString(QStringLiteral("H:mm:ss")) + QStringLiteral(" ]") +
          QString(70, QLatin1Char('-')) + Eol + Text + Eol)
             .toUtf8();
  if (File.write(Out) != Out.size() || !File.flush())
    throw Exception(QStringLiteral("Ошибка ввода-вывода: не удаётся записать журнал «%1» (%2).")
                        .arg(Name, File.errorString()));
}
