// Schema version 3: a count trigger that moves a row from one parent to
// another locks both parents in key order first, so that two users moving
// rows in opposite directions wait for each other instead of deadlocking.
// An engine that lets one writer in at a time has nothing to lock.
#include "Schema.h"

#include "Connection.h"

QStringList SchemaV3(TConnection& Db) {
  const TBackEnd& D = Db.BackEnd();
  QStringList R;
  for (const TCount& C : Counts)
    if (!D.LockRows(QLatin1String(C.Parent), QLatin1String(C.Key), {}).isEmpty())
      R.append(D.TriggerText(C.Trigger(D, true), true));
  return R;
}
