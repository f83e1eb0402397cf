#pragma once

#include <QDateTime>
#include <QString>

/// The version key of a version text: "8.42.33.694" gives "8.33.04200694"
/// (first, third, second as three digits, fourth as five).
QString FormatVersionKey(const QString& Text);
/// The running program's version text ("0.0.0.0" without one), or its key.
QString GetFileVersionText(bool AsKey);
/// The version key of a program file; "*" is the running program.
QString GetFileVersionKey(const QString& FileName);
/// Prefix, version, " от " and the build date as dd.MM.yyyy; the prefix
/// alone when the version starts with "0".
QString VersionWithDate(const QString& Prefix, bool AsKey);
/// The build date of a program file ("*": the running program); the file's
/// modification time when it carries none.
QDateTime GetBuildDate(const QString& FileName);
