// Schema version 11: the check value of the key of passwords (a known text
// sealed with the key the register's passwords are sealed with), by which a
// program tells a foreign or a missing key from the register's own; and, on
// PostgreSQL, stored programs kept uncompressed, so that they are read in
// slices without the server unpacking the whole file for each (a stored
// program is read in pieces, never held whole).
#include "Schema.h"

#include "Connection.h"

QStringList SchemaV11(TConnection& Db) {
  const TBackEnd& D = Db.BackEnd();
  QStringList R{D.TableText(QStringLiteral(R"(CREATE TABLE "SecretCheck" ("Sealed" %1 NOT NULL))")
                                .arg(D.TypeName(ftString, 200)))};
  if (Db.Engine() == engPostgreSQL)
    R << QStringLiteral(R"(ALTER TABLE "VXProgramm" ALTER COLUMN "Programm" SET STORAGE EXTERNAL)")
      // Stored anew, so that programs already there are kept so too.
      << QStringLiteral(R"(UPDATE "VXProgramm" SET "Programm" = "Programm" || ''::bytea
                           WHERE "Programm" IS NOT NULL)");
  return R;
}
