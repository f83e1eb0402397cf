#pragma once

#include <QVariant>

/// The program's entry among the machine's installed programs: system-scope
/// settings of "Quillon Studio"/"Vantorix", group "Uninstall".

/// "InstallDate" (0) or "DisplayVersion" (1) as text ("" when missing);
/// unassigned when the entry cannot be opened for writing, or for another Which.
QVariant GetUninstallValue(quint8 Which);
/// Writes Publisher, DisplayName, DisplayVersion and InstallDate when the
/// stored version sorts before the running program's key; does nothing when
/// the entry cannot be written.
void RegisterUninstallInfo();
