#pragma once

#include <QDateTime>
#include <QString>

/// What a program file says of itself: the version text and the build time
/// stamp. Our Linux programs carry them in an ELF note (".note.vantorix",
/// lines "FileVersion=…" and "BuildDate=…"); Windows programs in their
/// version resource and the time stamp of their resource directory.
namespace ProgramFile {

/// The "FileVersion" text; empty when the file has none (or cannot be read).
QString FileVersion(const QString& FileName);
/// The build time stamp; invalid when the file has none or it is not a valid date.
QDateTime BuildStamp(const QString& FileName);

/// The text of the version note for a file version and build time: what the
/// build embeds.
QByteArray NoteText(const QString& FileVersion, const QDateTime& BuildDate);

} // namespace ProgramFile
