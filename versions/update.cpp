// update: the updater that Vantorix writes beside itself and starts when the
// database holds another version.
#include "Connection.h"
#include "InstallSettings.h"
#include "KovraDialog.h"
#include "ServerProcs.h"
#include "UpdateMain.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vantorix"));
  QApplication::setOrganizationName(QStringLiteral("Quillon Studio"));
  InstallQtTranslations();
  TInstallSettings Settings = TInstallSettings::Load(TInstallSettings::DefaultFileName());
  if (!Settings.Error.isEmpty()) {
    ShowError(Settings.Error);
    return 2;
  }
  // The register's own embedded database where Vantorix keeps it.
  if (Settings.DataSource.isEmpty() && Settings.Engine == engSQLite)
    Settings.DataSource = TInstallSettings::DefaultDatabase();
  QApplication::setApplicationName(QStringLiteral("update"));
  RegisterServerProcedures();
  TConnection Connection;
  Connection.SetEngine(Settings.Engine);
  Connection.SetDataSource(Settings.DataSource);
  if (!Settings.DatabaseName.isEmpty()) Connection.SetDatabaseName(Settings.DatabaseName);
  Connection.SetConnectionTimeout(5);
  TUpdateFM Window(&Connection, QCoreApplication::applicationDirPath(), Settings.UpdatePublicKey);
  Window.SettingsFile = Settings.FileName;
  Window.show();
  return App.exec();
}
