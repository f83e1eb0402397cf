#include "RowReader.h"

#include "Connection.h"
#include "Exceptions.h"
#include "Variant.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>

class TRowReader::TImpl {
public:
  virtual ~TImpl() = default;
  virtual bool Next() = 0;
  virtual bool IsNull(int Column) const = 0;
  virtual int Int(int Column) const = 0;
  virtual QString Text(int Column) const = 0;
};

/// SQLite: a statement of our own on the connection's handle, read column by
/// column without the driver's copies.
class TRowReader::TSqliteImpl : public TImpl {
public:
  TSqliteImpl(TConnection& Db, sqlite3* Handle, const QString& Sql, const QVariantList& Binds)
      : FHandle(Handle) {
    const QByteArray Text = Sql.toUtf8();
    if (sqlite3_prepare_v2(FHandle, Text.constData(), int(Text.size()), &FStmt, nullptr) !=
        SQLITE_OK)
      Fail();
    for (int I = 0; I < Binds.size(); ++I) {
      const QVariant V = Db.Dialect().ToDriver(Binds[I]);
      int Rc = SQLITE_OK;
      if (VarIsClear(V)) {
        Rc = sqlite3_bind_null(FStmt, I + 1);
      } else if (V.metaType().id() == QMetaType::Int || V.metaType().id() == QMetaType::LongLong ||
                 V.metaType().id() == QMetaType::Bool) {
        Rc = sqlite3_bind_int64(FStmt, I + 1, V.toLongLong());
      } else if (V.metaType().id() == QMetaType::Double) {
        Rc = sqlite3_bind_double(FStmt, I + 1, V.toDouble());
      } else if (V.metaType().id() == QMetaType::QByteArray) {
        const QByteArray B = V.toByteArray();
        Rc = sqlite3_bind_blob(FStmt, I + 1, B.constData(), int(B.size()), SQLITE_TRANSIENT);
      } else {
        const QByteArray S = V.toString().toUtf8();
        Rc = sqlite3_bind_text(FStmt, I + 1, S.constData(), int(S.size()), SQLITE_TRANSIENT);
      }
      if (Rc != SQLITE_OK) Fail();
    }
  }
  ~TSqliteImpl() override { sqlite3_finalize(FStmt); }

  bool Next() override {
    const int Rc = sqlite3_step(FStmt);
    if (Rc == SQLITE_ROW) return true;
    if (Rc != SQLITE_DONE) Fail();
    return false;
  }
  bool IsNull(int Column) const override {
    return sqlite3_column_type(FStmt, Column) == SQLITE_NULL;
  }
  int Int(int Column) const override { return sqlite3_column_int(FStmt, Column); }
  QString Text(int Column) const override {
    const auto* Data = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, Column));
    return Data ? QString::fromUtf8(Data, sqlite3_column_bytes(FStmt, Column)) : QString();
  }

private:
  [[noreturn]] void Fail() { throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(FHandle))); }

  sqlite3* FHandle;
  sqlite3_stmt* FStmt = nullptr;
};

/// Any other engine: the driver's forward-only query.
class TRowReader::TQueryImpl : public TImpl {
public:
  TQueryImpl(TConnection& Db, const QString& Sql, const QVariantList& Binds)
      : FQuery(Db.Execute(Sql, Binds)) {}
  bool Next() override { return FQuery.next(); }
  bool IsNull(int Column) const override { return FQuery.isNull(Column); }
  int Int(int Column) const override { return FQuery.value(Column).toInt(); }
  QString Text(int Column) const override { return FQuery.value(Column).toString(); }

private:
  QSqlQuery FQuery;
};

TRowReader::TRowReader(TConnection& Db, const QString& Sql, const QVariantList& Binds) {
  if (Db.Dialect().IsSQLite() && Db.Connected()) {
    const QVariant H = Db.Database().driver()->handle();
    if (H.isValid() && qstrcmp(H.typeName(), "sqlite3*") == 0) {
      FImpl = std::make_unique<TSqliteImpl>(Db, *static_cast<sqlite3* const*>(H.constData()), Sql,
                                            Binds);
      return;
    }
  }
  FImpl = std::make_unique<TQueryImpl>(Db, Sql, Binds);
}

TRowReader::~TRowReader() = default;

bool TRowReader::Next() {
  return FImpl->Next();
}

bool TRowReader::IsNull(int Column) const {
  return FImpl->IsNull(Column);
}

int TRowReader::Int(int Column) const {
  return FImpl->Int(Column);
}

QString TRowReader::Text(int Column) const {
  return FImpl->Text(Column);
}
