#include "SqliteBackEnd.h"

#include "Connection.h"
#include "Exceptions.h"
#include "SqliteFold.h"
#include "TriggerPieces.h"
#include "Variant.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

namespace {

// The text argument changed by Change, Null staying Null.
template <QString (QString::*Change)() const&>
void SqliteCase(sqlite3_context* Context, int, sqlite3_value** Args) {
  const void* Text = sqlite3_value_text16(Args[0]);
  if (!Text) {
    sqlite3_result_null(Context);
    return;
  }
  const int Bytes = sqlite3_value_bytes16(Args[0]);
  const QString R = (QString::fromUtf16(static_cast<const char16_t*>(Text), Bytes / 2).*Change)();
  sqlite3_result_text16(Context, R.utf16(), int(R.size() * 2), SQLITE_TRANSIENT);
}

TFieldType TypeFromQt(const QMetaType& M) {
  switch (M.id()) {
  case QMetaType::Bool:
    return ftBoolean;
  case QMetaType::Short:
    return ftSmallint;
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
    return ftInteger;
  case QMetaType::Double:
  case QMetaType::Float:
    return ftFloat;
  case QMetaType::QDate:
    return ftDate;
  case QMetaType::QTime:
    return ftTime;
  case QMetaType::QDateTime:
    return ftDateTime;
  case QMetaType::QByteArray:
    return ftBlob;
  default:
    return ftString;
  }
}

void ExecPlain(TConnection& Db, const QString& Sql) {
  QSqlQuery Q(Db.Database());
  if (!Q.exec(Sql)) Db.RaiseError(Q.lastError());
}

} // namespace

sqlite3* TSqliteBackEnd::Handle(const TConnection& Db) {
  if (!Db.Connected()) return nullptr;
  const QVariant H = Db.Database().driver()->handle();
  if (!H.isValid() || qstrcmp(H.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(H.constData());
}

QSqlDatabase TSqliteBackEnd::AddDatabase(const QString& Name, const QString& DataSource,
                                         const QString&, int TimeoutSeconds) const {
  QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Name);
  Db.setDatabaseName(DataSource);
  Db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(TimeoutSeconds * 1000));
  return Db;
}

void TSqliteBackEnd::CheckBeforeOpen(const QString& DataSource) const {
  if (DataSource.isEmpty()) throw EDatabaseError(QStringLiteral("Не указан файл базы данных."));
  // A new register is made only where no file exists: an empty file most
  // likely is a lost database, which must not turn into a new empty one.
  const QFileInfo File(DataSource);
  if (File.exists() && File.isFile() && File.size() == 0)
    throw EDatabaseRefused(
        QStringLiteral("Файл базы данных «%1» пуст (0 байт): это не база данных Vantorix. Если "
                       "база потеряна, восстановите её из резервной копии; новая база создаётся "
                       "только там, где файла ещё нет. Файл не изменён.")
            .arg(DataSource));
  const QFileInfo Folder(File.absolutePath());
  if (File.exists() && (!File.isWritable() || !Folder.isWritable()))
    throw EDatabaseRefused(
        QStringLiteral("Файл базы данных «%1» или его папка доступны только для чтения: программа "
                       "не сможет ничего записать. Дайте право на запись и запустите программу "
                       "снова; файл не изменён.")
            .arg(DataSource));
}

void TSqliteBackEnd::AfterOpen(TConnection& Db) const {
  if (sqlite3* H = Handle(Db)) {
    // SQLite's own upper() and lower() know only ASCII; these fold Cyrillic
    // as Qt does, which for the register's texts is what PostgreSQL's
    // upper() and lower() give under a UTF-8 character type.
    sqlite3_create_function(H, "VX_UPPER", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                            &SqliteCase<&QString::toUpper>, nullptr, nullptr);
    sqlite3_create_function(H, "VX_LOWER", 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr,
                            &SqliteCase<&QString::toLower>, nullptr, nullptr);
    RegisterSqliteFold(H);
    // The operating system's user, who the history says made a change: the
    // file knows no users of its own.
    const QByteArray User = UserName(Db).toUtf8();
    sqlite3_create_function_v2(
        H, "VX_USER", 0, SQLITE_UTF8, new QByteArray(User),
        [](sqlite3_context* C, int, sqlite3_value**) {
          const auto* Name = static_cast<const QByteArray*>(sqlite3_user_data(C));
          sqlite3_result_text(C, Name->constData(), int(Name->size()), SQLITE_TRANSIENT);
        },
        nullptr, nullptr, [](void* P) { delete static_cast<QByteArray*>(P); });
    if (sqlite3_db_readonly(H, "main") == 1)
      throw EDatabaseRefused(
          QStringLiteral("Файл базы данных «%1» доступен только для чтения: программа не "
                         "сможет ничего записать. Дайте право на запись в него (и в его "
                         "папку) и запустите программу снова; файл не изменён.")
              .arg(Db.DataSource()));
  }
  // Damage found now is reported once, clearly, instead of as raw engine
  // errors on whichever records happen to lie on the damaged pages.
  QStringList Problems;
  QSqlQuery Q(Db.Database());
  if (!Q.exec(QStringLiteral("PRAGMA quick_check(5)"))) {
    Problems.append(Q.lastError().databaseText());
  } else {
    while (Q.next())
      if (Q.value(0).toString() != u"ok") Problems.append(Q.value(0).toString());
  }
  if (!Problems.isEmpty())
    throw EDatabaseRefused(
        QStringLiteral("Файл базы данных «%1» повреждён или не является базой данных. "
                       "Восстановите базу из резервной копии; файл оставлен как есть.\n")
            .arg(Db.DataSource()) +
        Problems.join(QLatin1Char('\n')));
  ExecPlain(Db, QStringLiteral("PRAGMA foreign_keys=ON"));
  ExecPlain(Db, QStringLiteral("PRAGMA synchronous=FULL"));
}

void TSqliteBackEnd::ApplyStorageOptions(TConnection& Db) const {
  // Write-ahead logging lets readers go on while one user writes.
  ExecPlain(Db, QStringLiteral("PRAGMA journal_mode=WAL"));
}

QList<TColumnInfo> TSqliteBackEnd::Columns(TConnection& Db, const QString& Table) const {
  QList<TColumnInfo> R;
  QSqlQuery Q = Db.Execute(QStringLiteral("PRAGMA table_xinfo(%1)").arg(QuoteName(Table)));
  while (Q.next()) {
    // Hidden 2 and 3 are generated columns (virtual, stored); 1 is a hidden
    // column of a virtual table.
    const int Hidden = Q.value(6).toInt();
    if (Hidden == 1) continue;
    TColumnInfo C;
    C.Generated = Hidden == 2 || Hidden == 3;
    C.Name = Q.value(1).toString();
    C.DataType = TypeFromDeclared(Q.value(2).toString(), C.Size);
    C.NotNull = Q.value(3).toInt() != 0;
    C.PrimaryKey = Q.value(5).toInt() != 0;
    C.HasDefault = !Q.value(4).isNull();
    // An INTEGER PRIMARY KEY is SQLite's row number, assigned when not given.
    C.Identity =
        C.PrimaryKey && Q.value(2).toString().compare(u"integer", Qt::CaseInsensitive) == 0;
    R.append(C);
  }
  return R;
}

bool TSqliteBackEnd::TableExists(TConnection& Db, const QString& Table) const {
  return Db
      .Execute(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
               {Table})
      .next();
}

void TSqliteBackEnd::DescribeColumn(const QSqlQuery& Query, int Column, TFieldType& Type,
                                    int& Size) const {
  Size = 0;
  const QVariant H = Query.result() ? Query.result()->handle() : QVariant();
  if (H.isValid() && qstrcmp(H.typeName(), "sqlite3_stmt*") == 0) {
    if (sqlite3_stmt* Stmt = *static_cast<sqlite3_stmt* const*>(H.constData()))
      if (const char* Decl = sqlite3_column_decltype(Stmt, Column)) {
        Type = TypeFromDeclared(QString::fromUtf8(Decl), Size);
        if (Type != ftUnknown) return;
      }
  }
  Type = TypeFromQt(Query.record().field(Column).metaType());
}

bool TSqliteBackEnd::IsConflict(const QSqlError& Error) const {
  // SQLITE_BUSY and SQLITE_LOCKED with their extended codes.
  const int Primary = Error.nativeErrorCode().toInt() & 0xFF;
  return Primary == SQLITE_BUSY || Primary == SQLITE_LOCKED;
}

TBackEnd::TConstraint TSqliteBackEnd::Constraint(const QSqlError& Error) const {
  const QString Native = Error.databaseText();
  // SQLite speaks English: a Russian text is the register's own (RAISE).
  for (const QChar C : Native)
    if (C.script() == QChar::Script_Cyrillic) return cnOwnText;
  if (Native.contains(u"FOREIGN KEY constraint failed")) return cnForeignKey;
  if (Native.contains(u"UNIQUE constraint failed")) return cnUnique;
  if (Native.contains(u"NOT NULL constraint failed")) return cnNotNull;
  if (Native.contains(u"CHECK constraint failed: length(")) return cnTooLong;
  if (Native.contains(u"CHECK constraint failed")) return cnCheck;
  return cnNone;
}

// "NOT NULL constraint failed: Table.Column", "UNIQUE constraint failed:
// Table.Column, …", "CHECK constraint failed: length("Column") <= 30".
QString TSqliteBackEnd::ConstraintColumn(const QSqlError& Error) const {
  static const QRegularExpression Named(
      QStringLiteral("(?:NOT NULL|UNIQUE) constraint failed: [^.\\s]+\\.([^,\\s]+)"));
  static const QRegularExpression Quoted(QStringLiteral("CHECK constraint failed: .*?\"([^\"]+)\""));
  const QString Native = Error.databaseText();
  QRegularExpressionMatch M = Named.match(Native);
  if (!M.hasMatch()) M = Quoted.match(Native);
  return M.hasMatch() ? M.captured(1) : QString();
}

QVariant TSqliteBackEnd::DriverValue(const QVariant& V) const {
  if (V.metaType().id() == QMetaType::Bool) return V.toBool() ? 1 : 0;
  // Money is a floating-point number here, compared at its scale.
  if (V.metaType() == QMetaType::fromType<TCurrency>()) return V.value<TCurrency>().ToDouble();
  return V;
}

QString TSqliteBackEnd::NullSafeEquals(const QString& Column, const QString& Value,
                                       TFieldType Type) const {
  // Money is kept as a floating-point number; compare it at its scale.
  if (Type == ftCurrency || Type == ftBCD)
    return QStringLiteral("ROUND(%1, 4) IS ROUND(%2, 4)").arg(Column, Value);
  return Column + QStringLiteral(" IS ") + Value;
}

QString TSqliteBackEnd::Differs(const QString& Left, const QString& Right) const {
  return Left + QStringLiteral(" IS NOT ") + Right;
}

QString TSqliteBackEnd::Upper(const QString& Expression) const {
  return QStringLiteral("VX_UPPER(%1)").arg(Expression);
}

QString TSqliteBackEnd::Lower(const QString& Expression) const {
  return QStringLiteral("VX_LOWER(%1)").arg(Expression);
}

QString TSqliteBackEnd::InKeys(const QString& Column, const QString& Select) const {
  return QStringLiteral("%1 IN (%2)").arg(Column, Select);
}

QString TSqliteBackEnd::BinaryOrder(const QString& Expression) const {
  // Texts compare by their bytes unless told otherwise: UTF-8 bytes sort as code points.
  return Expression;
}

QString TSqliteBackEnd::DayText(const QString& Expression) const {
  return QStringLiteral("strftime('%d.%m.%Y', %1)").arg(Expression);
}

QString TSqliteBackEnd::Now() const {
  return QStringLiteral("datetime('now', 'localtime')");
}

QString TSqliteBackEnd::SessionUser() const {
  return QStringLiteral("VX_USER()");
}

QString TSqliteBackEnd::BeginTransaction() const {
  // IMMEDIATE takes the write lock at once, so two writers wait for each other
  // instead of failing when the second one upgrades its read lock.
  return QStringLiteral("BEGIN IMMEDIATE");
}

QString TSqliteBackEnd::IdentityKey(TFieldType) const {
  return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString TSqliteBackEnd::TypeName(TFieldType Type, int Size) const {
  if (Type == ftFloat) return QStringLiteral("REAL");
  return TBackEnd::TypeName(Type, Size);
}

QString TSqliteBackEnd::BooleanLiteral(bool Value) const {
  return Value ? QStringLiteral("1") : QStringLiteral("0");
}

QString TSqliteBackEnd::TableText(const QString& CreateTable) const {
  // SQLite keeps any length; the limits of the declared sizes become checks.
  static const QRegularExpression Sized(QStringLiteral(R"re(("(\w+)" (?:VAR)?CHAR\((\d+)\)))re"));
  return QString(CreateTable)
      .replace(Sized, QStringLiteral(R"re(\1 CHECK (length("\2") <= \3))re"));
}

// SQLite keeps a text to its size by a check written into the table's
// definition, which it cannot alter: the definition is edited in place,
// SQLite's own way for a change that leaves the stored rows as they are, and
// the schema's version moves on so that every connection rereads it.
QStringList TSqliteBackEnd::WidenTextColumns(TConnection& Db, const QString& Table,
                                             const QList<QPair<QString, int>>& Columns,
                                             int NewSize) const {
  QString Edit = QStringLiteral("sql");
  for (const auto& [Name, Size] : Columns)
    Edit = QStringLiteral(R"(replace(replace(%1, '"%2" VARCHAR(%3)', '"%2" VARCHAR(%4)'),
          'length("%2") <= %3)', 'length("%2") <= %4)'))")
               .arg(Edit, Name)
               .arg(Size)
               .arg(NewSize);
  QSqlQuery V = Db.Execute(QStringLiteral("PRAGMA schema_version"));
  const int Version = V.next() ? V.value(0).toInt() : 0;
  return {QStringLiteral("PRAGMA writable_schema = ON"),
          QStringLiteral("UPDATE sqlite_schema SET sql = %1 WHERE type = 'table' AND name = %2")
              .arg(Edit, TextLiteral(Table)),
          QStringLiteral("PRAGMA writable_schema = OFF"),
          QStringLiteral("PRAGMA schema_version = %1").arg(Version + 1)};
}

// SQLite makes room for a large value without building it in memory only in
// a row's last column; a column is moved by making the table anew and filling it.
QStringList TSqliteBackEnd::StoreInPieces(const QString& Table, const QString& /*Column*/,
                                          const QString& Rebuilt,
                                          const QStringList& Columns) const {
  QStringList Quoted;
  for (const QString& C : Columns)
    Quoted.append(QuoteName(C));
  const QString List = Quoted.join(QStringLiteral(", "));
  return {TableText(Rebuilt),
          QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
              .arg(QuoteName(Table + QStringLiteral("_new")), List, QuoteName(Table)),
          QStringLiteral("DROP TABLE %1").arg(QuoteName(Table)),
          QStringLiteral("ALTER TABLE %1 RENAME TO %2")
              .arg(QuoteName(Table + QStringLiteral("_new")), QuoteName(Table))};
}

QStringList TSqliteBackEnd::TriggerText(const TTrigger& T, bool Replace) const {
  // One trigger per event, named by it; a trigger that keeps a column of its
  // row updates that row after the change.
  QStringList R;
  for (const TTrigger::TAction& A : T.Actions) {
    QString Name = T.Name, Event;
    switch (A.Event) {
    case TTrigger::Insert:
      Name += QStringLiteral("_ins");
      Event = QStringLiteral("INSERT");
      break;
    case TTrigger::Delete:
      Name += QStringLiteral("_del");
      Event = QStringLiteral("DELETE");
      break;
    case TTrigger::Update: {
      Name += QStringLiteral("_upd");
      QStringList Columns;
      for (const QString& C : A.Columns)
        Columns.append(QuoteName(C));
      Event = QStringLiteral("UPDATE OF ") + Columns.join(QStringLiteral(", "));
      break;
    }
    }
    const QString Statements =
        QString(A.Statements).replace(QStringLiteral("{PIECES}"), InlinePieces(A.Pieces));
    const QString Body =
        T.Assign.isEmpty()
            ? Statements
            : QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = NEW.%4;")
                  .arg(QuoteName(T.Table), QuoteName(T.Assign), Statements, QuoteName(T.Key));
    if (Replace) R.append(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QuoteName(Name)));
    R.append(QStringLiteral("CREATE TRIGGER %1 %2 %3 ON %4%5 BEGIN %6 END")
                 .arg(QuoteName(Name),
                      T.Before ? QStringLiteral("BEFORE") : QStringLiteral("AFTER"), Event,
                      QuoteName(T.Table),
                      A.When.isEmpty() ? QString() : QStringLiteral(" WHEN ") + A.When, Body));
  }
  return R;
}

QStringList TSqliteBackEnd::DropTriggerText(const TTrigger& T) const {
  QStringList R;
  for (const char* Suffix : {"_ins", "_del", "_upd"})
    R.append(
        QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QuoteName(T.Name + QLatin1String(Suffix))));
  return R;
}

QString TSqliteBackEnd::LockRows(const QString&, const QString&, const QStringList&) const {
  // One writer at a time: nothing to wait for in a trigger.
  return QString();
}

QString TSqliteBackEnd::RaiseText(const QString& Message) const {
  return QStringLiteral("SELECT RAISE(ABORT, %1);").arg(TextLiteral(Message));
}

namespace {

// "ё" as "е" in SQL; the trigram tokenizer folds letter case itself.
QString FoldE(const QString& Expression) {
  return QStringLiteral("replace(replace(%1, 'ё', 'е'), 'Ё', 'Е')").arg(Expression);
}

} // namespace

// An FTS5 table with the trigram tokenizer, its rows keyed by the table's
// key and kept by triggers.
QStringList TSqliteBackEnd::TextIndexText(const TTextIndex& I) const {
  const QString Name = QuoteName(I.Name), Table = QuoteName(I.Table), Key = QuoteName(I.Key);
  const QString Insert = QStringLiteral(R"(INSERT INTO %1 (rowid, "Text") VALUES (NEW.%2, %3);)")
                             .arg(Name, Key, FoldE(I.Text(QStringLiteral("NEW"))));
  const QString Delete = QStringLiteral("DELETE FROM %1 WHERE rowid = OLD.%2;").arg(Name, Key);
  return {
      QStringLiteral(R"(CREATE VIRTUAL TABLE %1 USING fts5("Text", tokenize = 'trigram'))")
          .arg(Name),
      QStringLiteral(R"(INSERT INTO %1 (rowid, "Text") SELECT %2, %3 FROM %4)")
          .arg(Name, Key, FoldE(I.Text(Table)), Table),
      QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END")
          .arg(QuoteName(I.Name + QStringLiteral("_ins")), Table, Insert),
      QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END")
          .arg(QuoteName(I.Name + QStringLiteral("_del")), Table, Delete),
      QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE ON %2 BEGIN %3 %4 END")
          .arg(QuoteName(I.Name + QStringLiteral("_upd")), Table, Delete, Insert),
  };
}

// Three characters and more through the index; shorter ones, which no
// trigram holds, by reading the rows.
TBoundSql TSqliteBackEnd::TextMatch(TConnection&, const TTextIndex& I, const QString& Alias,
                                    const QString& Fragment, bool ByRow) const {
  const QString Folded = FoldText(Fragment);
  if (Folded.size() >= 3 && !ByRow) {
    QString Phrase = Folded;
    Phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return {QStringLiteral("%1.%2 IN (SELECT rowid FROM %3 WHERE %3 MATCH ?)")
                .arg(Alias, QuoteName(I.Key), QuoteName(I.Name)),
            {QLatin1Char('"') + Phrase + QLatin1Char('"')}};
  }
  // The columns are given one by one: joining them first would cost the
  // engine more than the test itself.
  QStringList Columns;
  for (const QString& Column : I.Columns)
    Columns.append(QStringLiteral(R"(%1."%2")").arg(Alias, Column));
  return {QStringLiteral("VX_HAS(?, %1) = 1").arg(Columns.join(QStringLiteral(", "))), {Folded}};
}

QString TSqliteBackEnd::Holds(const QString& Expression) const {
  return QStringLiteral("VX_HAS(?, %1) = 1").arg(Expression);
}
