/*
 * Implements the TBackEnd interface for PostgreSQL. Some overrides only build SQL text or classify
 * an error, while others take an open TConnection and work on its session. The blob methods go
 * past Qt's SQL classes: they get the libpq connection from Handle and run their statements on it,
 * so they take part in a transaction the caller already has open. The overrides are const, so the
 * trigram sets remembered between calls are kept in mutable members.
 */
#pragma once

#include "BackEnd.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSet>

// libpq's PGconn is a typedef of this struct, so the forward declaration lets Handle return the
// connection without pulling libpq-fe.h into every user of this header.
struct pg_conn;

/// A shared PostgreSQL server; the login is the user's own (libpq's
/// defaults), no password is stored.
class TPostgresBackEnd : public TBackEnd {
public:
  TEngine Engine() const override { return engPostgreSQL; }

  QSqlDatabase AddDatabase(const QString& Name, const QString& DataSource, const QString& Database,
                           int TimeoutSeconds) const override;
  void AfterOpen(TConnection& Db) const override;
  QString ServerTitle() const override { return QStringLiteral("PostgreSQL"); }
  void AfterBulkLoad(TConnection& Db) const override;
  void RefreshStatistics(TConnection& Db, const QStringList& Tables) const override;
  QStringList StatisticsForEveryone(const QStringList& Tables) const override;
  bool DatabaseExists(const QString& DataSource, const QString& Name) const override;
  // PostgreSQL refuses CREATE DATABASE inside a transaction block and needs a session on some
  // other, existing database, which a data source without an open TConnection leaves room for.
  void CreateDatabase(const QString& DataSource, const QString& Name) const override;
  QString UserName(TConnection& Db) const override;

  QList<TColumnInfo> Columns(TConnection& Db, const QString& Table) const override;
  std::unique_ptr<QObject>
  WatchChanges(TConnection& Db,
               const std::function<void(const QString& Table)>& Changed) const override;
  QStringList ChangeNoticeText(const QStringList& Tables) const override;
  QStringList Tables(TConnection& Db) const override;
  QMultiHash<QString, QString> References(TConnection& Db) const override;
  QHash<QString, qint64> LastKeys(TConnection& Db) const override;
  void SetLastKey(TConnection& Db, const QString& Table, const QString& Key,
                  qint64 Last) const override;
  void WithoutTriggers(TConnection& Db, const std::function<void()>& Load) const override;
  std::unique_ptr<TRowWriter> OpenWriter(TConnection& Db, const QString& Table,
                                         const QList<TColumnInfo>& Columns) const override;
  bool TableExists(TConnection& Db, const QString& Table) const override;

  QString RaiseText(const QString& Message) const override;
  QStringList TextIndexText(const TTextIndex& Index) const override;
  QString Holds(const QString& Expression) const override;
  // A default argument comes from the static type of the call, so the defaults here and on the
  // other overrides have to agree with those of TBackEnd.
  TBoundSql TextMatch(TConnection& Db, const TTextIndex& Index, const QString& Alias,
                      const QString& Fragment, bool ByRow = false) const override;
  std::unique_ptr<TRowSource> OpenReader(TConnection& Db, const QString& Sql,
                                         const QVariantList& Binds,
                                         TReadMode Mode = rmWhole) const override;
  std::vector<std::unique_ptr<TRowSource>>
  OpenReaders(TConnection& Db, const std::vector<TBoundSql>& Queries) const override;
  // Returns false when no row has the key. A NULL or empty value returns true without a call to
  // Sink, so the caller cannot tell the two apart. substr counts from 1: with pieces of 4, a value
  // of 10 bytes is read from positions 1, 5 and 9 and reaches Sink as 4, 4 and 2 bytes. Sink may
  // already hold earlier pieces when a later one throws. The repeatable-read snapshot is begun
  // only on an idle session; inside a caller's transaction the caller's isolation level applies.
  bool ReadBlob(TConnection& Db, const QString& Table, const QString& Column, const QString& Key,
                qint64 KeyValue, const TBlobSink& Sink) const override;
  // Source must deliver exactly Size bytes: it is asked for at most the remainder, so 10 bytes in
  // pieces of 4 are requested as 4, 4 and 2, and a return of zero or less ends the loop and throws
  // if bytes are still due. Updating any number of rows other than one also throws. The temporary
  // large object is unlinked before the commit; after an exception a rollback removes it, done
  // here for an own transaction and left to the caller for theirs.
  void WriteBlob(TConnection& Db, const QString& Table, const QString& Column, const QString& Key,
                 qint64 KeyValue, qint64 Size, const TBlobSource& Source) const override;
  void DescribeColumn(const QSqlQuery& Query, int Column, TFieldType& Type,
                      int& Size) const override;
  bool IsConflict(const QSqlError& Error) const override;
  bool IsDenied(const QSqlError& Error) const override;
  bool LoginRefused(const QString& Message) const override;
  bool IsTimedOut(const QSqlError& Error) const override;
  QStringList FoldedTextColumnText(const TTextIndex& Index) const override;

  QString NullSafeEquals(const QString& Column, const QString& Value,
                         TFieldType Type) const override;
  QString Differs(const QString& Left, const QString& Right) const override;
  QString Upper(const QString& Expression) const override;
  QString Lower(const QString& Expression) const override;
  QString BinaryOrder(const QString& Expression) const override;
  QString InKeys(const QString& Column, const QString& Select) const override;
  QString DayText(const QString& Expression) const override;
  QString Now() const override;
  QString SessionUser() const override;
  QString BeginTransaction() const override;

  QString IdentityKey(TFieldType Type) const override;
  QString TypeName(TFieldType Type, int Size = 0) const override;
  QString BooleanLiteral(bool Value) const override;
  QStringList WidenTextColumns(TConnection& Db, const QString& Table,
                               const QList<QPair<QString, int>>& Columns,
                               int NewSize) const override;
  QStringList StoreInPieces(const QString& Table, const QString& Column, const QString& Rebuilt,
                            const QStringList& Columns) const override;
  QStringList TriggerText(const TTrigger& Trigger, bool Replace = false) const override;
  QStringList DropTriggerText(const TTrigger& Trigger) const override;
  QString JsonOfRow(const QString& Alias, const QStringList& Columns) const override;
  QString JsonOfRows(const QString& Alias, const QStringList& Columns,
                     const QString& From) const override;
  QString JsonObject(const QList<QPair<QString, QString>>& Members) const override;
  QString RowsFromJson(const QString& Table, const QStringList& Columns) const override;
  QStringList OwnerWritesOnly(const QString& Table) const override;
  QString LockRows(const QString& Table, const QString& Key,
                   const QStringList& Values) const override;

  /// The engine's handle of an open connection; nullptr when there is none.
  static pg_conn* Handle(const TConnection& Db);
  bool ConnectionLost(const TConnection& Db, bool Probe = false) const override;

  QString ConstraintColumn(const QSqlError& Error) const override;

protected:
  TConstraint Constraint(const QSqlError& Error) const override;
  QVariant DriverValue(const QVariant& Value) const override;

private:
  /// The trigrams that many rows of the table's folded text hold (PostgresProbe).
  QSet<QString> CommonGrams(TConnection& Db, const QString& Table) const;

  // The key is the table name alone, so connections served by the same back end object share one
  // set per table.
  mutable QHash<QString, QSet<QString>> FCommonGrams; // by table
  // A deadline of 0 has already expired, so a new object starts with nothing valid remembered. The
  // one deadline covers the whole hash, not each table separately.
  mutable QDeadlineTimer FCommonGramsExpire{0};
};
