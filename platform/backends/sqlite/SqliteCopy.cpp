// What copying a register into or out of the embedded engine needs: its
// tables and their references, the keys AUTOINCREMENT gave, triggers set
// aside while rows go in as they are, and rows written through one prepared
// statement on the engine's handle.
#include "Connection.h"
#include "Exceptions.h"
#include "SqliteBackEnd.h"

#include <QSqlQuery>
#include <sqlite3.h>

namespace {

// The FTS tables of the text indexes: each keeps shadow tables named after it.
QStringList VirtualTables(TConnection& Db) {
  QStringList R;
  QSqlQuery Q = Db.Execute(QStringLiteral(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE%'"));
  while (Q.next())
    R.append(Q.value(0).toString());
  return R;
}

bool OfVirtual(const QString& Name, const QStringList& Virtual) {
  for (const QString& V : Virtual)
    if (Name == V || Name.startsWith(V + QLatin1Char('_'))) return true;
  return false;
}

class TSqliteWriter : public TRowWriter {
public:
  TSqliteWriter(TConnection& Db, const QString& Table, const QList<TColumnInfo>& Columns)
      : FDb(Db), FHandle(TSqliteBackEnd::Handle(Db)) {
    if (!FHandle) throw EDatabaseError(QStringLiteral("Нет соединения с базой данных."));
    QStringList Names, Marks;
    for (const TColumnInfo& C : Columns) {
      Names.append(Db.BackEnd().QuoteName(C.Name));
      Marks.append(QStringLiteral("?"));
    }
    const QByteArray Sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(Db.BackEnd().QuoteName(Table), Names.join(QStringLiteral(", ")),
                                    Marks.join(QStringLiteral(", ")))
                               .toUtf8();
    if (sqlite3_prepare_v2(FHandle, Sql.constData(), -1, &FStatement, nullptr) != SQLITE_OK) Fail();
  }
  ~TSqliteWriter() override { sqlite3_finalize(FStatement); }

  void Write(const QVariantList& Row) override {
    for (int I = 0; I < Row.size(); ++I)
      Bind(I + 1, Row[I]);
    if (sqlite3_step(FStatement) != SQLITE_DONE) Fail();
    sqlite3_reset(FStatement);
  }
  void Finish() override {}

private:
  void Bind(int Column, const QVariant& Value) {
    if (Value.isNull()) {
      sqlite3_bind_null(FStatement, Column);
      return;
    }
    const QVariant V = FDb.BackEnd().ToDriver(Value);
    switch (V.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      sqlite3_bind_int64(FStatement, Column, V.toLongLong());
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      sqlite3_bind_double(FStatement, Column, V.toDouble());
      break;
    case QMetaType::QByteArray: {
      const QByteArray B = V.toByteArray();
      sqlite3_bind_blob64(FStatement, Column, B.constData(), sqlite3_uint64(B.size()),
                          SQLITE_TRANSIENT);
      break;
    }
    default: {
      const QByteArray T = V.toString().toUtf8();
      sqlite3_bind_text64(FStatement, Column, T.constData(), sqlite3_uint64(T.size()),
                          SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
  }
  [[noreturn]] void Fail() {
    throw EDatabaseError(QStringLiteral("Строки не записаны в базу данных."),
                         QString::fromUtf8(sqlite3_errmsg(FHandle)));
  }

  TConnection& FDb;
  sqlite3* FHandle;
  sqlite3_stmt* FStatement = nullptr;
};

} // namespace

QStringList TSqliteBackEnd::Tables(TConnection& Db) const {
  const QStringList Virtual = VirtualTables(Db);
  QStringList R;
  QSqlQuery Q = Db.Execute(QStringLiteral(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
      "ORDER BY name"));
  while (Q.next())
    if (!OfVirtual(Q.value(0).toString(), Virtual)) R.append(Q.value(0).toString());
  return R;
}

QMultiHash<QString, QString> TSqliteBackEnd::References(TConnection& Db) const {
  QMultiHash<QString, QString> R;
  for (const QString& Table : Tables(Db)) {
    QSqlQuery Q = Db.Execute(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(QuoteName(Table)));
    while (Q.next())
      R.insert(Table, Q.value(2).toString());
  }
  return R;
}

QHash<QString, qint64> TSqliteBackEnd::LastKeys(TConnection& Db) const {
  QHash<QString, qint64> R;
  if (!TableExists(Db, QStringLiteral("sqlite_sequence"))) return R;
  QSqlQuery Q = Db.Execute(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
  while (Q.next())
    R.insert(Q.value(0).toString(), Q.value(1).toLongLong());
  return R;
}

void TSqliteBackEnd::SetLastKey(TConnection& Db, const QString& Table, const QString& /*Key*/,
                                qint64 Last) const {
  // Only AUTOINCREMENT tables have a row there; others give max + 1.
  if (!TableExists(Db, QStringLiteral("sqlite_sequence"))) return;
  QSqlQuery Q = Db.Execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"),
                           {Last, Table});
  if (Q.numRowsAffected() > 0) return;
  const bool Auto = Db.Execute(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                              "AND name = ? AND sql LIKE '%AUTOINCREMENT%'"),
                               {Table})
                        .next();
  if (Auto)
    Db.Execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
               {Table, Last});
}

void TSqliteBackEnd::WithoutTriggers(TConnection& Db, const std::function<void()>& Load) const {
  // SQLite cannot switch a trigger off: they are dropped and made again,
  // in the same transaction. The text indexes' triggers stay and fill them.
  // Triggers of one event fire in the reverse order of their making (one
  // keeps a column that another's index reads), so afterwards all of them
  // are made again in the order they were made first.
  const QStringList Virtual = VirtualTables(Db);
  struct TSet {
    QString Name, Sql;
    bool Stays;
  };
  QList<TSet> Set;
  QSqlQuery Q = Db.Execute(
      QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY rowid"));
  while (Q.next())
    Set.append(
        {Q.value(0).toString(), Q.value(1).toString(), OfVirtual(Q.value(0).toString(), Virtual)});
  Q.finish();
  for (const TSet& T : Set)
    if (!T.Stays) Db.Execute(QStringLiteral("DROP TRIGGER %1").arg(QuoteName(T.Name)));
  // References are checked when the transaction ends, whatever the order of
  // the rows.
  Db.Execute(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
  Load();
  for (const TSet& T : Set)
    if (T.Stays) Db.Execute(QStringLiteral("DROP TRIGGER %1").arg(QuoteName(T.Name)));
  for (const TSet& T : Set)
    Db.Execute(T.Sql);
}

std::unique_ptr<TRowWriter> TSqliteBackEnd::OpenWriter(TConnection& Db, const QString& Table,
                                                       const QList<TColumnInfo>& Columns) const {
  return std::make_unique<TSqliteWriter>(Db, Table, Columns);
}
