#pragma once

#include "BackEnd.h"

#include <QList>
#include <QString>
#include <QStringList>

class TConnection;

/// The history of changes: every insert, change and delete of the register's
/// objects is written to "ChangeLog" by triggers of the database, in the
/// transaction of the change, so that no program path can skip it. An entry
/// is one row's change: when (the server's time), who (the session's
/// account), the kind of object, its table and key, its name at the time,
/// and its lines — each a field's caption, the old and the new value — kept
/// together in one text (`PackLines`' form), so that a change costs one
/// row however many fields it touches.
namespace History {

/// One line of an entry.
struct TLine {
  QString Field;
  QString Old;
  QString New;
};

/// The separators of the packed lines: after each line, and between its parts.
inline constexpr QChar LineEnd = QChar(0x1E);
inline constexpr QChar PartEnd = QChar(0x1F);

/// The lines of a packed text; parts a line lacks are empty.
QList<TLine> UnpackLines(const QString& Packed);

/// The objects whose history is kept: their triggers, named "<Table>_history".
/// With Restores, a row added with the key of a deleted one kept in "Trash"
/// is entered as restored ("R").
QList<TTrigger> Triggers(const TBackEnd& D, bool Restores = true);

/// The SQL expression of the name of the row `Alias` of a table whose
/// history is kept, as entries show it; empty for any other table.
QString ObjectName(const TBackEnd& D, const QString& Table, const QString& Alias);

/// The Russian name of the kind of object a table holds ("Устройство"), and
/// the kinds in the order a filter offers them.
QString KindOf(const QString& Table);
QStringList Kinds();

/// The key column of a table whose history is kept; empty for any other.
QString KeyOf(const QString& Table);

/// The table a kind of object is kept in; empty for an unknown kind.
QString TableOfKind(const QString& Kind);

/// What a purge removed: entries of the history, deleted objects kept.
struct TPurged {
  int Entries = 0;
  int Deleted = 0;
  /// "… старше N дн.: 10; удалённых объектов: 2."
  QString Text(int KeepDays) const;
};

/// Removes the entries and the deleted objects kept (Trash.h) older than
/// KeepDays days (at least one), in one transaction. Where the engine knows
/// users, only the history's owner may.
TPurged Purge(TConnection& Db, int KeepDays);

/// The texts of the actions: "Добавлено", "Изменено", "Удалено", "Восстановлено".
QString ActionText(const QString& Code);

} // namespace History
