#pragma once

#include <QString>

/// Program version keys ("8.33.04200694") compared by value, number by
/// number, as the programs decide which version is newer. The updater's
/// row "update" is no version.
namespace VersionKey {

/// Below zero when A is older than B, zero when the same version, above
/// zero when newer. A part that is not a number counts as 0.
int Compare(const QString& A, const QString& B);
/// Whether Key names a program version (numbers and dots), as a stored row's
/// key must; "update" and an empty or "0.0.00000000" key do not.
bool IsVersion(const QString& Key);

} // namespace VersionKey
