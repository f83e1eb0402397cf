#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TCsvTable;

/// A field of the register a column may be loaded into, as the database
/// side names it ("ImportFields").
struct TImportField {
  QString Name;
  QString Caption;
  QStringList Headings; // what spreadsheets call it, folded
};

/// The fields the register takes, as the database side names them
/// ("ImportFields"), read on the connection of data sets that name none.
QList<TImportField> ReadImportFields(class TConnection* Connection = nullptr);

/// The field each heading is loaded into ("" for none): what the person
/// chose for the same headings before, else what the headings suggest —
/// a heading equal to a field's caption or one of its usual headings, else
/// one that holds such a heading; each field is given to one column at most.
QStringList GuessMapping(const QStringList& Headings, const QList<TImportField>& Fields);

/// The mapping chosen for these headings last time; empty when none (or
/// when it no longer fits the headings or the fields).
QStringList RememberedMapping(const QStringList& Headings, const QList<TImportField>& Fields);
/// Keeps the mapping for the next file with the same headings.
void RememberMapping(const QStringList& Headings, const QStringList& Mapping);

/// The rows of the table as the import takes them: the mapped columns by
/// field name, each row with its line in the file.
QString ImportRowsText(const TCsvTable& Table, const QStringList& Mapping);
