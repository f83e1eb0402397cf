// Schema version 16: imports from spreadsheets. Each import is one entry of
// the history, written by the database when the import's row is added, and
// serial numbers are found without reading every component.
#include "Schema.h"

#include "Connection.h"

QStringList SchemaV16(TConnection& Db) {
  const TBackEnd& D = Db.BackEnd();
  QStringList R{
      D.TableText(QStringLiteral(R"(CREATE TABLE "ImportRun" (
  "IdImport" %1,
  "ImpSource" TEXT NOT NULL,
  "ImpRows" INTEGER NOT NULL,
  "ImpLines" TEXT))")
                      .arg(D.IdentityKey(ftInteger))),
      QStringLiteral(
          R"(CREATE INDEX "CompleteSet_Serial" ON "CompleteSet" ("NumberManufact", "CmplIdModel"))"),
  };
  TTrigger::TAction Entry{TTrigger::Insert, {}, {}, {}};
  Entry.Statements =
      QStringLiteral(R"(INSERT INTO "ChangeLog" ("ChgTime", "ChgUser", "ChgKind", "ChgTable",
      "ChgKey", "ChgAction", "ChgObject", "ChgLines") VALUES (%1, %2, 'Импорт', 'ImportRun',
      CAST(NEW."IdImport" AS TEXT), 'I', substr('Импорт из «' || NEW."ImpSource" || '»', 1, 300),
      NEW."ImpLines");)")
          .arg(D.Now(), D.SessionUser());
  TTrigger T{QStringLiteral("ImportRun_history"), QStringLiteral("ImportRun"), {Entry}};
  T.Definer = true;
  R += D.TriggerText(T);
  return R;
}
