#pragma once

#include "InstallSettings.h"

#include <QString>

/// The start of a windowed program of the installation: its name (for its
/// log and per-user settings), the company's, Qt's own texts in Russian, and
/// the installation's settings, completed as every program reads them. When
/// they cannot be used the user is told why and false is returned: the
/// program then ends with code 2 rather than guess.
bool StartInstallProgram(const QString& Name, TInstallSettings& Settings);
