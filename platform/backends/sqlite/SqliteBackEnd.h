/*
 * Adapts the register's database work to SQLite: some methods check, open, copy and restore the
 * file, others return SQL in its dialect or interpret its errors. The class adds no fields;
 * lasting state lives in the connection passed in. AfterOpen must run on a connection before SQL
 * from Upper, Lower or SessionUser, which calls functions registered there.
 */
#pragma once

#include "BackEnd.h"

struct sqlite3;

/// The embedded engine: one SQLite file on the user's machine.
class TSqliteBackEnd : public TBackEnd {
public:
  TEngine Engine() const override { return engSQLite; }

  QSqlDatabase AddDatabase(const QString& Name, const QString& DataSource, const QString& Database,
                           int TimeoutSeconds) const override;
  // A path with no file passes, so a new database can be made there; an empty path, a 0-byte file
  // or an existing file without write access throws.
  void CheckBeforeOpen(const QString& DataSource) const override;
  void AfterOpen(TConnection& Db) const override;
  void ApplyStorageOptions(TConnection& Db) const override;
  // If the connection is already in a transaction, the copy reads within it and leaves it open;
  // otherwise a read transaction is begun for the copy and rolled back afterwards.
  void BackUp(TConnection& Db, const QString& File,
              const std::function<void(int, int)>& Progress) const override;
  QString IntegrityProblem(TConnection& Db) const override;
  void HoldAlone(TConnection& Db) const override;
  // Call HoldAlone first: a lock held by another program ends the copy with a busy code, which is
  // thrown as an error.
  void RestoreFrom(TConnection& Db, const QString& File) const override;

  QList<TColumnInfo> Columns(TConnection& Db, const QString& Table) const override;
  std::unique_ptr<QObject>
  WatchChanges(TConnection& Db,
               const std::function<void(const QString& Table)>& Changed) const override;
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
  TBoundSql TextMatch(TConnection& Db, const TTextIndex& Index, const QString& Alias,
                      const QString& Fragment, bool ByRow = false) const override;
  std::unique_ptr<TRowSource> OpenReader(TConnection& Db, const QString& Sql,
                                         const QVariantList& Binds,
                                         TReadMode Mode = rmWhole) const override;
  bool ReadBlob(TConnection& Db, const QString& Table, const QString& Column, const QString& Key,
                qint64 KeyValue, const TBlobSink& Sink) const override;
  void WriteBlob(TConnection& Db, const QString& Table, const QString& Column, const QString& Key,
                 qint64 KeyValue, qint64 Size, const TBlobSource& Source) const override;
  void DescribeColumn(const QSqlQuery& Query, int Column, TFieldType& Type,
                      int& Size) const override;
  // The low byte holds the primary code: extended code 517 gives 517 & 255 = 5, SQLITE_BUSY.
  bool IsConflict(const QSqlError& Error) const override;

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
  // "Name" VARCHAR(30) gains CHECK (length("Name") <= 30). Constraint and WidenTextColumns match
  // this spelling, so change them together.
  QString TableText(const QString& CreateTable) const override;
  // The schema version is read while the list is built, 41 becoming 42 in the last statement, so
  // run the list in order and before any other schema change.
  QStringList WidenTextColumns(TConnection& Db, const QString& Table,
                               const QList<QPair<QString, int>>& Columns,
                               int NewSize) const override;
  QStringList StoreInPieces(const QString& Table, const QString& Column, const QString& Rebuilt,
                            const QStringList& Columns) const override;
  // With Assign set, an action's Statements serves as the value expression of an UPDATE; otherwise
  // it is the trigger's body.
  QStringList TriggerText(const TTrigger& Trigger, bool Replace = false) const override;
  QStringList DropTriggerText(const TTrigger& Trigger) const override;
  QString JsonOfRow(const QString& Alias, const QStringList& Columns) const override;
  QString JsonOfRows(const QString& Alias, const QStringList& Columns,
                     const QString& From) const override;
  QString JsonObject(const QList<QPair<QString, QString>>& Members) const override;
  QString RowsFromJson(const QString& Table, const QStringList& Columns) const override;
  QString LockRows(const QString& Table, const QString& Key,
                   const QStringList& Values) const override;

  /// The engine's handle of an open connection; nullptr when there is none.
  static sqlite3* Handle(const TConnection& Db);

  QString ConstraintColumn(const QSqlError& Error) const override;

protected:
  // The length( test must precede the general CHECK test, or an overlong text would be reported as
  // cnCheck.
  TConstraint Constraint(const QSqlError& Error) const override;
  QVariant DriverValue(const QVariant& Value) const override;
};
