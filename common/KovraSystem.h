#pragma once

#include <QString>

/// The computer's short host name.
QString GetComputerNameText();
/// Ends every running process of the current user whose program file name
/// (without folder) equals Name, letter case ignored, walking them by
/// process number. The current process, when it matches, ends there with
/// exit code 0; processes after it are left alone.
void KillProcessesByName(const QString& Name);
