#include "RowReader.h"

#include "Connection.h"
#include "Exceptions.h"
#include "SqlText.h"
#include "Variant.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <libpq-fe.h>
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

/// PostgreSQL: the query sent on the connection's own handle with its values
/// as text, and the rows read from libpq's result without the driver's copies.
class TRowReader::TPostgresImpl : public TImpl {
public:
  TPostgresImpl(TConnection& Db, PGconn* Handle, const QString& Sql, const QVariantList& Binds) {
    const QString Text = NumberPlaceholders(Sql);
    QList<QByteArray> Values;
    std::vector<const char*> Pointers;
    for (const QVariant& B : Binds) {
      const QVariant V = Db.Dialect().ToDriver(B);
      if (VarIsClear(V)) {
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
    for (int I = 0; I < Binds.size(); ++I)
      Pointers.push_back(VarIsClear(Db.Dialect().ToDriver(Binds[I])) ? nullptr
                                                                     : Values[I].constData());
    FResult = PQexecParams(Handle, Text.toUtf8().constData(), int(Pointers.size()), nullptr,
                           Pointers.data(), nullptr, nullptr, 0);
    const ExecStatusType Status = PQresultStatus(FResult);
    if (Status != PGRES_TUPLES_OK && Status != PGRES_COMMAND_OK) {
      const QString Message = QString::fromUtf8(PQresultErrorMessage(FResult)).trimmed();
      PQclear(FResult);
      FResult = nullptr;
      throw EDatabaseError(Message);
    }
    FRows = PQntuples(FResult);
  }
  ~TPostgresImpl() override { PQclear(FResult); }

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
    // The type's number and modifier tell the declared type of a table's column.
    const int Modifier = PQfmod(FResult, Column);
    switch (PQftype(FResult, Column)) {
    case 16:
      return QStringLiteral("boolean");
    case 17:
      return QStringLiteral("bytea");
    case 18:
      return QStringLiteral("char(1)");
    case 20:
    case 23:
    case 26:
      return QStringLiteral("integer");
    case 21:
      return QStringLiteral("smallint");
    case 25:
      return QStringLiteral("text");
    case 700:
    case 701:
      return QStringLiteral("double precision");
    case 790:
    case 1700:
      return QStringLiteral("numeric");
    case 1042:
      return QStringLiteral("character(%1)").arg(Modifier > 4 ? Modifier - 4 : 1);
    case 1043:
      return Modifier > 4 ? QStringLiteral("varchar(%1)").arg(Modifier - 4)
                          : QStringLiteral("varchar");
    case 1082:
      return QStringLiteral("date");
    case 1083:
      return QStringLiteral("time");
    case 1114:
    case 1184:
      return QStringLiteral("timestamp");
    default:
      return QString();
    }
  }
  TRowReader::TStorage Storage(int Column) const override {
    if (PQgetisnull(FResult, FRow, Column)) return TRowReader::stNull;
    switch (PQftype(FResult, Column)) {
    case 20:
    case 21:
    case 23:
    case 26:
      return TRowReader::stInteger;
    case 700:
    case 701:
      return TRowReader::stReal;
    case 17:
      return TRowReader::stBlob;
    default:
      return TRowReader::stText;
    }
  }
  bool Direct() const override { return true; }

private:
  PGresult* FResult = nullptr;
  int FRows = 0;
  int FRow = -1;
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
  if (Db.Dialect().IsPostgreSQL() && Db.Connected()) {
    const QVariant H = Db.Database().driver()->handle();
    if (H.isValid() &&
        (qstrcmp(H.typeName(), "PGconn*") == 0 || qstrcmp(H.typeName(), "pg_conn*") == 0)) {
      FImpl = std::make_unique<TPostgresImpl>(Db, *static_cast<PGconn* const*>(H.constData()), Sql,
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
