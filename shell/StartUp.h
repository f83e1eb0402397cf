#pragma once

#include "InstallSettings.h"

class QApplication;
class TMainFM;
#include <QStringList>

/// What the command line asks for, over the installation's settings.
struct TStartOptions {
  TInstallSettings Settings;
  bool FillDemo = false;
};

/// Reads the installation's settings file and the command line (--help,
/// --engine, --data-source, --settings, --demo). Prints help or an error and
/// returns false when the program should end with ExitCode.
bool ParseStartOptions(const QStringList& Arguments, TStartOptions& Options, int& ExitCode);

/// Gives the main window the forms of its tabs, each with its first call.
void RegisterTabForms(TMainFM& Main);

/// The program's start: splash window, main data module, chain module, main
/// window (with the version check), lookup module, the splash's last 1.5
/// seconds, the message loop. Returns the exit code.
int RunVantorix(QApplication& App, const TStartOptions& Options);
