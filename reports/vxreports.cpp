// The report server: the program's report pages over HTTPS for the
// installations on PostgreSQL that name report hosts.
#include "Exceptions.h"
#include "ReportServer.h"
#include "ServerProcs.h"
#include "TimeZone.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

// Exits with 2 when an option, the settings file or the log can't be used, with 1 when
// Server.Start throws an Exception, and otherwise with the event loop's own result.
int main(int argc, char* argv[]) {
  ReadTimeZoneOnce();
  QCoreApplication App(argc, argv);
  App.setApplicationName(QStringLiteral("vxreports"));
  QCommandLineParser Args;
  Args.setApplicationDescription(QStringLiteral("Сервер отчётов Vantorix."));
  const QCommandLineOption Help = Args.addHelpOption();
  const QCommandLineOption SettingsFile(QStringLiteral("settings"),
                                        QStringLiteral("Файл настроек (Vantorix.ini)."),
                                        QStringLiteral("file"));
  Args.addOption(SettingsFile);
  // Wrong options end with 2, as the other programs' do.
  if (!Args.parse(App.arguments())) {
    std::fprintf(stderr, "%s\n", qPrintable(Args.errorText()));
    return 2;
  }
  // parse, unlike process, neither prints the help nor exits, so help is answered here; showHelp
  // ends the program with 0 and nothing below it runs.
  if (Args.isSet(Help)) Args.showHelp(0);
  const QString FileName =
      Args.isSet(SettingsFile) ? Args.value(SettingsFile) : TInstallSettings::DefaultFileName();
  if (!QFile::exists(FileName)) {
    std::fprintf(stderr, "%s\n",
                 qPrintable(QStringLiteral("Нет файла настроек «%1».").arg(FileName)));
    return 2;
  }
  const TReportServerSettings Settings = TReportServerSettings::Load(FileName);
  if (!Settings.Install.Error.isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(Settings.Install.Error));
    return 2;
  }

  QFile LogFile;
  // An empty Log sends the lines to standard output; a named file is opened for appending, so the
  // lines of earlier runs stay.
  if (Settings.Log.isEmpty()) {
    if (!LogFile.open(stdout, QIODevice::WriteOnly)) return 2;
  } else {
    LogFile.setFileName(Settings.Log);
    if (!LogFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
      std::fprintf(stderr, "%s\n",
                   qPrintable(QStringLiteral("Не удаётся писать журнал «%1»: %2.")
                                  .arg(Settings.Log, LogFile.errorString())));
      return 2;
    }
  }
  // Holds LogFile by reference: LogFile is declared before Server, so it is destroyed after it and
  // outlasts the server's use of Log. The flush hands each line on at once instead of leaving it
  // in the buffer.
  auto Log = [&LogFile](const QString& Line) {
    LogFile.write((Line + QLatin1Char('\n')).toUtf8());
    LogFile.flush();
  };

  RegisterServerProcedures();
  TReportServer Server(Settings);
  Server.SetLog(Log);
  try {
    // The address logged below carries the port Start returned, not one read from the settings.
    const quint16 Port = Server.Start();
    Log(QStringLiteral("Сервер отчётов принимает запросы: https://%1:%2/ReportServer/Pages/"
                       "ReportViewer.aspx")
            .arg(Settings.Address.toString())
            .arg(Port));
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", qPrintable(E.Message()));
    return 1;
  }
  return App.exec();
}
