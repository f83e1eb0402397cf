// Schema version 14: deleted objects kept for their return (Trash.h), and
// the history's entries of a return marked as such.
#include "History.h"
#include "Schema.h"
#include "Trash.h"

#include "Connection.h"

QStringList SchemaV14(TConnection& Db) {
  const TBackEnd& D = Db.BackEnd();
  QStringList R{
      D.TableText(QStringLiteral(R"(CREATE TABLE "Trash" (
  "IdTrash" %1,
  "TrsTime" %2 NOT NULL,
  "TrsUser" VARCHAR(128),
  "TrsKind" VARCHAR(30) NOT NULL,
  "TrsTable" VARCHAR(30) NOT NULL,
  "TrsKey" VARCHAR(20) NOT NULL,
  "TrsObject" VARCHAR(300),
  "TrsRow" TEXT NOT NULL,
  "TrsParts" TEXT))")
                      .arg(D.IdentityKey(ftInteger), D.TypeName(ftDateTime))),
      // An object's newest trash row, and whether a new row is a return.
      QStringLiteral(R"(CREATE INDEX "Trash_Object" ON "Trash" ("TrsTable", "TrsKey", "IdTrash"))"),
      QStringLiteral(R"(CREATE INDEX "Trash_Time" ON "Trash" ("TrsTime"))"),
  };
  R += D.OwnerWritesOnly(QStringLiteral("Trash"));
  for (const TTrigger& T : Trash::Triggers(Db))
    R += D.TriggerText(T);
  for (const TTrigger& T : History::Triggers(D))
    R += D.TriggerText(T, true);
  return R;
}
