// Schema version 13: the history of changes, written by the database's own
// triggers (History.h). Every user may read it; on an engine with users only
// the owner changes or deletes entries, the triggers writing with the
// owner's rights.
#include "History.h"
#include "Schema.h"

#include "Connection.h"

QStringList SchemaV13(TConnection& Db) {
  const TBackEnd& D = Db.BackEnd();
  QStringList R{
      D.TableText(QStringLiteral(R"(CREATE TABLE "ChangeLog" (
  "IdChange" %1,
  "ChgTime" %2 NOT NULL,
  "ChgUser" VARCHAR(128),
  "ChgKind" VARCHAR(30) NOT NULL,
  "ChgTable" VARCHAR(30) NOT NULL,
  "ChgKey" VARCHAR(20) NOT NULL,
  "ChgAction" CHAR(1) NOT NULL,
  "ChgObject" VARCHAR(300),
  "ChgLines" TEXT))")
                      .arg(D.IdentityKey(ftInteger), D.TypeName(ftDateTime))),
      // One object's history, newest first, without reading the others'.
      QStringLiteral(
          R"(CREATE INDEX "ChangeLog_Object" ON "ChangeLog" ("ChgTable", "ChgKey", "IdChange"))"),
  };
  R += D.OwnerWritesOnly(QStringLiteral("ChangeLog"));
  for (const TTrigger& T : History::Triggers(D, false))
    R += D.TriggerText(T);
  return R;
}
