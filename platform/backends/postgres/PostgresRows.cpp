// Rows of a query sent on the PostgreSQL connection's own handle with its
// values as text, read from libpq's result without the driver's copies.
#include "Connection.h"
#include "Exceptions.h"
#include "PostgresBackEnd.h"
#include "PostgresTypes.h"
#include "RowReader.h"
#include "SqlText.h"
#include "Variant.h"

#include <libpq-fe.h>

namespace {

class TPostgresRows : public TRowSource {
public:
  TPostgresRows(const TBackEnd& B, PGconn* Handle, const QString& Sql, const QVariantList& Binds) {
    QList<QByteArray> Values;
    std::vector<const char*> Pointers;
    std::vector<bool> Nulls;
    Values.reserve(Binds.size());
    for (const QVariant& Bind : Binds) {
      const QVariant V = B.ToDriver(Bind);
      Nulls.push_back(VarIsClear(V));
      if (Nulls.back()) {
        Values.append(QByteArray());
        continue;
      }
      if (V.metaType().id() == QMetaType::Bool)
        Values.append(V.toBool() ? "true" : "false");
      else if (V.metaType().id() == QMetaType::QByteArray)
        Values.append("\\x" + V.toByteArray().toHex());
      else
        Values.append(V.toString().toUtf8());
    }
    // The texts are complete before any pointer into them is taken.
    for (int I = 0; I < Values.size(); ++I)
      Pointers.push_back(Nulls[size_t(I)] ? nullptr : Values[I].constData());
    FResult = PQexecParams(Handle, NumberPlaceholders(Sql).toUtf8().constData(),
                           int(Pointers.size()), nullptr, Pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType Status = PQresultStatus(FResult);
    if (Status != PGRES_TUPLES_OK && Status != PGRES_COMMAND_OK) {
      const QString Message = FResult ? QString::fromUtf8(PQresultErrorMessage(FResult)).trimmed()
                                      : QString::fromUtf8(PQerrorMessage(Handle)).trimmed();
      PQclear(FResult);
      throw EDatabaseError(Message);
    }
    FRows = PQntuples(FResult);
    // How each column's values are held, looked up once rather than per value.
    for (int C = 0; C < PQnfields(FResult); ++C) {
      const TPostgresType* T = PostgresType(int(PQftype(FResult, C)));
      FStorage.push_back(T ? T->Storage : stText);
    }
  }
  ~TPostgresRows() override { PQclear(FResult); }

  bool Next() override { return ++FRow < FRows; }
  bool IsNull(int Column) const override { return PQgetisnull(FResult, FRow, Column) != 0; }
  int Int(int Column) const override { return int(Int64(Column)); }
  qint64 Int64(int Column) const override {
    return std::strtoll(PQgetvalue(FResult, FRow, Column), nullptr, 10);
  }
  double Double(int Column) const override {
    return std::strtod(PQgetvalue(FResult, FRow, Column), nullptr);
  }
  QString Text(int Column) const override {
    return QString::fromUtf8(PQgetvalue(FResult, FRow, Column), PQgetlength(FResult, FRow, Column));
  }
  QByteArray Blob(int Column) const override {
    size_t Size = 0;
    unsigned char* Raw = PQunescapeBytea(
        reinterpret_cast<const unsigned char*>(PQgetvalue(FResult, FRow, Column)), &Size);
    const QByteArray R(reinterpret_cast<const char*>(Raw), qsizetype(Size));
    PQfreemem(Raw);
    return R;
  }
  int ColumnCount() const override { return PQnfields(FResult); }
  QString ColumnName(int Column) const override {
    return QString::fromUtf8(PQfname(FResult, Column));
  }
  QString DeclaredType(int Column) const override {
    return PostgresDeclared(int(PQftype(FResult, Column)), PQfmod(FResult, Column));
  }
  TStorage Storage(int Column) const override {
    return PQgetisnull(FResult, FRow, Column) ? stNull : FStorage[size_t(Column)];
  }

private:
  PGresult* FResult = nullptr;
  std::vector<TStorage> FStorage;
  int FRows = 0;
  int FRow = -1;
};

} // namespace

std::unique_ptr<TRowSource> TPostgresBackEnd::OpenReader(TConnection& Db, const QString& Sql,
                                                         const QVariantList& Binds) const {
  if (PGconn* H = Handle(Db)) return std::make_unique<TPostgresRows>(*this, H, Sql, Binds);
  return QueryRows(Db, Sql, Binds);
}
