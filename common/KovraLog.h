#pragma once

#include <QString>

/// The application log: a file beside the program named after the program
/// file and the start day ("Vantorix241214.log"). Dates and times in it
/// follow the user's locale.
QString LogFileName();
/// Fixes the log's name at program start, so that a run past midnight keeps
/// writing to the file of its start day.
void FixLogFileName();
/// Points the log elsewhere (tests).
void SetLogFileName(const QString& FileName);
/// Appends an entry: an empty line, a rule line of the time, " ]" and 70
/// hyphens, then the text; a new file starts with its header line. Throws
/// when the file cannot be written.
void WriteAppLog(const QString& Text);
