#pragma once

#include "BackEnd.h"

#include <QList>
#include <QStringList>

class TConnection;

/// Deleted objects kept for their return: a delete of a place, a component
/// or a catalogue entry writes, in the delete's own transaction and by a
/// trigger of the database, one "Trash" row with the whole row (JSON of its
/// columns) and what went with it — the rows removed along with it, and the
/// keys of the rows that lost their reference to it. The row is put back
/// with its own key, so that the history, reports and labels still point at
/// it; an object is in the trash while it is not in its table and the row
/// is the newest of its key. Rows older than the retention period are purged.
namespace Trash {

/// A reference of a kept row to another table's row.
struct TReference {
  const char* Column;
  const char* Table;
  const char* Key;
};

/// Rows of another table that a delete takes along (Cascade: removed with
/// the object, kept whole) or leaves behind without their reference (their
/// keys kept, to point them back).
struct TDependent {
  const char* Table;
  const char* Key;
  const char* Column;
  bool Cascade;
  /// A column of a kept row that may point at a row gone since: put back empty.
  TReference Loose = {nullptr, nullptr, nullptr};
};

struct TObject {
  const char* Table;
  const char* Key;
  bool TextKey;            // the key is a text the user chooses, not a number
  TReference Place;        // where the object stands, or none
  char PlaceLetter;        // 'D' a department, 'W' a workplace, 'V' a device
  bool PlaceOptional;      // it may stand nowhere (the top, "Вне устройств")
  QList<TReference> Refs;  // entries it names, which must be there for its return
  QList<TReference> Loose; // entries it names, left empty when gone
  QList<TDependent> Dependents;
};

const QList<TObject>& Objects();
/// The object of a table, nullptr for a table not kept.
const TObject* ObjectOf(const QString& Table);

/// The columns a kept row of the table holds: all but the generated ones.
QStringList Columns(TConnection& Db, const QString& Table);

/// The triggers that keep deleted rows, named "<Table>_trash". Made of the
/// tables' columns as they are: a migration that adds a column to one of
/// these tables makes them anew.
QList<TTrigger> Triggers(TConnection& Db);

/// The name a dependent's rows are kept under in "TrsParts".
QString PartName(const TDependent& D);

/// A condition on the trash row `Alias` that holds while its object is back
/// in its table.
QString ObjectIsBack(const TBackEnd& D, const QString& Alias);

/// Removes the trash rows older than KeepDays days; the count removed.
int Purge(TConnection& Db, int KeepDays);

} // namespace Trash
