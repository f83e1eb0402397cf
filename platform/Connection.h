#pragma once

#include "BackEnd.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

/// The columns of one table.
struct TTableInfo {
  QString Name;
  QList<TColumnInfo> Columns;

  /// The column of that name, compared without regard to case; nullptr when absent.
  const TColumnInfo* Find(const QString& Column) const;
  /// The name of the first primary key column; empty when there is none.
  QString PrimaryKey() const;
};

/// The program's one connection to its database, through the back end of its
/// engine: an embedded SQLite file or a PostgreSQL server.
class TConnection : public QObject {
  Q_OBJECT
public:
  explicit TConnection(QObject* AOwner = nullptr);
  ~TConnection() override;

  void SetEngine(TEngine Engine);
  TEngine Engine() const { return FBackEnd->Engine(); }
  /// The SQLite file, or the PostgreSQL host with an optional ":port".
  void SetDataSource(const QString& DataSource);
  const QString& DataSource() const { return FDataSource; }
  /// The PostgreSQL database; "Vantorix" unless a test chooses another.
  void SetDatabaseName(const QString& Name);
  const QString& DatabaseName() const { return FDatabaseName; }
  void SetConnectionTimeout(int Seconds) { FTimeout = Seconds; }
  /// A login given by name and password instead of the user's own (the
  /// report server logs in as the person who asks). The password is handed
  /// to the driver on opening and not kept here.
  void SetLogin(const QString& User, const QString& Password);

  /// Opens the connection; throws EDatabaseError with the driver's text, or
  /// EDatabaseRefused when the back end finds the database unfit to work with.
  void Open();
  void Close();
  bool Connected() const;
  /// Before a statement: throws when there is no connection; a connection
  /// whose server link broke is opened again first (with the same login, to
  /// whichever of the data source's servers accepts writes), and one that
  /// cannot be throws EDatabaseLost and is tried again by the next call.
  void Ready();
  /// Options that change the database itself: applied once the schema has
  /// been found to be one this program may write.
  void ApplyStorageOptions();

  QSqlDatabase Database() const;
  const TBackEnd& BackEnd() const { return *FBackEnd; }

  /// How often work that lost to another user's transaction is tried in all.
  static constexpr int MaxAttempts = 4;

  /// Runs a statement with positional "?" placeholders; throws on failure.
  /// The query comes back positioned before its first row. Outside a
  /// transaction a statement that lost to another user's is run again.
  QSqlQuery Execute(const QString& Sql, const QVariantList& Binds = {});

  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  int TransactionLevel() const { return FTransLevel; }

  /// The columns of a table, read once and kept.
  const TTableInfo& TableInfo(const QString& Table);
  /// Drops what TableInfo remembers (after the schema changed).
  void ForgetTableInfo() { FTables.clear(); }

  /// The account the database knows the user by: the login on a server,
  /// the operating system's user on an embedded file.
  QString UserName();

  /// The connection of data sets that name none: the program's one connection.
  static TConnection* Default();
  static void SetDefault(TConnection* Connection);

  /// Throws the error as EDatabaseError with the user's message.
  [[noreturn]] void RaiseError(const QSqlError& Error) const;

private:
  void CheckConnected() const;
  void Reconnect();
  QSqlQuery ExecuteOnce(const QString& Sql, const QVariantList& Binds);
  void ExecPlain(const QString& Sql);

  std::unique_ptr<TBackEnd> FBackEnd;
  QString FDataSource;
  QString FDatabaseName = QStringLiteral("Vantorix");
  QString FName;
  int FTimeout = 5;
  QString FLoginUser;
  QString FLoginPassword;
  int FTransLevel = 0;
  bool FLost = false;
  QHash<QString, TTableInfo> FTables;
  QString FUserName;
};
