// What copying a register into or out of a PostgreSQL database needs: its
// tables and their references, the identity columns' sequences, triggers
// switched off while rows go in as they are, and rows written with COPY
// through the connection's libpq handle.
#include "Connection.h"
#include "Exceptions.h"
#include "PostgresBackEnd.h"
#include "Variant.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <libpq-fe.h>

namespace {

// COPY's text form: tab between values, \N for Null, and the backslash,
// tab and line ends of a value escaped.
void AppendText(QByteArray& Line, const QByteArray& Value) {
  for (const char C : Value) {
    switch (C) {
    case '\\':
      Line += "\\\\";
      break;
    case '\t':
      Line += "\\t";
      break;
    case '\n':
      Line += "\\n";
      break;
    case '\r':
      Line += "\\r";
      break;
    default:
      Line += C;
    }
  }
}

class TPostgresWriter : public TRowWriter {
public:
  TPostgresWriter(TConnection& Db, const QString& Table, const QList<TColumnInfo>& Columns)
      : FDb(Db), FHandle(TPostgresBackEnd::Handle(Db)) {
    if (!FHandle) throw EDatabaseError(QStringLiteral("Нет соединения с базой данных."));
    QStringList Names;
    for (const TColumnInfo& C : Columns)
      Names.append(Db.BackEnd().QuoteName(C.Name));
    const QByteArray Sql = QStringLiteral("COPY %1 (%2) FROM STDIN")
                               .arg(Db.BackEnd().QuoteName(Table), Names.join(QStringLiteral(", ")))
                               .toUtf8();
    PGresult* R = PQexec(FHandle, Sql.constData());
    const bool Ready = PQresultStatus(R) == PGRES_COPY_IN;
    PQclear(R);
    if (!Ready) Fail();
    FOpen = true;
  }
  ~TPostgresWriter() override {
    // Left unfinished by a failure: the statement fails, and so does the
    // transaction it is in, which the caller rolls back.
    if (FOpen) {
      PQputCopyEnd(FHandle, "abandoned");
      while (PGresult* R = PQgetResult(FHandle))
        PQclear(R);
    }
  }

  void Write(const QVariantList& Row) override {
    for (int I = 0; I < Row.size(); ++I) {
      if (I > 0) FBuffer += '\t';
      Append(Row[I]);
    }
    FBuffer += '\n';
    if (FBuffer.size() >= 256 * 1024) Flush();
  }
  void Finish() override {
    Flush();
    FOpen = false;
    if (PQputCopyEnd(FHandle, nullptr) != 1) Fail();
    bool Ok = true;
    QString Detail;
    while (PGresult* R = PQgetResult(FHandle)) {
      if (PQresultStatus(R) != PGRES_COMMAND_OK) {
        Ok = false;
        Detail = QString::fromUtf8(PQresultErrorMessage(R)).trimmed();
      }
      PQclear(R);
    }
    if (!Ok) throw EDatabaseError(QStringLiteral("Строки не записаны в базу данных."), Detail);
  }

private:
  void Append(const QVariant& Value) {
    if (Value.isNull()) {
      FBuffer += "\\N";
      return;
    }
    switch (Value.metaType().id()) {
    case QMetaType::Bool:
      FBuffer += Value.toBool() ? 't' : 'f';
      return;
    case QMetaType::Double:
    case QMetaType::Float:
      FBuffer += QByteArray::number(Value.toDouble(), 'g', 17);
      return;
    case QMetaType::QByteArray:
      // bytea's hex form, its backslash escaped for COPY.
      FBuffer += "\\\\x";
      FBuffer += Value.toByteArray().toHex();
      return;
    default:
      AppendText(FBuffer, FDb.BackEnd().ToDriver(Value).toString().toUtf8());
    }
  }
  void Flush() {
    if (FBuffer.isEmpty()) return;
    if (PQputCopyData(FHandle, FBuffer.constData(), int(FBuffer.size())) != 1) Fail();
    FBuffer.clear();
  }
  [[noreturn]] void Fail() {
    throw EDatabaseError(QStringLiteral("Строки не записаны в базу данных."),
                         QString::fromUtf8(PQerrorMessage(FHandle)).trimmed());
  }

  TConnection& FDb;
  PGconn* FHandle;
  QByteArray FBuffer;
  bool FOpen = false;
};

} // namespace

QStringList TPostgresBackEnd::Tables(TConnection& Db) const {
  QStringList R;
  QSqlQuery Q = Db.Execute(
      QStringLiteral("SELECT relname FROM pg_class WHERE relkind IN ('r', 'p') "
                     "AND relnamespace = current_schema()::regnamespace ORDER BY relname"));
  while (Q.next())
    R.append(Q.value(0).toString());
  return R;
}

QMultiHash<QString, QString> TPostgresBackEnd::References(TConnection& Db) const {
  QMultiHash<QString, QString> R;
  QSqlQuery Q = Db.Execute(QStringLiteral(
      "SELECT c.relname, p.relname FROM pg_constraint k JOIN pg_class c ON c.oid = k.conrelid "
      "JOIN pg_class p ON p.oid = k.confrelid WHERE k.contype = 'f' "
      "AND c.relnamespace = current_schema()::regnamespace"));
  while (Q.next())
    R.insert(Q.value(0).toString(), Q.value(1).toString());
  return R;
}

QHash<QString, qint64> TPostgresBackEnd::LastKeys(TConnection& Db) const {
  QHash<QString, qint64> R;
  QSqlQuery Q = Db.Execute(QStringLiteral(
      "SELECT c.relname, pg_sequence_last_value(pg_get_serial_sequence(quote_ident(c.relname), "
      "a.attname)) FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
      "WHERE a.attidentity <> '' AND c.relnamespace = current_schema()::regnamespace"));
  while (Q.next())
    if (!Q.value(1).isNull()) R.insert(Q.value(0).toString(), Q.value(1).toLongLong());
  return R;
}

void TPostgresBackEnd::SetLastKey(TConnection& Db, const QString& Table, const QString& Key,
                                  qint64 Last) const {
  if (Last < 1) return;
  Db.Execute(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?)"),
             {QuoteName(Table), Key, Last});
}

void TPostgresBackEnd::WithoutTriggers(TConnection& Db, const std::function<void()>& Load) const {
  // The user's triggers only: the references' own are kept and checked, so
  // the rows go in parents first. The text indexes need no trigger here.
  const QStringList All = Tables(Db);
  for (const QString& T : All)
    Db.Execute(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QuoteName(T)));
  Load();
  for (const QString& T : All)
    Db.Execute(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QuoteName(T)));
}

std::unique_ptr<TRowWriter> TPostgresBackEnd::OpenWriter(TConnection& Db, const QString& Table,
                                                         const QList<TColumnInfo>& Columns) const {
  return std::make_unique<TPostgresWriter>(Db, Table, Columns);
}
