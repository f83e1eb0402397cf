#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

/// A spreadsheet saved as CSV, as a person brings it: its headings, its
/// records, and what the file turned out to be written in.
struct TCsvTable {
  QString Encoding; // "UTF-8" or "Windows-1251"
  QChar Delimiter;  // ';', ',' or '\t'
  QStringList Headings;
  QList<QStringList> Rows; // each as long as the headings (padded or cut)
  QList<int> Lines;        // the file's line where each row begins, from 1

  /// "точка с запятой", "запятая", "табуляция"
  QString DelimiterName() const;
};

/// Reads a CSV file's bytes: the encoding (a byte-order mark, else valid
/// UTF-8, else Windows-1251) and the delimiter (the one of ';', ',' and tab
/// that splits the first records most evenly into more than one field) are
/// told apart by reading the text. Quoted fields may hold delimiters, doubled
/// quotes and line breaks; blank lines are skipped; cells are trimmed. The
/// first record gives the headings. Throws EConvertError, in Russian, for a
/// file with no headings or a quote left open.
TCsvTable ReadCsv(const QByteArray& Bytes);
