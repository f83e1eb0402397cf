/*
 * Gives row readers their source: the connection's back end opens one for a statement, or an
 * executed QSqlQuery is wrapped as one. The wrapper settles column names and storage kinds once,
 * from the query's record, and takes values from the query's current row, so Next has to return
 * true before a value is read.
 */
#include "RowReader.h"

#include "Connection.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// An executed query read through the driver: what a back end falls back on
// when it cannot reach the engine's own handle, and a procedure's query.
class TDriverRows : public TRowSource {
public:
  TDriverRows(TConnection& Db, QSqlQuery Query) : FDb(Db), FQuery(std::move(Query)) {
    const QSqlRecord R = FQuery.record();
    for (int C = 0; C < R.count(); ++C) {
      switch (R.field(C).metaType().id()) {
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Short:
      case QMetaType::Bool:
        FStorage.push_back(stInteger);
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        FStorage.push_back(stReal);
        break;
      case QMetaType::QByteArray:
        FStorage.push_back(stBlob);
        break;
      case QMetaType::QString:
        FStorage.push_back(stText);
        break;
      default: // dates and times go whole, as the driver typed them
        FStorage.push_back(stOther);
        break;
      }
      FNames.append(R.fieldName(C));
    }
  }
  // QSqlQuery::next() returns false both after the last row and on a failed fetch; the last error
  // tells them apart, so a failure does not pass for the end.
  bool Next() override {
    if (FQuery.next()) return true;
    if (FQuery.lastError().isValid()) FDb.RaiseError(FQuery.lastError());
    return false;
  }
  bool IsNull(int Column) const override { return FQuery.isNull(Column); }
  int Int(int Column) const override { return FQuery.value(Column).toInt(); }
  qint64 Int64(int Column) const override { return FQuery.value(Column).toLongLong(); }
  double Double(int Column) const override { return FQuery.value(Column).toDouble(); }
  QString Text(int Column) const override { return FQuery.value(Column).toString(); }
  QByteArray Blob(int Column) const override { return FQuery.value(Column).toByteArray(); }
  QVariant Value(int Column) const override { return FQuery.value(Column); }
  int ColumnCount() const override { return int(FNames.size()); }
  QString ColumnName(int Column) const override { return FNames[Column]; }
  QString DeclaredType(int) const override { return QString(); }
  // Null belongs to the row, the other kinds to the column: a stInteger column gives stNull in a
  // row where it holds nothing.
  TStorage Storage(int Column) const override {
    return FQuery.isNull(Column) ? stNull : FStorage[size_t(Column)];
  }

private:
  // Held by reference, so the connection has to outlive the rows.
  TConnection& FDb;
  QSqlQuery FQuery;
  std::vector<TStorage> FStorage;
  QStringList FNames;
};

} // namespace

std::unique_ptr<TRowSource> QueryRows(TConnection& Db, const QString& Sql,
                                      const QVariantList& Binds) {
  return std::make_unique<TDriverRows>(Db, Db.Execute(Sql, Binds));
}

std::unique_ptr<TRowSource> QueryRows(TConnection& Db, QSqlQuery& Query) {
  // Copies of a QSqlQuery share one result: stepping through these rows moves the caller's query
  // as well.
  return std::make_unique<TDriverRows>(Db, Query);
}

TRowReader::TRowReader(TConnection& Db, const QString& Sql, const QVariantList& Binds,
                       TReadMode Mode)
    : FRows(Db.BackEnd().OpenReader(Db, Sql, Binds, Mode)) {}

std::vector<TRowReader> TRowReader::Together(TConnection& Db,
                                             const std::vector<TBoundSql>& Queries) {
  std::vector<TRowReader> R;
  // The constructor taking a row source is private, out of emplace_back's reach, so the reader is
  // built here and moved in.
  for (auto& Rows : Db.BackEnd().OpenReaders(Db, Queries))
    R.push_back(TRowReader(std::move(Rows)));
  return R;
}
