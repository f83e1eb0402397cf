// Schema version 18: cheaper history entries, and imports planned well for
// every login. The engine's triggers are made anew in their present form (a
// new row's entry is written by one statement); the tables only the database
// writes are kept so by row security, which costs the owner's own writes
// nothing, instead of a guard trigger on every row; and
// the statistics of the tables an import fills may be refreshed by whoever
// imports, not by their owner alone.
#include "History.h"
#include "Import.h"
#include "Schema.h"

#include "Connection.h"

QStringList SchemaV18(TConnection& Db) {
  const TBackEnd& D = Db.BackEnd();
  QStringList R = D.OwnerWritesOnly(QStringLiteral("ChangeLog"));
  R += D.OwnerWritesOnly(QStringLiteral("Trash"));
  for (const TTrigger& T : History::Triggers(D))
    R += D.TriggerText(T, true);
  R += D.StatisticsForEveryone(Import::FilledTables());
  return R;
}
