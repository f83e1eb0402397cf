#include "Connection.h"

#include "Exceptions.h"

#include <QAtomicInt>
#include <QSqlError>
#include <malloc.h>

namespace {

QAtomicInt GConnectionCount;
TConnection* GDefault = nullptr;

// A list of a register holds hundreds of thousands of values, freed and made
// again at each re-read. By default the allocator hands freed memory at the
// top of the heap back to the system at once, and every page of the next
// read is faulted in again, which costs more than reading the rows; lists of
// up to a few tens of megabytes are likewise mapped and unmapped whole. The
// heap keeps up to this much for the next read instead.
const int KeptHeap = 256 * 1024 * 1024;
const int MappedFrom = 32 * 1024 * 1024; // the allocator's largest threshold

void KeepHeapForRereads() {
  static const bool Done = [] {
    mallopt(M_MMAP_THRESHOLD, MappedFrom);
    mallopt(M_TRIM_THRESHOLD, KeptHeap);
    return true;
  }();
  (void)Done;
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
    : QObject(AOwner), FBackEnd(TBackEnd::Create(engSQLite)),
      FName(QStringLiteral("vx_connection_%1").arg(GConnectionCount.fetchAndAddRelaxed(1))) {
  KeepHeapForRereads();
}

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
  FBackEnd = TBackEnd::Create(Engine);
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
  FBackEnd->CheckBeforeOpen(FDataSource);
  QSqlDatabase Db = FBackEnd->AddDatabase(FName, FDataSource, FDatabaseName, FTimeout);
  if (!FLoginUser.isEmpty()) {
    Db.setUserName(FLoginUser);
    Db.setPassword(FLoginPassword);
    FLoginPassword.clear();
  }
  if (!Db.open()) {
    const QSqlError E = Db.lastError();
    Db = QSqlDatabase();
    QSqlDatabase::removeDatabase(FName);
    QString Text = E.databaseText().trimmed();
    if (Text.isEmpty()) Text = E.text().trimmed();
    if (!FLoginUser.isEmpty() && FBackEnd->LoginRefused(Text)) throw EDatabaseLogin(Text);
    throw EDatabaseError(Text);
  }
  try {
    FBackEnd->AfterOpen(*this);
  } catch (...) {
    // A database the back end refuses is left as it was found.
    Close();
    throw;
  }
}

void TConnection::SetLogin(const QString& User, const QString& Password) {
  FLoginUser = User;
  FLoginPassword = Password;
  FUserName.clear();
}

void TConnection::ApplyStorageOptions() {
  Ready();
  FBackEnd->ApplyStorageOptions(*this);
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

void TConnection::Ready() {
  // The driver counts a connection whose link broke as closed: only then is
  // the back end asked, so a statement on a sound connection pays nothing.
  if (FLost || (!Connected() && FBackEnd->ConnectionLost(*this))) Reconnect();
  CheckConnected();
}

// The same Qt connection opened again keeps its login and options; the
// broken one's transaction is gone with it. The tables' columns are kept:
// the server that took over holds the same database, and data sets hold
// what TableInfo gave them.
void TConnection::Reconnect() {
  QSqlDatabase Db = Database();
  Db.close();
  FTransLevel = 0;
  FLost = true;
  if (!Db.open())
    throw EDatabaseLost(QStringLiteral("Сервер базы данных недоступен: действие не выполнено. "
                                       "Повторите его позже."),
                        Db.lastError().text());
  FLost = false;
  FBackEnd->AfterOpen(*this);
}

void TConnection::RaiseError(const QSqlError& Error) const {
  // The engine's own words go to the log (Detail), never to the user.
  QString Native = Error.databaseText().trimmed();
  if (Native.isEmpty()) Native = Error.text().trimmed();
  if (FBackEnd->ConnectionLost(*this, true)) throw EDatabaseLost(EDatabaseLost::Text(), Native);
  QString Column;
  const QString Message = FBackEnd->ErrorMessage(Error, &Column);
  if (FBackEnd->IsConflict(Error)) throw EDatabaseConflict(Message, Native);
  if (FBackEnd->IsDenied(Error)) throw EDatabaseDenied(Message, Native);
  if (FBackEnd->IsTimedOut(Error)) throw EDatabaseBusy(Message, Native);
  throw EDatabaseError(Message, Native, Column);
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
  Ready();
  QSqlQuery Q(Database());
  Q.setForwardOnly(true);
  if (Binds.isEmpty()) {
    if (!Q.exec(Sql)) RaiseError(Q.lastError());
    return Q;
  }
  if (!Q.prepare(Sql)) RaiseError(Q.lastError());
  for (const QVariant& V : Binds)
    Q.addBindValue(FBackEnd->ToDriver(V));
  if (!Q.exec()) RaiseError(Q.lastError());
  return Q;
}

QString TConnection::UserName() {
  if (FUserName.isEmpty())
    FUserName = Connected() ? FBackEnd->UserName(*this) : FBackEnd->TBackEnd::UserName(*this);
  return FUserName;
}

void TConnection::BeginTrans() {
  Ready();
  if (FTransLevel == 0)
    ExecPlain(FBackEnd->BeginTransaction());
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
  Ready();
  TTableInfo Info;
  Info.Name = Table;
  Info.Columns = FBackEnd->Columns(*this, Table);
  if (Info.Columns.isEmpty())
    throw EDatabaseError(QStringLiteral("Таблица «%1» не найдена.").arg(Table));
  return *FTables.insert(Key, Info);
}
