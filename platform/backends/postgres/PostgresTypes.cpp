/*
 * Looks up PostgreSQL types by number in a fixed table and spells out a column's declared type
 * from the entry found. An unlisted number gives nullptr from the lookup and an empty string from
 * PostgresDeclared.
 */
#include "PostgresTypes.h"

namespace {

const TPostgresType Types[] = {
    {16, ftBoolean, stText, "boolean"}, // "t" or "f",
    {17, ftBlob, stBlob, "bytea"},
    {18, ftFixedChar, stText, "char(1)"},
    {19, ftString, stText, "varchar"},
    // bigint: counts and sums; the register's numbers are 32-bit
    {20, ftInteger, stInteger, "integer"},
    {21, ftSmallint, stInteger, "smallint"},
    {23, ftInteger, stInteger, "integer"},
    {25, ftMemo, stText, "text"},
    {26, ftInteger, stInteger, "integer"},
    {700, ftFloat, stReal, "double precision"},
    {701, ftFloat, stReal, "double precision"},
    {790, ftBCD, stText, "numeric"},
    {1042, ftFixedChar, stText, "character(%1)"},
    {1043, ftString, stText, "varchar(%1)"},
    {1082, ftDate, stText, "date"},
    {1083, ftTime, stText, "time"},
    {1114, ftDateTime, stText, "timestamp"},
    {1184, ftDateTime, stText, "timestamp"},
    {1700, ftBCD, stText, "numeric"},
};

} // namespace

// The result points into the constant table, so it stays valid after the call and is not the
// caller's to delete.
const TPostgresType* PostgresType(int Oid) {
  for (const TPostgresType& T : Types)
    if (T.Oid == Oid) return &T;
  return nullptr;
}

QString PostgresDeclared(int Oid, int Modifier) {
  const TPostgresType* T = PostgresType(Oid);
  if (!T) return QString();
  QString D = QString::fromLatin1(T->Declared);
  if (!D.contains(QLatin1String("%1"))) return D;
  // A character type's modifier is its size plus 4; none for "varchar" without size.
  if (Modifier > 4) return D.arg(Modifier - 4);
  // With no size, 1042 gives "character(1)" and 1043 is cut to "varchar"; modifier 34 would have
  // given "varchar(30)".
  return T->Type == ftFixedChar ? D.arg(1) : D.left(D.indexOf(QLatin1Char('(')));
}
