#include "RowReader.h"

#include "Connection.h"
#include "Exceptions.h"
#include "Variant.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

class TRowReader::TImpl {
public:
  virtual ~TImpl() = default;
  virtual bool Next() = 0;
  virtual bool IsNull(int Column) const = 0;
  virtual int Int(int Column) const = 0;
  virtual QString Text(int Column) const = 0;
  virtual qint64 Int64(int Column) const = 0;
  virtual double Double(int Column) const = 0;
  virtual QByteArray Blob(int Column) const = 0;
  virtual int ColumnCount() const = 0;
  virtual QString ColumnName(int Column) const = 0;
  virtual QString DeclaredType(int Column) const = 0;
  virtual TRowReader::TStorage Storage(int Column) const = 0;
  virtual bool Direct() const = 0;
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
  qint64 Int64(int Column) const override { return sqlite3_column_int64(FStmt, Column); }
  double Double(int Column) const override { return sqlite3_column_double(FStmt, Column); }
  QByteArray Blob(int Column) const override {
    const auto* Data = static_cast<const char*>(sqlite3_column_blob(FStmt, Column));
    return Data ? QByteArray(Data, sqlite3_column_bytes(FStmt, Column)) : QByteArray();
  }
  int ColumnCount() const override { return sqlite3_column_count(FStmt); }
  QString ColumnName(int Column) const override {
    return QString::fromUtf8(sqlite3_column_name(FStmt, Column));
  }
  QString DeclaredType(int Column) const override {
    const char* T = sqlite3_column_decltype(FStmt, Column);
    return T ? QString::fromUtf8(T) : QString();
  }
  TRowReader::TStorage Storage(int Column) const override {
    switch (sqlite3_column_type(FStmt, Column)) {
    case SQLITE_INTEGER:
      return TRowReader::stInteger;
    case SQLITE_FLOAT:
      return TRowReader::stReal;
    case SQLITE_TEXT:
      return TRowReader::stText;
    case SQLITE_BLOB:
      return TRowReader::stBlob;
    default:
      return TRowReader::stNull;
    }
  }
  bool Direct() const override { return true; }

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
  qint64 Int64(int Column) const override { return FQuery.value(Column).toLongLong(); }
  double Double(int Column) const override { return FQuery.value(Column).toDouble(); }
  QByteArray Blob(int Column) const override { return FQuery.value(Column).toByteArray(); }
  int ColumnCount() const override { return FQuery.record().count(); }
  QString ColumnName(int Column) const override { return FQuery.record().fieldName(Column); }
  QString DeclaredType(int) const override { return QString(); }
  TRowReader::TStorage Storage(int Column) const override {
    return FQuery.isNull(Column) ? TRowReader::stNull : TRowReader::stText;
  }
  bool Direct() const override { return false; }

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

qint64 TRowReader::Int64(int Column) const {
  return FImpl->Int64(Column);
}

double TRowReader::Double(int Column) const {
  return FImpl->Double(Column);
}

QByteArray TRowReader::Blob(int Column) const {
  return FImpl->Blob(Column);
}

int TRowReader::ColumnCount() const {
  return FImpl->ColumnCount();
}

QString TRowReader::ColumnName(int Column) const {
  return FImpl->ColumnName(Column);
}

QString TRowReader::DeclaredType(int Column) const {
  return FImpl->DeclaredType(Column);
}

TRowReader::TStorage TRowReader::Storage(int Column) const {
  return FImpl->Storage(Column);
}

bool TRowReader::Direct() const {
  return FImpl->Direct();
}
