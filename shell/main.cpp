// Vantorix: the register of the organisation's computer equipment.
#include "KovraDialog.h"
#include "StartUp.h"
#include "TimeZone.h"

#include <QApplication>
#include <QSettings>
#include <cstdio>

namespace {

/// Errors that escape an event handler reach the standard error box instead of ending the program.
class TVantorixApplication : public QApplication {
public:
  using QApplication::QApplication;
  bool notify(QObject* Receiver, QEvent* Event) override {
    try {
      return QApplication::notify(Receiver, Event);
    } catch (const std::exception& E) {
      ShowException(E);
      return false;
    }
  }
};

} // namespace

int main(int argc, char** argv) {
  ReadTimeZoneOnce();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    bool Help = false;
    for (int I = 1; I < argc; ++I)
      Help = Help || qstrcmp(argv[I], "--help") == 0 || qstrcmp(argv[I], "-h") == 0;
    if (!Help) {
      std::fprintf(stderr,
                   "Vantorix — программа с окнами, а графического дисплея нет (не задан DISPLAY "
                   "или WAYLAND_DISPLAY). Запустите её в графическом сеансе.\n");
      return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  TVantorixApplication App(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Quillon Studio"));
  QApplication::setApplicationName(QStringLiteral("Vantorix"));
  // A machine-wide settings folder of its own, for a program the tests start.
  if (const QString System = qEnvironmentVariable("VANTORIX_SYSTEM_SETTINGS"); !System.isEmpty())
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, System);
  TStartOptions Options;
  int ExitCode = 0;
  if (!ParseStartOptions(QApplication::arguments(), Options, ExitCode)) return ExitCode;
  return RunVantorix(App, Options);
}
