#pragma once

#include "FieldType.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QSqlQuery;
class TConnection;

enum TEngine { engSQLite, engPostgreSQL };

/// How a reader receives a query's rows: all of them before the first is
/// read, or streamed while the engine still produces them.
enum TReadMode { rmWhole, rmStream };

/// One column of a table as the database declares it.
struct TColumnInfo {
  QString Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  bool NotNull = false;
  bool PrimaryKey = false;
  bool Identity = false;  // the database assigns its values
  bool Generated = false; // computed by the database, never written
  bool HasDefault = false; // the database fills it when a new row leaves it out
};

/// How the engine holds a value of a row being read.
enum TStorage { stNull, stInteger, stReal, stText, stBlob, stOther /* see Value() */ };

/// The rows of one query as the engine hands them over, read one by one.
class TRowSource {
public:
  virtual ~TRowSource() = default;
  virtual bool Next() = 0;
  virtual bool IsNull(int Column) const = 0;
  virtual int Int(int Column) const = 0;
  virtual qint64 Int64(int Column) const = 0;
  virtual double Double(int Column) const = 0;
  virtual QString Text(int Column) const = 0;
  virtual QByteArray Blob(int Column) const = 0;
  virtual int ColumnCount() const = 0;
  virtual QString ColumnName(int Column) const = 0;
  /// The column's type as declared in its table ("VARCHAR(30)"); empty for an expression.
  virtual QString DeclaredType(int Column) const = 0;
  virtual TStorage Storage(int Column) const = 0;
  /// The value of the current row as a variant, of the type its storage says.
  virtual QVariant Value(int Column) const;
};

/// A row trigger, spelled by each engine in its own way: what happens when a
/// row of `Table` is inserted, deleted or updated. Statements refer to the row
/// as NEW and OLD. A trigger that keeps a column of the row itself
/// (`Assign`) gives, in each action, the expression of the column's value;
/// `Key` then names the row's key.
struct TTrigger {
  enum TEvent { Insert, Delete, Update };
  /// A part of a text an action builds: Text (an expression) where When holds.
  struct TPiece {
    QString When;
    QString Text;
  };
  struct TAction {
    TEvent Event;
    QStringList Columns; // Update: the columns whose change fires it
    QString When;        // a condition on NEW and OLD, or empty
    QString Statements;  // each ended by ";"
    /// The pieces of the text the statements name as {PIECES}: those whose
    /// condition holds, joined in order. An engine with a procedural
    /// language works out only those; the others name each in one expression.
    QList<TPiece> Pieces = {};
  };
  QString Name;
  QString Table;
  QList<TAction> Actions;
  QString Assign = {};
  QString Key = {};
  /// Whether the actions run with the rights of the schema's owner rather
  /// than the user's: they write where the user may not (the history).
  bool Definer = false;
  /// Whether the actions run before the row is written or removed, while
  /// the rows a delete takes along with it (cascades) are still there.
  bool Before = false;
};

/// A text index over a table's rows: a fragment of three or more characters
/// is found through it without reading every row. Letter case is ignored
/// (Cyrillic too), and "ё" is taken for "е".
struct TTextIndex {
  QString Name;        // the index's name
  QString Table;       // the table it indexes
  QString Key;         // the table's integer key
  QStringList Columns; // the texts of a row, joined by blanks

  /// The SQL text of the row `Row` (NEW, an alias): its columns, a Null as
  /// an empty text, joined by blanks.
  QString Text(const QString& Row) const;
};

/// A query or a condition ("?" placeholders) with the values of its "?".
struct TBoundSql {
  QString Sql;
  QVariantList Binds;
};

/// Many rows written into one table at once, as fast as the engine takes them.
class TRowWriter {
public:
  virtual ~TRowWriter() = default;
  /// One row: a value per column, in its column's storage type.
  virtual void Write(const QVariantList& Row) = 0;
  /// Ends the writing: the rows are in the table once it returns.
  virtual void Finish() = 0;
};

/// Everything that differs between database engines lives in one back end
/// per engine: opening and its options, table metadata, binding values,
/// reading rows straight from the engine, the type table, error translation
/// and the spelling of SQL. Nothing else asks which engine it runs on.
class TBackEnd {
public:
  virtual ~TBackEnd() = default;
  static std::unique_ptr<TBackEnd> Create(TEngine Engine);
  /// The engine a setting or an option names: "sqlite", "postgres" or
  /// "postgresql" (any case); false for anything else. Every program reads
  /// engine names through this one.
  static bool ParseEngine(const QString& Text, TEngine& Engine);
  virtual TEngine Engine() const = 0;

  // Opening.
  /// The name of the database server the data source must name, or empty
  /// when the engine works on a file of the program's own by default.
  virtual QString ServerTitle() const { return QString(); }
  /// Whether the data source names a file of the program's own rather than
  /// a server: a relative one is taken from the settings' folder, a missing
  /// one is the user's embedded register, and the cards' key may lie beside it.
  bool FileDataSource() const { return ServerTitle().isEmpty(); }
  /// The Qt SQL connection `Name` for the data source, with its options set.
  virtual QSqlDatabase AddDatabase(const QString& Name, const QString& DataSource,
                                   const QString& Database, int TimeoutSeconds) const = 0;
  /// Checks made before the engine touches the data source (EDatabaseRefused).
  virtual void CheckBeforeOpen(const QString& DataSource) const;
  /// Whether the open connection's link to its server is broken, as the
  /// last statement noticed; with Probe (after a failure) the link is read
  /// first, which shows a break the failure did not yet mark.
  virtual bool ConnectionLost(const TConnection& /*Db*/, bool /*Probe*/ = false) const {
    return false;
  }
  /// After a failed opening, from the failure's own message: whether the
  /// server was reached and refused the login (no second attempt is made
  /// to find out, which would cost another login and leave its own trace).
  virtual bool LoginRefused(const QString& /*Message*/) const { return false; }
  /// Set-up and checks of a connection just opened; a refusal throws
  /// EDatabaseRefused, and the connection is closed by the caller.
  virtual void AfterOpen(TConnection& Db) const = 0;
  /// Options that change the database itself: applied only once the schema
  /// has been found to be one this program may write.
  virtual void ApplyStorageOptions(TConnection& Db) const;
  /// After many rows were added at once, outside a transaction: brings the
  /// statistics by which the engine plans its queries up to date.
  virtual void AfterBulkLoad(TConnection& Db) const;
  /// While many rows are being added in one transaction: brings the
  /// statistics of the tables up to date with the rows added so far, so
  /// that the statements planned on the tables' first size (in triggers
  /// too) are planned anew on what they hold now.
  virtual void RefreshStatistics(TConnection& Db, const QStringList& Tables) const;
  /// The statements that let every user refresh the statistics of these
  /// tables (RefreshStatistics), where the engine lets only their owner do
  /// it; none where it needs none.
  virtual QStringList StatisticsForEveryone(const QStringList& Tables) const;
  /// Whether the database exists on the server; engines that create it on
  /// opening say yes.
  virtual bool DatabaseExists(const QString& DataSource, const QString& Name) const;
  /// Creates the database so that the register works in it.
  virtual void CreateDatabase(const QString& DataSource, const QString& Name) const;
  /// The account the database knows the user by.
  virtual QString UserName(TConnection& Db) const;

  // Others' changes.
  /// Statements by which the database announces the committed changes of
  /// the tables, one notice per table and transaction; none where the
  /// engine has no notices.
  virtual QStringList ChangeNoticeText(const QStringList& /*Tables*/) const { return {}; }
  /// Watches what other connections commit: Changed is told the table, or
  /// "" when the engine cannot tell which. The watch lasts while the
  /// returned object does; it runs on the connection's thread's event loop.
  virtual std::unique_ptr<QObject>
  WatchChanges(TConnection& Db, const std::function<void(const QString& Table)>& Changed) const = 0;

  // Copying a register from one engine to another.
  /// The database's own tables: not those the engine keeps for itself or
  /// for a text index.
  virtual QStringList Tables(TConnection& Db) const = 0;
  /// The tables each table refers to by its foreign keys.
  virtual QMultiHash<QString, QString> References(TConnection& Db) const = 0;
  /// The last key the database gave in each table whose keys it gives; a
  /// table that never gave one is missing.
  virtual QHash<QString, qint64> LastKeys(TConnection& Db) const = 0;
  /// Makes the keys the table is given from now on follow Last.
  virtual void SetLastKey(TConnection& Db, const QString& Table, const QString& Key,
                          qint64 Last) const = 0;
  /// Runs Load with the database's triggers off, so that rows go in as they
  /// are, all but those that keep the text indexes; in the caller's transaction.
  virtual void WithoutTriggers(TConnection& Db, const std::function<void()>& Load) const = 0;
  /// A writer of the columns' values into the table.
  virtual std::unique_ptr<TRowWriter> OpenWriter(TConnection& Db, const QString& Table,
                                                 const QList<TColumnInfo>& Columns) const = 0;

  // Copies of a database of the program's own (engines that keep a file); a
  // server's database is backed up with the server's tools, and the defaults
  // refuse with a message that says so.
  /// The engine's online copy of the whole open database into File, taken
  /// while other connections go on reading and writing: one consistent
  /// moment of the data. Progress is told the pages copied and all of them.
  virtual void BackUp(TConnection& Db, const QString& File,
                      const std::function<void(int Done, int Total)>& Progress) const;
  /// What the engine's own check finds wrong with the open database; empty
  /// when nothing.
  virtual QString IntegrityProblem(TConnection& Db) const;
  /// Keeps the open database for this connection alone until it is closed;
  /// refused (EDatabaseRefused) while another connection has it open.
  virtual void HoldAlone(TConnection& Db) const;
  /// Replaces the contents of the database held alone with those of the
  /// database in File, in one step that either completes or leaves it as it was.
  virtual void RestoreFrom(TConnection& Db, const QString& File) const;

  // Metadata.
  /// The columns of a table in their order; empty when there is no such table.
  virtual QList<TColumnInfo> Columns(TConnection& Db, const QString& Table) const = 0;
  virtual bool TableExists(TConnection& Db, const QString& Table) const = 0;

  // Values and rows.
  /// The value as the driver should receive it; a text holding the character
  /// of code 0 is refused (EDatabaseError).
  QVariant ToDriver(const QVariant& Value) const;
  /// The statements that make the text index, fill it and keep it current.
  virtual QStringList TextIndexText(const TTextIndex& Index) const = 0;
  /// The statements that keep a row's folded text in a column of its own and
  /// index that column instead (schema version 10); none where the engine's
  /// index already holds the text.
  virtual QStringList FoldedTextColumnText(const TTextIndex&) const { return {}; }
  /// A condition on the row `Alias` that holds when its text contains the
  /// fragment, with the values of its "?". Through the index, or, ByRow,
  /// tested on each row as it is read: for a walk in some order that stops
  /// at its first rows, where gathering every indexed match first would cost
  /// more than the walk.
  virtual TBoundSql TextMatch(TConnection& Db, const TTextIndex& Index, const QString& Alias,
                              const QString& Fragment, bool ByRow = false) const = 0;
  /// A condition that holds when the text expression, folded as FoldText
  /// folds, contains the "?" (a fragment given folded).
  virtual QString Holds(const QString& Expression) const = 0;
  /// The fragment as the indexes compare it: lower case, "ё" as "е".
  static QString FoldText(const QString& Text);
  /// A trigger's statement that refuses the change with the message, which
  /// reaches the user as it stands.
  virtual QString RaiseText(const QString& Message) const = 0;
  /// The rows of a query ("?" placeholders) read straight from the engine.
  /// Streamed, they are read while the engine still produces them, and no
  /// other statement may run on the connection until the reader is gone.
  virtual std::unique_ptr<TRowSource> OpenReader(TConnection& Db, const QString& Sql,
                                                 const QVariantList& Binds,
                                                 TReadMode Mode = rmWhole) const = 0;
  /// The rows of several queries, each read whole, sent to the engine
  /// together: a server answers them all after one round trip instead of
  /// one each. A failed query fails the whole call.
  virtual std::vector<std::unique_ptr<TRowSource>>
  OpenReaders(TConnection& Db, const std::vector<TBoundSql>& Queries) const;
  /// What hands over a large value's pieces in order.
  using TBlobSink = std::function<void(const char* Data, qsizetype Size)>;
  /// What gives a large value's pieces: fills Buffer with up to Capacity
  /// bytes and says how many; 0 at the end, -1 when it failed.
  using TBlobSource = std::function<qsizetype(char* Buffer, qsizetype Capacity)>;
  /// The binary column `Column` of the row of `Table` whose integer key
  /// `Key` is KeyValue, read in pieces (BlobPiece bytes) handed to Sink in
  /// order, so that no value is ever held whole whatever its size. The
  /// pieces come from one state of the row. False when there is no such
  /// row; a Null gives no pieces. Names are the program's own, never user text.
  virtual bool ReadBlob(TConnection& Db, const QString& Table, const QString& Column,
                        const QString& Key, qint64 KeyValue, const TBlobSink& Sink) const = 0;
  /// Writes that column of that row, Size bytes, from the pieces Source
  /// gives, without holding the value whole. Runs in the caller's
  /// transaction: a failure there leaves the row as it was.
  virtual void WriteBlob(TConnection& Db, const QString& Table, const QString& Column,
                         const QString& Key, qint64 KeyValue, qint64 Size,
                         const TBlobSource& Source) const = 0;
  /// The size of the pieces of ReadBlob and WriteBlob.
  static constexpr qsizetype BlobPiece = 1 << 20;
  /// The field type and size of result column `Column` of an executed query.
  virtual void DescribeColumn(const QSqlQuery& Query, int Column, TFieldType& Type,
                              int& Size) const = 0;
  /// Type and size from a declared column type ("VARCHAR(30)", "character(1)", "numeric(19,4)").
  static TFieldType TypeFromDeclared(const QString& Declared, int& Size);
  /// The refusal of a text holding the character of code 0, which no engine
  /// stores faithfully; names the field when one is given.
  static QString NulRefusal(const QString& Field = QString());

  // Errors.
  /// Whether another transaction got in the way (deadlock, serialization
  /// failure, a lock not granted in time): the work can be tried again.
  virtual bool IsConflict(const QSqlError& Error) const = 0;
  /// Whether the login lacks a right the statement needs.
  virtual bool IsDenied(const QSqlError&) const { return false; }
  /// Whether the statement ran out of its time (a statement time-out).
  virtual bool IsTimedOut(const QSqlError&) const { return false; }
  /// The message for the user, in Russian: a constraint failure names the
  /// column at fault as «Column» (Column receives its name; the data set
  /// puts the field's caption in its place), a text the register's own
  /// triggers raise stands as it is, and anything else says that the
  /// database refused, the engine's own text going to the log only.
  QString ErrorMessage(const QSqlError& Error, QString* Column = nullptr) const;
  /// The column a constraint failure names; empty when it names none.
  virtual QString ConstraintColumn(const QSqlError&) const { return QString(); }

  // SQL spelling.
  /// "Name" quoted (mixed case and reserved words survive).
  QString QuoteName(const QString& Name) const;
  /// A comparison that holds when both sides are Null or equal.
  virtual QString NullSafeEquals(const QString& Column, const QString& Value,
                                 TFieldType Type) const = 0;
  /// A comparison that holds when one side is Null and the other not, or they differ.
  virtual QString Differs(const QString& Left, const QString& Right) const = 0;
  /// Upper case of a text expression that folds Cyrillic as well as Latin.
  virtual QString Upper(const QString& Expression) const = 0;
  /// Lower case of a text expression, Cyrillic as well as Latin, folded alike
  /// on every engine: the key that names are ordered by with case ignored.
  virtual QString Lower(const QString& Expression) const = 0;
  /// A text expression compared character by character (code points), the
  /// same on every engine whatever the database's collation.
  virtual QString BinaryOrder(const QString& Expression) const = 0;
  /// A test that the column is one of the values the query selects, which
  /// the engine answers by the column's index: a handful of keys must not
  /// make it read the whole table.
  virtual QString InKeys(const QString& Column, const QString& Select) const = 0;
  /// A date or time expression as "DD.MM.YYYY" text.
  virtual QString DayText(const QString& Expression) const = 0;
  /// The current local time, to the second.
  virtual QString Now() const = 0;
  /// The account of the session that runs the statement, also inside an
  /// action that runs with the owner's rights.
  virtual QString SessionUser() const = 0;
  /// The statement that opens a transaction that will write.
  virtual QString BeginTransaction() const = 0;

  // Schema spelling.
  virtual QString IdentityKey(TFieldType Type) const = 0;
  virtual QString TypeName(TFieldType Type, int Size = 0) const;
  virtual QString BooleanLiteral(bool Value) const = 0;
  /// A text as an SQL string literal.
  static QString TextLiteral(const QString& Text);
  /// A CREATE TABLE text with the engine's means of keeping its texts within their sizes.
  virtual QString TableText(const QString& CreateTable) const;
  /// The statements that widen text columns of a table (name, declared size)
  /// to NewSize, leaving the stored rows as they are; to run before any other
  /// change of the same migration.
  virtual QStringList WidenTextColumns(TConnection& Db, const QString& Table,
                                       const QList<QPair<QString, int>>& Columns,
                                       int NewSize) const = 0;
  /// The statements that keep a large column so that its values are written
  /// and read in pieces, never held whole, the values already stored too.
  /// `Rebuilt` is the table's CREATE TABLE text under the name `Table`_new
  /// with that column last, and `Columns` its columns in that order, for an
  /// engine that must make the table anew to place the column.
  virtual QStringList StoreInPieces(const QString& Table, const QString& Column,
                                    const QString& Rebuilt, const QStringList& Columns) const = 0;
  /// The statements that create the trigger (or replace it, when `Replace`).
  virtual QStringList TriggerText(const TTrigger& Trigger, bool Replace = false) const = 0;
  /// A JSON object of the columns of the row `Alias`, each under its name.
  virtual QString JsonOfRow(const QString& Alias, const QStringList& Columns) const = 0;
  /// A JSON array of the rows `From` gives (a FROM text with its condition,
  /// the rows named `Alias`), each as JsonOfRow; an empty array for none.
  virtual QString JsonOfRows(const QString& Alias, const QStringList& Columns,
                             const QString& From) const = 0;
  /// A JSON object whose members are JSON values: Members pairs a name with
  /// an expression of JSON (JsonOfRow, JsonOfRows).
  virtual QString JsonObject(const QList<QPair<QString, QString>>& Members) const = 0;
  /// A SELECT of the columns of the rows of `Table` a JSON array of
  /// JsonOfRow's objects holds, the array its one "?"; each value of the
  /// column's own type, as the row had it.
  virtual QString RowsFromJson(const QString& Table, const QStringList& Columns) const = 0;
  /// The statements that remove the trigger, where it exists.
  virtual QStringList DropTriggerText(const TTrigger& Trigger) const = 0;
  /// The statements that let every user read the table but only its owner
  /// (and the owner's actions) change it; none where the engine knows no
  /// users.
  virtual QStringList OwnerWritesOnly(const QString& Table) const;
  /// Statements of a trigger that lock rows of `Table` by `Key` in key order,
  /// so that concurrent writers wait for each other instead of deadlocking;
  /// empty where the engine lets one writer in at a time.
  virtual QString LockRows(const QString& Table, const QString& Key,
                           const QStringList& Values) const = 0;

protected:
  enum TConstraint { cnNone, cnForeignKey, cnUnique, cnNotNull, cnCheck, cnTooLong, cnOwnText };
  /// Which rule of the database the error broke.
  virtual TConstraint Constraint(const QSqlError& Error) const = 0;
  /// The engine's own form of a value ToDriver has made plain.
  virtual QVariant DriverValue(const QVariant& Value) const = 0;
};
