#include "PostgresBackEnd.h"

#include "Connection.h"
#include "Exceptions.h"
#include "PostgresProbe.h"
#include "PostgresTypes.h"
#include "SqlText.h"
#include "TriggerPieces.h"
#include "Variant.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <libpq-fe.h>

namespace {

// "host:port", "[v6 address]:port" or a bare host.
void SplitDataSource(const QString& DataSource, QString& Host, int& Port) {
  Host = DataSource.trimmed();
  Port = -1;
  if (Host.startsWith(QLatin1Char('['))) {
    const qsizetype Close = Host.indexOf(QLatin1Char(']'));
    if (Close > 0) {
      const QString Rest = Host.mid(Close + 1);
      if (Rest.startsWith(QLatin1Char(':'))) Port = Rest.mid(1).toInt();
      Host = Host.mid(1, Close - 1);
    }
  } else if (Host.count(QLatin1Char(':')) == 1) {
    const qsizetype Colon = Host.indexOf(QLatin1Char(':'));
    bool Ok = false;
    const int P = Host.mid(Colon + 1).toInt(&Ok);
    if (Ok) {
      Port = P;
      Host = Host.left(Colon);
    }
  }
}

// The server's maintenance database, for work on databases as a whole.
std::unique_ptr<TConnection> ServerConnection(const QString& DataSource) {
  auto Server = std::make_unique<TConnection>();
  Server->SetEngine(engPostgreSQL);
  Server->SetDataSource(DataSource);
  Server->SetDatabaseName(QStringLiteral("postgres"));
  Server->Open();
  return Server;
}

} // namespace

namespace {

// The driver's libpq connection, open or not.
PGconn* DriverHandle(const TConnection& Db) {
  const QSqlDriver* Driver = Db.Database().driver();
  const QVariant H = Driver ? Driver->handle() : QVariant();
  if (!H.isValid() ||
      (qstrcmp(H.typeName(), "PGconn*") != 0 && qstrcmp(H.typeName(), "pg_conn*") != 0))
    return nullptr;
  return *static_cast<PGconn* const*>(H.constData());
}

} // namespace

pg_conn* TPostgresBackEnd::Handle(const TConnection& Db) {
  if (!Db.Connected()) return nullptr;
  const QVariant H = Db.Database().driver()->handle();
  if (!H.isValid() ||
      (qstrcmp(H.typeName(), "PGconn*") != 0 && qstrcmp(H.typeName(), "pg_conn*") != 0))
    return nullptr;
  return *static_cast<PGconn* const*>(H.constData());
}

bool TPostgresBackEnd::ConnectionLost(const TConnection& Db, bool Probe) const {
  PGconn* H = DriverHandle(Db);
  if (!H) return false;
  // A read finds the server's end of the link closed, and marks it so.
  if (Probe && PQstatus(H) == CONNECTION_OK) PQconsumeInput(H);
  return PQstatus(H) == CONNECTION_BAD;
}

QSqlDatabase TPostgresBackEnd::AddDatabase(const QString& Name, const QString& DataSource,
                                           const QString& Database, int TimeoutSeconds) const {
  QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), Name);
  QString Options =
      QStringLiteral("connect_timeout=%1;application_name=Vantorix").arg(TimeoutSeconds);
  const QStringList Servers = DataSource.split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (Servers.size() > 1) {
    // A primary and its standbys: libpq tries them in turn and keeps the
    // one that accepts writes, so a promoted standby is found by the next
    // connection.
    QStringList Hosts, Ports;
    for (const QString& S : Servers) {
      QString Host;
      int Port = -1;
      SplitDataSource(S, Host, Port);
      Hosts.append(Host);
      Ports.append(QString::number(Port > 0 ? Port : 5432));
    }
    Db.setHostName(Hosts.join(QLatin1Char(',')));
    Options += QStringLiteral(";port=%1;target_session_attrs=read-write")
                   .arg(Ports.join(QLatin1Char(',')));
  } else {
    QString Host;
    int Port = -1;
    SplitDataSource(DataSource, Host, Port);
    Db.setHostName(Host);
    if (Port > 0) Db.setPort(Port);
  }
  Db.setDatabaseName(Database);
  Db.setConnectOptions(Options);
  return Db;
}

// libpq words a report of the server as "SEVERITY:  message" (two blanks,
// whatever the language); its own failures on the way (no route, refused,
// timed out, a name not found) are worded otherwise. A report of the server
// on opening is its refusal of the login.
bool TPostgresBackEnd::LoginRefused(const QString& Message) const {
  static const QRegularExpression Report(QStringLiteral("(^|failed: |\\n)[^\\s:]+:  \\S"));
  return Report.match(Message).hasMatch();
}

bool TPostgresBackEnd::IsTimedOut(const QSqlError& Error) const {
  return Error.nativeErrorCode() == u"57014"; // query_canceled: the statement time-out
}

void TPostgresBackEnd::AfterOpen(TConnection& Db) const {
  FCommonGramsExpire = QDeadlineTimer(0); // they may be another database's
  // The find procedures compare upper-cased texts; a database whose
  // character type does not know Cyrillic would silently find nothing.
  QSqlQuery Q = Db.Execute(
      QStringLiteral("SELECT upper('ёлка') = 'ЁЛКА', pg_encoding_to_char(encoding), datctype "
                     "FROM pg_database WHERE datname = current_database()"));
  if (!Q.next() || Q.value(0).toBool()) return;
  throw EDatabaseRefused(
      QStringLiteral("База данных «%1» создана с кодировкой %2 и локалью «%3», в которых сервер не "
                     "различает строчные и заглавные русские буквы: поиск ничего бы не находил. "
                     "Создайте базу заново в кодировке UTF8 с локалью UTF-8 (например, "
                     "vxdb --engine postgres --data-source %4 --database %1).")
          .arg(Db.DatabaseName(), Q.value(1).toString(), Q.value(2).toString(), Db.DataSource()));
}

// The planner chooses by the statistics, which a bulk load leaves behind
// until autovacuum comes round: without them it sorts what an index hands
// over in order. VACUUM also marks the pages all-visible for index-only scans.
void TPostgresBackEnd::AfterBulkLoad(TConnection& Db) const {
  Db.Execute(QStringLiteral("VACUUM ANALYZE"));
}

// A plan the server keeps (a prepared statement's, a trigger function's)
// was made for the size the tables had then: an import into an empty
// register would look its rows up by reading a table through, a scan per
// row. ANALYZE may run inside the transaction and counts its own new rows;
// the statistics it writes make the kept plans be made anew. Only a table's
// owner may: every other login asks the owner's function, which analyses
// the tables it was made for and passes over any other name.
namespace {

// The owner's function that refreshes statistics, and a text array of names.
const char* const RefreshFunction = "vx_refresh_statistics";

QString NamesArray(const QStringList& Tables) {
  QStringList Names;
  for (const QString& T : Tables)
    Names << TBackEnd::TextLiteral(T);
  return QStringLiteral("ARRAY[%1]::text[]").arg(Names.join(QStringLiteral(", ")));
}

} // namespace

void TPostgresBackEnd::RefreshStatistics(TConnection& Db, const QStringList& Tables) const {
  Db.Execute(QStringLiteral("SELECT %1(%2)")
                 .arg(QuoteName(QLatin1String(RefreshFunction)), NamesArray(Tables)));
}

QStringList TPostgresBackEnd::StatisticsForEveryone(const QStringList& Tables) const {
  // With the owner's rights and search path; what it does is what the
  // server's own autovacuum does, so any login may ask for it. ANALYZE
  // keeps its lock on a table to the end of the transaction: a table that
  // another import (or autovacuum) is analysing is passed over rather than
  // waited for, so that one import never waits for another to end.
  return {QStringLiteral(R"(CREATE OR REPLACE FUNCTION %2("Tables" text[])
  RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $$
DECLARE "T" text;
BEGIN
  FOREACH "T" IN ARRAY "Tables" LOOP
    IF "T" = ANY (%1) THEN
      BEGIN
        EXECUTE format('LOCK TABLE %I IN SHARE UPDATE EXCLUSIVE MODE NOWAIT', "T");
        EXECUTE format('ANALYZE %I', "T");
      EXCEPTION WHEN lock_not_available THEN
        NULL;
      END;
    END IF;
  END LOOP;
END $$)")
              .arg(NamesArray(Tables), QuoteName(QLatin1String(RefreshFunction)))};
}

bool TPostgresBackEnd::DatabaseExists(const QString& DataSource, const QString& Name) const {
  return ServerConnection(DataSource)
      ->Execute(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {Name})
      .next();
}

void TPostgresBackEnd::CreateDatabase(const QString& DataSource, const QString& Name) const {
  // Folding of Cyrillic must not depend on how the server was set up: the
  // database gets UTF-8 and a UTF-8 character type of its own.
  ServerConnection(DataSource)
      ->Execute(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                               "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8'")
                    .arg(QuoteName(Name)));
}

QString TPostgresBackEnd::UserName(TConnection& Db) const {
  QSqlQuery Q = Db.Execute(QStringLiteral("SELECT current_user"));
  return Q.next() ? Q.value(0).toString() : TBackEnd::UserName(Db);
}

QList<TColumnInfo> TPostgresBackEnd::Columns(TConnection& Db, const QString& Table) const {
  QList<TColumnInfo> R;
  QSqlQuery Q = Db.Execute(
      QStringLiteral(R"(SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull,
  EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary
          AND a.attnum = ANY(i.indkey)),
  a.attidentity <> '', a.attgenerated <> '', a.atthasdef
FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid
WHERE c.oid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped
ORDER BY a.attnum)"),
      {QuoteName(Table)});
  while (Q.next()) {
    TColumnInfo C;
    C.Name = Q.value(0).toString();
    C.DataType = TypeFromDeclared(Q.value(1).toString(), C.Size);
    C.NotNull = Q.value(2).toBool();
    C.PrimaryKey = Q.value(3).toBool();
    C.Identity = Q.value(4).toBool();
    C.Generated = Q.value(5).toBool();
    C.HasDefault = Q.value(6).toBool();
    R.append(C);
  }
  return R;
}

bool TPostgresBackEnd::TableExists(TConnection& Db, const QString& Table) const {
  return Db.Execute(QStringLiteral("SELECT 1 WHERE to_regclass(?) IS NOT NULL"), {QuoteName(Table)})
      .next();
}

void TPostgresBackEnd::DescribeColumn(const QSqlQuery& Query, int Column, TFieldType& Type,
                                      int& Size) const {
  Size = 0;
  const QSqlField F = Query.record().field(Column);
  const TPostgresType* T = PostgresType(F.typeID());
  Type = T ? T->Type : ftString;
  if (Type == ftString || Type == ftFixedChar) Size = F.length() > 0 ? int(F.length()) : 0;
  if (Type == ftFixedChar && Size <= 0) Size = 1;
}

bool TPostgresBackEnd::IsConflict(const QSqlError& Error) const {
  // Deadlock, serialization failure, lock not available.
  const QString Code = Error.nativeErrorCode();
  return Code == u"40P01" || Code == u"40001" || Code == u"55P03";
}

bool TPostgresBackEnd::IsDenied(const QSqlError& Error) const {
  return Error.nativeErrorCode() == u"42501"; // insufficient privilege
}

TBackEnd::TConstraint TPostgresBackEnd::Constraint(const QSqlError& Error) const {
  const QString Code = Error.nativeErrorCode();
  if (Code == u"23503") return cnForeignKey;
  if (Code == u"23505") return cnUnique;
  if (Code == u"23502") return cnNotNull;
  if (Code == u"23514") return cnCheck;
  if (Code == u"22001") return cnTooLong;
  if (Code == u"P0001") return cnOwnText;
  return cnNone;
}

// 'null value in column "Column" of relation …', and the details 'Key
// ("Column")=(…) already exists' or '… is not present in table …'; a row
// still referenced names the other table's column, not this one's.
QString TPostgresBackEnd::ConstraintColumn(const QSqlError& Error) const {
  static const QRegularExpression NullColumn(QStringLiteral("null value in column \"([^\"]+)\""));
  static const QRegularExpression Key(QStringLiteral("Key \\(\"([^\"]+)\"[^)]*\\)=\\(.*\\) (?:already exists|is not present)"));
  const QString Native = Error.databaseText();
  QRegularExpressionMatch M = NullColumn.match(Native);
  if (!M.hasMatch()) M = Key.match(Native);
  return M.hasMatch() ? M.captured(1) : QString();
}

QVariant TPostgresBackEnd::DriverValue(const QVariant& V) const {
  // Money goes as exact text.
  if (V.metaType() == QMetaType::fromType<TCurrency>()) return V.value<TCurrency>().ToString();
  return V;
}

QString TPostgresBackEnd::NullSafeEquals(const QString& Column, const QString& Value,
                                         TFieldType) const {
  return Column + QStringLiteral(" IS NOT DISTINCT FROM ") + Value;
}

QString TPostgresBackEnd::Differs(const QString& Left, const QString& Right) const {
  return Left + QStringLiteral(" IS DISTINCT FROM ") + Right;
}

QString TPostgresBackEnd::Upper(const QString& Expression) const {
  return QStringLiteral("UPPER(%1)").arg(Expression);
}

QString TPostgresBackEnd::Lower(const QString& Expression) const {
  return QStringLiteral("lower(%1)").arg(Expression);
}

QString TPostgresBackEnd::BinaryOrder(const QString& Expression) const {
  return Expression + QStringLiteral(R"( COLLATE "C")");
}

// IN (SELECT …) becomes a join, and for a hundred keys of ten thousand the
// planner hashes the whole table; an array made once first is looked up by
// the index.
QString TPostgresBackEnd::InKeys(const QString& Column, const QString& Select) const {
  return QStringLiteral("%1 = ANY(ARRAY(%2))").arg(Column, Select);
}

QString TPostgresBackEnd::DayText(const QString& Expression) const {
  return QStringLiteral("to_char(%1, 'DD.MM.YYYY')").arg(Expression);
}

QString TPostgresBackEnd::Now() const {
  return QStringLiteral("LOCALTIMESTAMP(0)");
}

QString TPostgresBackEnd::SessionUser() const {
  // Not current_user: inside a function that runs with its owner's rights
  // that is the owner.
  return QStringLiteral("session_user");
}

QString TPostgresBackEnd::BeginTransaction() const {
  return QStringLiteral("BEGIN");
}

QString TPostgresBackEnd::IdentityKey(TFieldType Type) const {
  return TypeName(Type) + QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
}

QString TPostgresBackEnd::TypeName(TFieldType Type, int Size) const {
  if (Type == ftBlob) return QStringLiteral("BYTEA");
  return TBackEnd::TypeName(Type, Size);
}

QString TPostgresBackEnd::BooleanLiteral(bool Value) const {
  return Value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QStringList TPostgresBackEnd::WidenTextColumns(TConnection& /*Db*/, const QString& Table,
                                               const QList<QPair<QString, int>>& Columns,
                                               int NewSize) const {
  QStringList R;
  for (const auto& C : Columns)
    R.append(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                 .arg(QuoteName(Table), QuoteName(C.first), TypeName(ftString, NewSize)));
  return R;
}

// Uncompressed, so that a slice is read without the server unpacking the
// whole value; stored anew, so that the values already there are kept so too.
QStringList TPostgresBackEnd::StoreInPieces(const QString& Table, const QString& Column,
                                            const QString& /*Rebuilt*/,
                                            const QStringList& /*Columns*/) const {
  return {QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET STORAGE EXTERNAL")
              .arg(QuoteName(Table), QuoteName(Column)),
          QStringLiteral("UPDATE %1 SET %2 = %2 || ''::bytea WHERE %2 IS NOT NULL")
              .arg(QuoteName(Table), QuoteName(Column))};
}

QStringList TPostgresBackEnd::TriggerText(const TTrigger& T, bool Replace) const {
  // One function for all the events; a trigger that keeps a column of its
  // row sets it before the row is written.
  const bool Assigns = !T.Assign.isEmpty();
  QStringList Events;
  QString Body;
  for (const TTrigger::TAction& A : T.Actions) {
    QString Op;
    switch (A.Event) {
    case TTrigger::Insert:
      Op = QStringLiteral("INSERT");
      Events.append(Op);
      break;
    case TTrigger::Delete:
      Op = QStringLiteral("DELETE");
      Events.append(Op);
      break;
    case TTrigger::Update: {
      Op = QStringLiteral("UPDATE");
      QStringList Columns;
      for (const QString& C : A.Columns)
        Columns.append(QuoteName(C));
      Events.append(QStringLiteral("UPDATE OF ") + Columns.join(QStringLiteral(", ")));
      break;
    }
    }
    // A change names few of its fields: its pieces are gathered one by one,
    // so that an unchanged field's sub-query is not even set up. A row added
    // or removed names most of them: its pieces go into the one statement,
    // which runs once instead of once more for each piece that looks up a name.
    QString Statements = A.Statements;
    if (A.Event == TTrigger::Update && !A.Pieces.isEmpty()) {
      QString Gather;
      for (const TTrigger::TPiece& P : A.Pieces)
        Gather += QStringLiteral("\n    IF %1 THEN vx_pieces := vx_pieces || %2; END IF;")
                      .arg(P.When, P.Text);
      Statements = QStringLiteral("vx_pieces := '';") + Gather + QStringLiteral("\n    ") +
                   Statements.replace(QStringLiteral("{PIECES}"), QStringLiteral("vx_pieces"));
    } else {
      Statements.replace(QStringLiteral("{PIECES}"), InlinePieces(A.Pieces));
    }
    const QString Do =
        Assigns ? QStringLiteral("NEW.%1 := %2;").arg(QuoteName(T.Assign), Statements) : Statements;
    Body +=
        QStringLiteral("  IF TG_OP = '%1'%2 THEN\n    %3\n  END IF;\n")
            .arg(Op, A.When.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(A.When), Do);
  }
  const QString Name = QuoteName(T.Name);
  const QString OrReplace = Replace ? QStringLiteral("OR REPLACE ") : QString();
  // Before the row is written a trigger hands on the row, or the change would not happen.
  const QString Result = Assigns ? QStringLiteral("NEW")
                         : T.Before
                             ? QStringLiteral("CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END")
                             : QStringLiteral("NULL");
  return {
      QStringLiteral("CREATE %1FUNCTION %2() RETURNS trigger LANGUAGE plpgsql%5 AS $$\n"
                     "DECLARE vx_pieces text;\nBEGIN\n%3  RETURN %4;\nEND $$")
          .arg(OrReplace, Name, Body, Result,
               // The owner's rights with the owner's search path, so that a
               // user's own objects cannot stand in for the register's.
               (T.Definer ? QStringLiteral(" SECURITY DEFINER SET search_path FROM CURRENT")
                          : QString()) +
                   // Its statements run for every row with the row's values:
                   // planned once, not again for each row's values. They look
                   // rows up by key, where a bitmap scan only adds its setting
                   // up (a bitmap and the table's size asked of the system)
                   // to every row's change.
                   QStringLiteral(
                       " SET plan_cache_mode = force_generic_plan SET enable_bitmapscan = off")),
      QStringLiteral("CREATE %1TRIGGER %2 %3 %4 ON %5 FOR EACH ROW EXECUTE FUNCTION %2()")
          .arg(OrReplace, Name,
               Assigns || T.Before ? QStringLiteral("BEFORE") : QStringLiteral("AFTER"),
               Events.join(QStringLiteral(" OR ")), QuoteName(T.Table)),
  };
}

QStringList TPostgresBackEnd::DropTriggerText(const TTrigger& T) const {
  return {
      QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(QuoteName(T.Name), QuoteName(T.Table)),
      QStringLiteral("DROP FUNCTION IF EXISTS %1()").arg(QuoteName(T.Name))};
}

QStringList TPostgresBackEnd::OwnerWritesOnly(const QString& Table) const {
  // Privileges first; and row security, which holds when an administrator
  // later grants a group every right on every table: a row is read by
  // anyone, but written, changed or removed only with the owner's rights
  // (the owner and its members, a superuser, or a function of the owner's
  // that runs with them, as the triggers do). The server leaves row security
  // out of the owner's statements altogether, so the entries every change
  // writes cost no check; anyone else's write meets a policy that refuses it
  // aloud rather than finding no rows. The server asks who owns the table
  // when the statement runs, so a change of owner or a copy restored from a
  // dump is judged as it stands. TRUNCATE, which row security does not
  // cover, has a guard of its own. Repeatable: run again, it puts the same
  // rules in place (and takes away the row guard of earlier versions).
  const QString Name = QuoteName(Table);
  const QString Guard = QuoteName(Table + QStringLiteral("_owner_only"));
  const QString Truncate = QuoteName(Table + QStringLiteral("_owner_only_truncate"));
  const QString Refused = QuoteName(Table + QStringLiteral("_refused"));
  const QString Message = TextLiteral(QStringLiteral("Эти записи меняет только база данных."));
  QStringList R{
      QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC").arg(Name),
      QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(Name),
      // The guard of TRUNCATE, a statement trigger: what it returns is not used.
      QStringLiteral(R"(CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  IF current_user <> (SELECT pg_get_userbyid(relowner) FROM pg_class WHERE oid = TG_RELID)
     AND NOT (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN
    RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = %2;
  END IF;
  RETURN NULL;
END $$)")
          .arg(Guard, Message),
      // Volatile, so that it is asked for each row at run time, never folded
      // away when the statement is planned.
      QStringLiteral(
          R"(CREATE OR REPLACE FUNCTION %1() RETURNS boolean LANGUAGE plpgsql VOLATILE AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = %2;
END $$)")
          .arg(Refused, Message),
      QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(Guard, Name),
      QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(Name),
  };
  const struct {
    const char* Suffix;
    const char* Rule;
  } Policies[] = {
      {"_read", "FOR SELECT USING (true)"},
      {"_no_insert", "FOR INSERT WITH CHECK (%1())"},
      {"_no_update", "FOR UPDATE USING (%1())"},
      {"_no_delete", "FOR DELETE USING (%1())"},
  };
  for (const auto& P : Policies) {
    const QString Policy = QuoteName(Table + QLatin1String(P.Suffix));
    R << QStringLiteral("DROP POLICY IF EXISTS %1 ON %2").arg(Policy, Name)
      << QStringLiteral("CREATE POLICY %1 ON %2 ").arg(Policy, Name) +
             QString::fromLatin1(P.Rule).replace(QStringLiteral("%1"), Refused);
  }
  R << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(Truncate, Name)
    << QStringLiteral("CREATE TRIGGER %1 BEFORE TRUNCATE ON %2 FOR EACH STATEMENT "
                      "EXECUTE FUNCTION %3()")
           .arg(Truncate, Name, Guard);
  return R;
}

QString TPostgresBackEnd::LockRows(const QString& Table, const QString& Key,
                                   const QStringList& Values) const {
  return QStringLiteral("PERFORM 1 FROM %1 WHERE %2 IN (%3) ORDER BY %2 FOR NO KEY UPDATE;")
      .arg(QuoteName(Table), QuoteName(Key), Values.join(QStringLiteral(", ")));
}

QString TPostgresBackEnd::RaiseText(const QString& Message) const {
  return QStringLiteral("RAISE EXCEPTION USING MESSAGE = %1;").arg(TextLiteral(Message));
}

namespace {

// The folded text of a row: lower case, "ё" as "е". The index is built on
// exactly this expression, so that a search by it can use the index.
QString Folded(const QString& Expression) {
  return QStringLiteral("lower(translate(%1, 'ёЁ', 'ее'))").arg(Expression);
}

} // namespace

// A trigram GIN index (pg_trgm) on the folded text, kept by the server.
QStringList TPostgresBackEnd::TextIndexText(const TTextIndex& I) const {
  // pg_trgm is a trusted extension: whoever may create objects in the
  // database may add it. Anyone else is told what to ask for.
  return {QStringLiteral(R"(DO $$ BEGIN
            IF NOT EXISTS (SELECT 1 FROM pg_extension WHERE extname = 'pg_trgm') THEN
              CREATE EXTENSION pg_trgm;
            END IF;
            EXCEPTION WHEN insufficient_privilege THEN %1 END $$)")
              .arg(RaiseText(QStringLiteral(
                  "Поиску нужно расширение pg_trgm, а создать его в этой базе данных у вас нет "
                  "права. Попросите администратора сервера выполнить в ней «CREATE EXTENSION "
                  "pg_trgm» или дать вам право CREATE на базу данных, затем запустите программу "
                  "снова."))),
          QStringLiteral("CREATE INDEX %1 ON %2 USING gin ((%3) gin_trgm_ops)")
              .arg(QuoteName(I.Name), QuoteName(I.Table), Folded(I.Text(QuoteName(I.Table))))};
}

// The folded text is kept in the row, computed by the server on every write:
// a fragment too short for the index is then found by reading that column,
// not by folding a million texts again at each search.
QStringList TPostgresBackEnd::FoldedTextColumnText(const TTextIndex& I) const {
  const QString Table = QuoteName(I.Table);
  return {QStringLiteral(
              R"(ALTER TABLE %1 ADD COLUMN "SearchText" TEXT GENERATED ALWAYS AS (%2) STORED)")
              .arg(Table, Folded(I.Text(Table))),
          QStringLiteral("DROP INDEX %1").arg(QuoteName(I.Name)),
          QStringLiteral(R"(CREATE INDEX %1 ON %2 USING gin ("SearchText" gin_trgm_ops))")
              .arg(QuoteName(I.Name), Table)};
}

// The samples of the folded texts that the server keeps for its planner
// (pg_stats, renewed by ANALYZE), of every table that keeps one, read in one
// query and again after some minutes.
QSet<QString> TPostgresBackEnd::CommonGrams(TConnection& Db, const QString& Table) const {
  if (FCommonGramsExpire.hasExpired()) {
    QHash<QString, QList<PostgresProbe::TSampleValue>> Samples;
    auto Rows = OpenReader(Db, QStringLiteral(R"(
      WITH s AS (SELECT * FROM pg_stats WHERE attname = 'SearchText' AND
                   to_regclass(format('%I.%I', schemaname, tablename)) = to_regclass(format('%I', tablename)))
      SELECT s.tablename, m.v, m.f
      FROM s, unnest(s.most_common_vals::text::text[], s.most_common_freqs) m(v, f)
      UNION ALL
      SELECT s.tablename, h.v, -1 FROM s, unnest(s.histogram_bounds::text::text[]) h(v))"),
                           {});
    while (Rows->Next())
      Samples[Rows->Text(0)].append({Rows->Text(1), Rows->Double(2)});
    FCommonGrams.clear();
    for (auto It = Samples.cbegin(); It != Samples.cend(); ++It)
      FCommonGrams.insert(It.key(), PostgresProbe::CommonGrams(It.value()));
    FCommonGramsExpire.setRemainingTime(std::chrono::minutes(10));
  }
  return FCommonGrams.value(Table);
}

TBoundSql TPostgresBackEnd::TextMatch(TConnection& Db, const TTextIndex& I, const QString& Alias,
                                      const QString& Fragment, bool ByRow) const {
  // From three characters on the trigram index narrows the search. Below
  // that no trigram does, and the planner reads the table instead, judging
  // from the column's statistics how many rows will match: few, and it
  // reads the table with parallel workers. A walk tests its rows as it
  // reads them.
  const QString Text = Alias + QStringLiteral(R"(."SearchText")");
  const QString Folded = FoldText(Fragment);
  if (ByRow) return {QStringLiteral("strpos(%1, ?) > 0").arg(Text), {Folded}};
  if (Folded.size() > 3) {
    const QString Rare = PostgresProbe::RarePart(Folded, CommonGrams(Db, I.Table));
    // strpos is no operator of the index: the planner leaves it to the rows.
    if (Rare != Folded)
      return {QStringLiteral(R"((%1 LIKE ? ESCAPE '\' AND strpos(%1, ?) > 0))").arg(Text),
              {LikeAnywhere(Rare), Folded}};
  }
  return {QStringLiteral(R"(%1 LIKE ? ESCAPE '\')").arg(Text), {LikeAnywhere(Folded)}};
}

// Read row by row, the same folding spelled the cheaper way: translate()
// costs more than lower() itself, replace() a fraction of it.
QString TPostgresBackEnd::Holds(const QString& Expression) const {
  return QStringLiteral("strpos(replace(lower(%1), 'ё', 'е'), ?) > 0").arg(Expression);
}
