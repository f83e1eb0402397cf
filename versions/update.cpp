// update: the updater that Vantorix writes beside itself and starts when the
// database holds another version.
#include "Connection.h"
#include "ProgramStart.h"
#include "Register.h"
#include "TimeZone.h"
#include "UpdateMain.h"
#include "VersionProcs.h"

#include <QApplication>

int main(int argc, char** argv) {
  ReadTimeZoneOnce();
  QApplication App(argc, argv);
  TInstallSettings Settings;
  if (!StartInstallProgram(QStringLiteral("update"), Settings)) return 2;
  RegisterVersionProcedures();
  TConnection Connection;
  SetUpRegister(Connection, Settings);
  TUpdateFM Window(&Connection, QCoreApplication::applicationDirPath(), Settings.UpdatePublicKey);
  Window.SettingsFile = Settings.FileName;
  Window.show();
  return App.exec();
}
