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
  if (FDialect.IsSQLite()) CheckDatabaseFile();
  if (!Db.open()) {
    const QSqlError E = Db.lastError();
    Db = QSqlDatabase();
    QSqlDatabase::removeDatabase(FName);
    QString Text = E.databaseText().trimmed();
    if (Text.isEmpty()) Text = E.text().trimmed();
    throw EDatabaseError(Text);
  }
  if (FDialect.IsPostgreSQL()) CheckCaseFolding();
  if (FDialect.IsSQLite()) {
    const QVariant H = Db.driver()->handle();
    if (H.isValid() && qstrcmp(H.typeName(), "sqlite3*") == 0) {
      sqlite3* Handle = *static_cast<sqlite3* const*>(H.constData());
      sqlite3_create_function(Handle, "VX_UPPER", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                              &SqliteUpper, nullptr, nullptr);
      if (sqlite3_db_readonly(Handle, "main") == 1)
        Refuse(QStringLiteral("Файл базы данных «%1» доступен только для чтения: программа не "
                              "сможет ничего записать. Дайте право на запись в него (и в его "
                              "папку) и запустите программу снова; файл не изменён."));
    }
    CheckIntegrity();
    ExecPlain(QStringLiteral("PRAGMA foreign_keys=ON"));
    ExecPlain(QStringLiteral("PRAGMA synchronous=FULL"));
  }
}

void TConnection::CheckDatabaseFile() {
  if (FDataSource.isEmpty()) throw EDatabaseError(QStringLiteral("Не указан файл базы данных."));
  // A new register is made only where no file exists: an empty file most
  // likely is a lost database, which must not turn into a new empty one.
  const QFileInfo File(FDataSource);
  if (File.exists() && File.isFile() && File.size() == 0)
    throw EDatabaseRefused(
        QStringLiteral("Файл базы данных «%1» пуст (0 байт): это не база данных Vantorix. Если "
                       "база потеряна, восстановите её из резервной копии; новая база создаётся "
                       "только там, где файла ещё нет. Файл не изменён.")
            .arg(FDataSource));
  const QFileInfo Folder(File.absolutePath());
  if (File.exists() && (!File.isWritable() || !Folder.isWritable()))
    throw EDatabaseRefused(
        QStringLiteral("Файл базы данных «%1» или его папка доступны только для чтения: программа "
                       "не сможет ничего записать. Дайте право на запись и запустите программу "
                       "снова; файл не изменён.")
            .arg(FDataSource));
}

void TConnection::CheckIntegrity() {
  // Damage found now is reported once, clearly, instead of as raw engine
  // errors on whichever records happen to lie on the damaged pages.
  QStringList Problems;
  QSqlQuery Q(Database());
  if (!Q.exec(QStringLiteral("PRAGMA quick_check(5)"))) {
    Problems.append(Q.lastError().databaseText());
  } else {
    while (Q.next())
      if (Q.value(0).toString() != u"ok") Problems.append(Q.value(0).toString());
  }
  if (Problems.isEmpty()) return;
  Refuse(QStringLiteral("Файл базы данных «%1» повреждён или не является базой данных. "
                        "Восстановите базу из резервной копии; файл оставлен как есть.\n") +
         Problems.join(QLatin1Char('\n')));
}

void TConnection::Refuse(const QString& Message) {
  const QString Text = QString(Message).replace(QStringLiteral("%1"), FDataSource);
  Close();
  throw EDatabaseRefused(Text);
}

void TConnection::ApplyStorageOptions() {
  CheckConnected();
  // Write-ahead logging lets readers go on while one user writes; it changes
  // the file, so it is switched on only once the schema check accepted it.
  if (FDialect.IsSQLite()) ExecPlain(QStringLiteral("PRAGMA journal_mode=WAL"));
}

void TConnection::CheckCaseFolding() {
  // The find procedures compare upper-cased texts; a database whose
  // character type does not know Cyrillic would silently find nothing.
  QSqlQuery Q = Execute(QStringLiteral(
      "SELECT upper('ёлка') = 'ЁЛКА', pg_encoding_to_char(encoding), datctype "
      "FROM pg_database WHERE datname = current_database()"));
  if (!Q.next() || Q.value(0).toBool()) return;
  const QString Encoding = Q.value(1).toString(), CType = Q.value(2).toString();
  Close();
  throw EDatabaseRefused(
      QStringLiteral("База данных «%1» создана с кодировкой %2 и локалью «%3», в которых сервер не "
                     "различает строчные и заглавные русские буквы: поиск ничего бы не находил. "
                     "Создайте базу заново в кодировке UTF8 с локалью UTF-8 (например, "
                     "vxdb --engine postgres --data-source %4 --database %1).")
          .arg(FDatabaseName, Encoding, CType, FDataSource));
}

void TConnection::CreatePostgresDatabase(const QString& DataSource, const QString& Name) {
  TConnection Server;
  Server.SetEngine(engPostgreSQL);
  Server.SetDataSource(DataSource);
  Server.SetDatabaseName(QStringLiteral("postgres"));
  Server.Open();
  // Folding of Cyrillic must not depend on how the server was set up: the
  // database gets UTF-8 and a UTF-8 character type of its own.
  Server.Execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'")
                     .arg(Server.Dialect().QuoteName(Name)));
}

bool TConnection::PostgresDatabaseExists(const QString& DataSource, const QString& Name) {
  TConnection Server;
  Server.SetEngine(engPostgreSQL);
  Server.SetDataSource(DataSource);
  Server.SetDatabaseName(QStringLiteral("postgres"));
  Server.Open();
  return Server.Execute(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {Name})
      .next();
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
  if (FDialect.IsConflict(Error)) throw EDatabaseConflict(FDialect.ErrorMessage(Error));
  throw EDatabaseError(FDialect.ErrorMessage(Error));
}

void TConnection::ExecPlain(const QString& Sql) {
  QSqlQuery Q(Database());
  if (!Q.exec(Sql)) RaiseError(Q.lastError());
}

QSqlQuery TConnection::Execute(const QString& Sql, const QVariantList& Binds) {
  // A statement of its own (outside a transaction) that lost to another
  // user's transaction was undone whole and is simply run again.
  for (int Attempt = 1;; ++Attempt) {
    try {
      return ExecuteOnce(Sql, Binds);
    } catch (const EDatabaseConflict&) {
      if (FTransLevel > 0 || Attempt == MaxAttempts) throw;
    }
  }
}

QSqlQuery TConnection::ExecuteOnce(const QString& Sql, const QVariantList& Binds) {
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
