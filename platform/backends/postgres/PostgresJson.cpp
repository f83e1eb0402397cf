// Rows as JSON text and back, with PostgreSQL's JSON functions.
#include "PostgresBackEnd.h"

// Arguments alternate key and value, so columns a and b give four; Alias goes in unquoted and must
// match the caller's FROM.
QString TPostgresBackEnd::JsonOfRow(const QString& Alias, const QStringList& Columns) const {
  QStringList R;
  for (const QString& C : Columns)
    R << TextLiteral(C) << Alias + QLatin1Char('.') + QuoteName(C);
  return QStringLiteral("json_build_object(%1)").arg(R.join(QStringLiteral(", ")));
}

QString TPostgresBackEnd::JsonOfRows(const QString& Alias, const QStringList& Columns,
                                     const QString& From) const {
  // json_agg over no rows gives NULL, hence the fallback to an empty array. From is inserted as is
  // and must define Alias.
  return QStringLiteral("COALESCE((SELECT json_agg(%1) FROM %2), '[]'::json)")
      .arg(JsonOfRow(Alias, Columns), From);
}

QString TPostgresBackEnd::JsonObject(const QList<QPair<QString, QString>>& Members) const {
  QStringList R;
  // Only the name is quoted; Value is an SQL expression, so a JsonOfRows result can be nested
  // here.
  for (const auto& [Name, Value] : Members)
    R << TextLiteral(Name) << Value;
  return QStringLiteral("json_build_object(%1)").arg(R.join(QStringLiteral(", ")));
}

QString TPostgresBackEnd::RowsFromJson(const QString& Table, const QStringList& Columns) const {
  // The table's own row type reads each value as its column's type.
  QStringList R;
  for (const QString& C : Columns)
    R << QuoteName(C);
  // A column whose key is missing from an object comes out NULL, not as its table default.
  return QStringLiteral("SELECT %1 FROM json_populate_recordset(NULL::%2, CAST(? AS json))")
      .arg(R.join(QStringLiteral(", ")), QuoteName(Table));
}
