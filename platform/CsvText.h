#pragma once

#include <QChar>
#include <QString>

/// A cell of a CSV file as spreadsheets take it: quoted where it holds the
/// separator, a quote or a line break; a text a spreadsheet would run as a
/// formula (beginning with "=", "+", "-", "@", a tab or a carriage return)
/// gets the apostrophe by which spreadsheets take a cell as text, unless
/// it is a number of a numeric column. Every CSV the programs write goes
/// through it.
QString CsvCell(const QString& Text, bool Number, QChar Separator);

/// A cell read back: the apostrophe CsvCell put before a formula's first
/// character taken away.
QString CsvPlain(const QString& Cell);
