// update: the updater that Vantorix writes beside itself and starts when the
// database holds another version.
#include "Connection.h"
#include "InstallSettings.h"
#include "KovraDialog.h"
#include "Register.h"
#include "UpdateMain.h"
#include "VersionProcs.h"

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
  if (const QString Why = CompleteRegisterSettings(Settings); !Why.isEmpty()) {
    ShowError(Why);
    return 2;
  }
  QApplication::setApplicationName(QStringLiteral("update"));
  RegisterVersionProcedures();
  TConnection Connection;
  SetUpRegister(Connection, Settings);
  TUpdateFM Window(&Connection, QCoreApplication::applicationDirPath(), Settings.UpdatePublicKey);
  Window.SettingsFile = Settings.FileName;
  Window.show();
  return App.exec();
}
