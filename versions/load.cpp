// load: the administrator's uploader of program versions, on the database of
// the installation settings beside it.
#include "Connection.h"
#include "Exceptions.h"
#include "InstallSettings.h"
#include "KovraDialog.h"
#include "LoadMain.h"
#include "ProgramStart.h"
#include "Register.h"
#include "TimeZone.h"

#include <QApplication>

int main(int argc, char** argv) {
  ReadTimeZoneOnce();
  QApplication App(argc, argv);
  TInstallSettings Settings;
  if (!StartInstallProgram(QStringLiteral("load"), Settings)) return 2;
  TConnection Connection;
  try {
    OpenRegister(Connection, Settings);
  } catch (const Exception& E) {
    ShowError(QStringLiteral("Сервер данных недоступен.\n\n") + E.Message());
    return 1;
  }
  TLoadFM Window(&Connection);
  Window.show();
  return App.exec();
}
