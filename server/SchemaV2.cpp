// Schema version 2: programs stored in the database carry the
// administrator's signature, checked before one is run.
#include "Schema.h"

#include "Connection.h"

QStringList SchemaV2(TConnection& Db) {
  return {QStringLiteral(R"(ALTER TABLE "VXProgramm" ADD COLUMN "Signature" %1)")
              .arg(Db.BackEnd().TypeName(ftBlob))};
}
