#include "Connection.h"

#include "Exceptions.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace {

QAtomicInt GConnectionCount;
TConnection* GDefault = nullptr;

void SqliteUpper(sqlite3_context* Context, int, sqlite3_value** Args) {
  const void* Text = sqlite3_value_text16(Args[0]);
  if (!Text) {
    sqlite3_result_null(Context);
    return;
  }
  const int Bytes = sqlite3_value_bytes16(Args[0]);
  const QString Upper = QString::fromUtf16(static_cast<const char16_t*>(Text), Bytes / 2).toUpper();
  sqlite3_result_text16(Context, Upper.utf16(), int(Upper.size() * 2), SQLITE_TRANSIENT);
}

} // namespace

const TColumnInfo* TTableInfo::Find(const QString& Column) const {
  for (const TColumnInfo& C : Columns)
    if (C.Name.compare(Column, Qt::CaseInsensitive) == 0) return &C;
  return nullptr;
}

QString TTableInfo::PrimaryKey() const {
  for (const TColumnInfo& C : Columns)
    if (C.PrimaryKey) return C.Name;
  return QString();
}

TConnection::TConnection(QObject* AOwner)
    : QObject(AOwner),
      FName(QStringLiteral("vx_connection_%1").arg(GConnectionCount.fetchAndAddRelaxed(1))) {}

TConnection* TConnection::Default() {
  return GDefault;
}

void TConnection::SetDefault(TConnection* Connection) {
  GDefault = Connection;
}

TConnection::~TConnection() {
  if (GDefault == this) GDefault = nullptr;
  Close();
  QSqlDatabase::removeDatabase(FName);
}

void TConnection::SetEngine(TEngine Engine) {
  if (Connected())
    throw EDatabaseError(QStringLiteral("Нельзя сменить сервер открытого соединения."));
  FDialect = TDialect(Engine);
}

void TConnection::SetDataSource(const QString& DataSource) {
  FDataSource = DataSource;
}

void TConnection::SetDatabaseName(const QString& Name) {
  FDatabaseName = Name;
}

bool TConnection::Connected() const {
  return QSqlDatabase::contains(FName) && QSqlDatabase::database(FName, false).isOpen();
}

QSqlDatabase TConnection::Database() const {
  return QSqlDatabase::database(FName, false);
}

void TConnection::Open() {
  if (Connected()) return;
  FTables.clear();
  FTransLevel = 0;
  if (QSqlDatabase::contains(FName)) QSqlDatabase::removeDatabase(FName);
  QSqlDatabase Db;
  if (FDialect.IsSQLite()) {
    Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
    Db.setDatabaseName(FDataSource);
    Db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(FTimeout * 1000));
  } else {
    Db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FName);
    QString Host = FDataSource.trimmed();
    int Port = -1;
    // "host:port", "[v6 address]:port" or a bare host.
    if (Host.startsWith(QLatin1Char('['))) {
      const int Close = Host.indexOf(QLatin1Char(']'));
      if (Close > 0) {
        const QString Rest = Host.mid(Close + 1);
        if (Rest.startsWith(QLatin1Char(':'))) Port = Rest.mid(1).toInt();
        Host = Host.mid(1, Close - 1);
      }
    } else if (Host.count(QLatin1Char(':')) == 1) {
      const int Colon = Host.indexOf(QLatin1Char(':'));
      bool Ok = false;
      const int P = Host.mid(Colon + 1).toInt(&Ok);
      if (Ok) {
        Port = P;
        Host = Host.left(Colon);
      }
    }
    Db.setHostName(Host);
    if (Port > 0) Db.setPort(Port);
    Db.setDatabaseName(FDatabaseName);
    Db.setConnectOptions(
        QStringLiteral("connect_timeout=%1;application_name=Vantorix").arg(FTimeout));
  }
  if (FDialect.IsSQLite() && FDataSource.isEmpty())
    throw EDatabaseError(QStringLiteral("Не указан файл базы данных."));
  if (!Db.open()) {
    const QSqlError E = Db.lastError();
    Db = QSqlDatabase();
    QSqlDatabase::removeDatabase(FName);
    QString Text = E.databaseText().trimmed();
    if (Text.isEmpty()) Text = E.text().trimmed();
    throw EDatabaseError(Text);
  }
  if (FDialect.IsSQLite()) {
    const QVariant H = Db.driver()->handle();
    if (H.isValid() && qstrcmp(H.typeName(), "sqlite3*") == 0) {
      sqlite3* Handle = *static_cast<sqlite3* const*>(H.constData());
      sqlite3_create_function(Handle, "VX_UPPER", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                              &SqliteUpper, nullptr, nullptr);
    }
    ExecPlain(QStringLiteral("PRAGMA journal_mode=WAL"));
    ExecPlain(QStringLiteral("PRAGMA foreign_keys=ON"));
    ExecPlain(QStringLiteral("PRAGMA synchronous=FULL"));
  }
}

void TConnection::Close() {
  if (!QSqlDatabase::contains(FName)) return;
  {
    QSqlDatabase Db = QSqlDatabase::database(FName, false);
    if (Db.isOpen()) Db.close();
  }
  FTransLevel = 0;
  FTables.clear();
}

void TConnection::CheckConnected() const {
  if (!Connected()) throw EDatabaseError(QStringLiteral("Нет соединения с базой данных."));
}

void TConnection::RaiseError(const QSqlError& Error) const {
  throw EDatabaseError(FDialect.ErrorMessage(Error));
}

void TConnection::ExecPlain(const QString& Sql) {
  QSqlQuery Q(Database());
  if (!Q.exec(Sql)) RaiseError(Q.lastError());
}

QSqlQuery TConnection::Execute(const QString& Sql, const QVariantList& Binds) {
  CheckConnected();
  QSqlQuery Q(Database());
  Q.setForwardOnly(true);
  if (Binds.isEmpty()) {
    if (!Q.exec(Sql)) RaiseError(Q.lastError());
    return Q;
  }
  if (!Q.prepare(Sql)) RaiseError(Q.lastError());
  for (const QVariant& V : Binds)
    Q.addBindValue(FDialect.ToDriver(V));
  if (!Q.exec()) RaiseError(Q.lastError());
  return Q;
}

QString TConnection::UserName() {
  if (!FUserName.isEmpty()) return FUserName;
  if (FDialect.IsPostgreSQL() && Connected()) {
    QSqlQuery Q = Execute(QStringLiteral("SELECT current_user"));
    if (Q.next()) FUserName = Q.value(0).toString();
  } else {
    FUserName = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    if (FUserName.isEmpty()) FUserName = QStringLiteral("user");
  }
  return FUserName;
}

void TConnection::BeginTrans() {
  CheckConnected();
  if (FTransLevel == 0)
    ExecPlain(FDialect.BeginTransaction());
  else
    ExecPlain(QStringLiteral("SAVEPOINT vx_%1").arg(FTransLevel));
  ++FTransLevel;
}

void TConnection::CommitTrans() {
  if (FTransLevel <= 0) throw EDatabaseError(QStringLiteral("Нет открытой транзакции."));
  if (FTransLevel == 1)
    ExecPlain(QStringLiteral("COMMIT"));
  else
    ExecPlain(QStringLiteral("RELEASE SAVEPOINT vx_%1").arg(FTransLevel - 1));
  --FTransLevel;
}

void TConnection::RollbackTrans() {
  if (FTransLevel <= 0) throw EDatabaseError(QStringLiteral("Нет открытой транзакции."));
  --FTransLevel;
  if (FTransLevel == 0) {
    ExecPlain(QStringLiteral("ROLLBACK"));
  } else {
    ExecPlain(QStringLiteral("ROLLBACK TO SAVEPOINT vx_%1").arg(FTransLevel));
    ExecPlain(QStringLiteral("RELEASE SAVEPOINT vx_%1").arg(FTransLevel));
  }
}

const TTableInfo& TConnection::TableInfo(const QString& Table) {
  const QString Key = Table.toLower();
  auto It = FTables.constFind(Key);
  if (It != FTables.constEnd()) return *It;
  CheckConnected();
  TTableInfo Info;
  Info.Name = Table;
  QSqlQuery Q;
  if (FDialect.IsSQLite()) {
    Q = Execute(QStringLiteral("PRAGMA table_xinfo(%1)").arg(FDialect.QuoteName(Table)));
    while (Q.next()) {
      TColumnInfo C;
      // Hidden 2 and 3 are generated columns (virtual, stored); 1 is a hidden column of a virtual
      // table.
      const int Hidden = Q.value(6).toInt();
      if (Hidden == 1) continue;
      C.Generated = Hidden == 2 || Hidden == 3;
      C.Name = Q.value(1).toString();
      C.DataType = TDialect::TypeFromDeclared(Q.value(2).toString(), C.Size);
      C.NotNull = Q.value(3).toInt() != 0;
      C.PrimaryKey = Q.value(5).toInt() != 0;
      // An INTEGER PRIMARY KEY is SQLite's row number, assigned when not given.
      C.Identity =
          C.PrimaryKey && Q.value(2).toString().compare(u"integer", Qt::CaseInsensitive) == 0;
      Info.Columns.append(C);
    }
  } else {
    Q = Execute(
        QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                       "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid "
                       "AND i.indisprimary AND a.attnum = ANY(i.indkey)), a.attidentity <> '', "
                       "a.attgenerated <> '' "
                       "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                       "WHERE c.oid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped "
                       "ORDER BY a.attnum"),
        {FDialect.QuoteName(Table)});
    while (Q.next()) {
      TColumnInfo C;
      C.Name = Q.value(0).toString();
      C.DataType = TDialect::TypeFromDeclared(Q.value(1).toString(), C.Size);
      C.NotNull = Q.value(2).toBool();
      C.PrimaryKey = Q.value(3).toBool();
      C.Identity = Q.value(4).toBool();
      C.Generated = Q.value(5).toBool();
      Info.Columns.append(C);
    }
  }
  if (Info.Columns.isEmpty())
    throw EDatabaseError(QStringLiteral("Таблица «%1» не найдена.").arg(Table));
  return *FTables.insert(Key, Info);
}
