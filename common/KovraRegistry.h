#pragma once

#include <QVariant>

#include <QString>

/// The program's entry among the machine's installed programs: system-scope
/// settings of "Quillon Studio"/"Vantorix", under UninstallKeyPath().

/// "SOFTWARE/Microsoft/Windows/CurrentVersion/Uninstall/" and the application
/// title: the one path that both the version check and the writing use.
QString UninstallKeyPath();

/// "InstallDate" (0) or "DisplayVersion" (1) as text ("" when missing);
/// unassigned when the entry cannot be opened for writing, or for another Which.
QVariant GetUninstallValue(quint8 Which);
/// Writes Publisher, DisplayName, DisplayVersion and InstallDate when the
/// stored version sorts before the running program's key; does nothing when
/// the entry cannot be written.
void RegisterUninstallInfo();
