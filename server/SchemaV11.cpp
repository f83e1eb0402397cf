// Schema version 11: the check value of the key of passwords (a known text
// sealed with the key the register's passwords are sealed with), by which a
// program tells a foreign or a missing key from the register's own; and
// stored programs kept so that they are written and read in pieces, never
// held whole: on PostgreSQL uncompressed, so that a slice is read without
// the server unpacking the whole file; on SQLite as the row's last column,
// the only place where SQLite makes room for a large value without
// building it in memory.
#include "Schema.h"

#include "Connection.h"

QStringList SchemaV11(TConnection& Db) {
  const TBackEnd& D = Db.BackEnd();
  QStringList R{D.TableText(QStringLiteral(R"(CREATE TABLE "SecretCheck" ("Sealed" %1 NOT NULL))")
                                .arg(D.TypeName(ftString, 200)))};
  R << D.StoreInPieces(QStringLiteral("VXProgramm"), QStringLiteral("Programm"),
                       QStringLiteral(R"(CREATE TABLE "VXProgramm_new" (
           "ID" %1,
           "Version" VARCHAR(50) NOT NULL UNIQUE,
           "Change" TEXT,
           "Signature" %2,
           "Programm" %2))")
                           .arg(D.IdentityKey(ftSmallint), D.TypeName(ftBlob)),
                       {QStringLiteral("ID"), QStringLiteral("Version"), QStringLiteral("Change"),
                        QStringLiteral("Signature"), QStringLiteral("Programm")});
  return R;
}
