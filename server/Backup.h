#pragma once

#include <QDate>
#include <QString>
#include <functional>

class TConnection;

/// Copies of the embedded register: one written while the programs go on
/// using it, one kept a day beside the register, and a copy put back in its
/// place once it has been checked. A server's register is backed up with
/// the server's tools; these refuse it with a message that says so.
namespace Backup {

/// Copies the open register into File (replaced only when the copy is whole).
void Write(TConnection& Db, const QString& File,
           const std::function<void(int Done, int Total)>& Progress = nullptr);

/// The folder of the daily copies of the register at DataSource, beside it.
QString Folder(const QString& DataSource);

/// How many daily copies are kept.
inline constexpr int KeptDays = 7;

/// What a day's copy did: the copy written (empty when the day's was there
/// already) and how many old ones went.
struct TDaily {
  QString Written;
  int Removed = 0;
};

/// Today's copy in the folder, unless there is one; copies beyond the last
/// KeptDays are removed.
TDaily Daily(TConnection& Db, const QDate& Today);

/// Puts the copy in File in the place of the open register, which no other
/// program may have open. The copy is checked first (the engine's integrity
/// check, a schema this program knows); the register as it was is kept in
/// the folder of the daily copies, and its file name returned. A copy of an
/// older schema is brought up to date by the next opening.
QString Restore(TConnection& Db, const QString& File);

} // namespace Backup
