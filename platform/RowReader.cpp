#include "RowReader.h"

#include "Connection.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

class TQueryRows : public TRowSource {
public:
  TQueryRows(TConnection& Db, const QString& Sql, const QVariantList& Binds)
      : FQuery(Db.Execute(Sql, Binds)) {}
  bool Next() override { return FQuery.next(); }
  bool IsNull(int Column) const override { return FQuery.isNull(Column); }
  int Int(int Column) const override { return FQuery.value(Column).toInt(); }
  qint64 Int64(int Column) const override { return FQuery.value(Column).toLongLong(); }
  double Double(int Column) const override { return FQuery.value(Column).toDouble(); }
  QString Text(int Column) const override { return FQuery.value(Column).toString(); }
  QByteArray Blob(int Column) const override { return FQuery.value(Column).toByteArray(); }
  int ColumnCount() const override { return FQuery.record().count(); }
  QString ColumnName(int Column) const override { return FQuery.record().fieldName(Column); }
  QString DeclaredType(int) const override { return QString(); }
  TStorage Storage(int Column) const override {
    return FQuery.isNull(Column) ? stNull : stText;
  }

private:
  QSqlQuery FQuery;
};

} // namespace

std::unique_ptr<TRowSource> QueryRows(TConnection& Db, const QString& Sql,
                                      const QVariantList& Binds) {
  return std::make_unique<TQueryRows>(Db, Sql, Binds);
}

TRowReader::TRowReader(TConnection& Db, const QString& Sql, const QVariantList& Binds)
    : FRows(Db.BackEnd().OpenReader(Db, Sql, Binds)) {}
