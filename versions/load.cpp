// load: the administrator's uploader of program versions, on the database of
// the installation settings beside it.
#include "Connection.h"
#include "Exceptions.h"
#include "InstallSettings.h"
#include "KovraDialog.h"
#include "LoadMain.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("load"));
  QApplication::setOrganizationName(QStringLiteral("Quillon Studio"));
  InstallQtTranslations();
  TInstallSettings Settings = TInstallSettings::Load(TInstallSettings::DefaultFileName());
  if (!Settings.Error.isEmpty()) {
    ShowError(Settings.Error);
    return 2;
  }
  if (Settings.DataSource.isEmpty() && Settings.Engine == engSQLite) {
    // The register's own embedded database, where Vantorix keeps it.
    QApplication::setApplicationName(QStringLiteral("Vantorix"));
    Settings.DataSource = TInstallSettings::DefaultDatabase();
    QApplication::setApplicationName(QStringLiteral("load"));
  }
  TConnection Connection;
  Connection.SetEngine(Settings.Engine);
  Connection.SetDataSource(Settings.DataSource);
  if (!Settings.DatabaseName.isEmpty()) Connection.SetDatabaseName(Settings.DatabaseName);
  Connection.SetConnectionTimeout(5);
  try {
    Connection.Open();
  } catch (const Exception& E) {
    ShowError(QStringLiteral("Сервер данных недоступен.\n\n") + E.Message());
    return 1;
  }
  TLoadFM Window(&Connection);
  Window.show();
  return App.exec();
}
