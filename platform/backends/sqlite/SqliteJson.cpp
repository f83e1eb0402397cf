// Rows as JSON text and back, with SQLite's JSON functions.
#include "SqliteBackEnd.h"

namespace {

// Builds the argument list of json_object, a name literal before each value: alias t with columns
// A and B gives the literal A, t.A, the literal B, t.B. The alias goes in unquoted.
QString Members(const TBackEnd& D, const QString& Alias, const QStringList& Columns) {
  QStringList R;
  for (const QString& C : Columns)
    R << TBackEnd::TextLiteral(C) << Alias + QLatin1Char('.') + D.QuoteName(C);
  return R.join(QStringLiteral(", "));
}

} // namespace

QString TSqliteBackEnd::JsonOfRow(const QString& Alias, const QStringList& Columns) const {
  return QStringLiteral("json_object(%1)").arg(Members(*this, Alias, Columns));
}

QString TSqliteBackEnd::JsonOfRows(const QString& Alias, const QStringList& Columns,
                                   const QString& From) const {
  // json(): a sub-query's result reaches the outer object as JSON, not as a text.
  return QStringLiteral("json((SELECT json_group_array(%1) FROM %2))")
      .arg(JsonOfRow(Alias, Columns), From);
}

// Each value is an SQL expression yielding JSON text. Without json() around it, SQLite would store
// that text as one quoted string instead of a nested object or array.
QString TSqliteBackEnd::JsonObject(const QList<QPair<QString, QString>>& Members) const {
  QStringList R;
  for (const auto& [Name, Value] : Members)
    R << TextLiteral(Name) << QStringLiteral("json(%1)").arg(Value);
  return QStringLiteral("json_object(%1)").arg(R.join(QStringLiteral(", ")));
}

// The statement takes one bound parameter, a JSON array, and json_each gives a row per element:
// three objects make three rows. A key absent from an object reads as NULL.
QString TSqliteBackEnd::RowsFromJson(const QString& /*Table*/, const QStringList& Columns) const {
  QStringList R;
  for (const QString& C : Columns)
    R << QStringLiteral("json_extract(e.value, %1) AS %2")
             .arg(TextLiteral(QStringLiteral("$.") + QuoteName(C)), QuoteName(C));
  return QStringLiteral("SELECT %1 FROM json_each(?) e").arg(R.join(QStringLiteral(", ")));
}
