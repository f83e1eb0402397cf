/*
 * Produces the SQL text, bound values, field types and user messages that differ between SQLite
 * and PostgreSQL. The engine given at construction is the sole state, so the methods need no order
 * among themselves. Values go out through ToDriver; result columns come back through
 * DescribeColumn, which tries the declared type or the server's type number first and the driver's
 * Qt type second. ErrorMessage asks IsConflict before it sorts constraint failures, by error code
 * on PostgreSQL and by message text on SQLite.
 */
#include "Dialect.h"

#include "Exceptions.h"
#include "Variant.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>
#include <sqlite3.h>

QString TDialect::QuoteName(const QString& Name) const {
  QString N = Name;
  // A quote inside the name is doubled, or it would end the identifier early: a"b becomes "a""b".
  N.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + N + QLatin1Char('"');
}

// Column and Value go into the SQL as they stand, so the caller passes a quoted name and a
// placeholder or finished expression.
QString TDialect::NullSafeEquals(const QString& Column, const QString& Value,
                                 TFieldType Type) const {
  QString L = Column, R = Value;
  // Money is kept as a floating-point number by SQLite; compare it at its scale.
  if (IsSQLite() && (Type == ftCurrency || Type == ftBCD)) {
    // Both sides are rounded because ToDriver binds money as a double here: 0.30000000000000004
    // and 0.3 both become 0.3 and match. ROUND of Null stays Null, so the Null case still works.
    L = QStringLiteral("ROUND(%1, 4)").arg(Column);
    R = QStringLiteral("ROUND(%1, 4)").arg(Value);
  }
  // With a plain "=" two Nulls compare as Null, and a WHERE clause would drop the row; IS yields
  // true for them.
  if (IsSQLite()) return L + QStringLiteral(" IS ") + R;
  return L + QStringLiteral(" IS NOT DISTINCT FROM ") + R;
}

QString TDialect::Upper(const QString& Expression) const {
  // SQLite's own upper() knows only ASCII; the connection registers VX_UPPER.
  if (IsSQLite()) return QStringLiteral("VX_UPPER(%1)").arg(Expression);
  // PostgreSQL folds by the collation in force, so Cyrillic letters depend on the database's
  // locale.
  return QStringLiteral("UPPER(%1)").arg(Expression);
}

QString TDialect::BeginTransaction() const {
  // IMMEDIATE takes the write lock at once, so two writers wait for each other
  // instead of failing when the second one upgrades its read lock.
  return IsSQLite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
}

// Builds the text and leaves throwing to the caller. ToDriver passes no field, because it sees
// just the value, and so gets the general wording.
QString TDialect::NulRefusal(const QString& Field) {
  const QString Where = Field.isEmpty() ? QStringLiteral("Текст") : QStringLiteral("Текст поля «%1»").arg(Field);
  return Where + QStringLiteral(" содержит недопустимый символ с кодом 0; такой текст нельзя "
                                "сохранить. Уберите этот символ и повторите.");
}

QVariant TDialect::ToDriver(const QVariant& V) const {
  if (VarIsClear(V)) {
    // A Null keeps a type the driver knows.
    return QVariant(QMetaType::fromType<QString>());
  }
  switch (V.metaType().id()) {
  case QMetaType::QDate:
    return V.toDate().toString(Qt::ISODate);
  case QMetaType::QDateTime: {
    const QDateTime DT = V.toDateTime();
    // Milliseconds are written when there are some: "2024-01-15 10:30:00", but "2024-01-15
    // 10:30:00.250". The plain form has the 19 characters that ParseStoredDay reads quickly. No
    // time zone is written.
    const QString Ms = DT.time().msec() ? QStringLiteral(".zzz") : QString();
    return DT.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss") + Ms);
  }
  case QMetaType::QTime:
    return V.toTime().toString(QStringLiteral("HH:mm:ss"));
  // ftSmallint values are stored as short; widening to int keeps the value.
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::SChar:
  case QMetaType::UChar:
    return V.toInt();
  case QMetaType::Bool:
    // SQLite has no boolean storage class. The numbers agree with BooleanLiteral, so bound values
    // and literals compare equal.
    if (IsSQLite()) return V.toBool() ? 1 : 0;
    return V;
  default:
    break;
  }
  // Text alone is checked; a byte array passes, since zero bytes are ordinary in binary data.
  if (V.metaType().id() == QMetaType::QString && V.toString().contains(QChar(0)))
    // PostgreSQL cannot hold it and SQLite would cut the text there for most
    // readers: refused alike on both, before it reaches the engine.
    throw EDatabaseError(NulRefusal());
  // PostgreSQL receives money as text, not through a double. SQLite gets a number, which is why
  // NullSafeEquals rounds.
  if (V.metaType() == QMetaType::fromType<TCurrency>()) {
    const TCurrency C = V.value<TCurrency>();
    return IsSQLite() ? QVariant(C.ToDouble()) : QVariant(C.ToString());
  }
  return V;
}

TFieldType TDialect::TypeFromDeclared(const QString& Declared, int& Size) {
  Size = 0;
  QString T = Declared.trimmed().toLower();
  // Captures the first number in parentheses and accepts a second without keeping it:
  // "numeric(19,4)" gives 19.
  static const QRegularExpression SizeRe(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*\\d+\\s*)?\\)"));
  const auto M = SizeRe.match(T);
  int Declared1 = 0;
  if (M.hasMatch()) {
    Declared1 = M.captured(1).toInt();
    // Cuts from the parenthesis to the end, so "character varying(30)" leaves "character varying"
    // with 30 and "timestamp(3) without time zone" leaves "timestamp".
    T = T.left(M.capturedStart()).trimmed();
  }
  if (T.startsWith(u"varchar") || T.startsWith(u"character varying") || T.startsWith(u"nvarchar") ||
      T == u"varying character") {
    Size = Declared1;
    return ftString;
  }
  if (T == u"char" || T == u"character" || T == u"nchar" || T == u"bpchar" || T == u"\"char\"") {
    // In SQL a CHAR without a length holds one character.
    Size = Declared1 > 0 ? Declared1 : 1;
    return ftFixedChar;
  }
  if (T == u"text" || T == u"clob" || T == u"ntext") return ftMemo;
  if (T == u"smallint" || T == u"int2" || T == u"tinyint") return ftSmallint;
  if (T == u"integer" || T == u"int" || T == u"int4" || T == u"mediumint" || T == u"serial")
    return ftInteger;
  if (T == u"bigint" || T == u"int8" || T == u"bigserial") return ftLargeint;
  if (T == u"boolean" || T == u"bool" || T == u"bit") return ftBoolean;
  if (T == u"real" || T == u"float" || T == u"double" || T == u"double precision" ||
      T == u"float4" || T == u"float8")
    return ftFloat;
  // Precision and scale are dropped: "numeric(10,2)" is ftBCD too, with Size left at 0.
  if (T == u"numeric" || T == u"decimal" || T == u"money") return ftBCD;
  if (T == u"date") return ftDate;
  // The prefix test accepts "time without time zone"; timestamps begin with the same letters and
  // must be excluded to reach the next line.
  if (T.startsWith(u"time") && !T.startsWith(u"timestamp")) return ftTime;
  if (T.startsWith(u"timestamp") || T == u"datetime") return ftDateTime;
  if (T == u"blob" || T == u"bytea" || T == u"varbinary" || T == u"binary") return ftBlob;
  // DescribeColumn takes this answer as the sign to fall back on the driver's type.
  return ftUnknown;
}

namespace {

// The fallback when a column has no usable declared type or type number. 64-bit integers also
// become ftInteger, whose storage is 32-bit: coercing 3000000000 to it is refused, not wrapped.
// Types without a case are treated as text.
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

// Type numbers of PostgreSQL's built-in types.
TFieldType TypeFromPostgres(int Oid) {
  switch (Oid) {
  case 16:
    return ftBoolean;
  case 17:
    return ftBlob;
  case 18:
    return ftFixedChar;
  case 19:
    return ftString;
  case 20: // bigint: counts and sums; the register's numbers are 32-bit
  case 23: // integer
  case 26: // oid
    return ftInteger;
  case 21:
    return ftSmallint;
  case 25:
    return ftMemo;
  case 700:
  case 701:
    return ftFloat;
  case 790:
  case 1700:
    return ftBCD;
  case 1042:
    return ftFixedChar;
  case 1043:
    return ftString;
  case 1082:
    return ftDate;
  case 1083:
    return ftTime;
  case 1114:
  case 1184:
    return ftDateTime;
  default:
    return ftUnknown;
  }
}

} // namespace

void TDialect::DescribeColumn(const QSqlQuery& Query, int Column, TFieldType& Type,
                              int& Size) const {
  Size = 0;
  const QSqlField F = Query.record().field(Column);
  if (IsSQLite()) {
    const QVariant H = Query.result() ? Query.result()->handle() : QVariant();
    // The handle is an untyped variant, so its type name is checked before the cast. constData
    // points at the pointer held inside, hence the extra level of indirection.
    if (H.isValid() && qstrcmp(H.typeName(), "sqlite3_stmt*") == 0) {
      sqlite3_stmt* Stmt = *static_cast<sqlite3_stmt* const*>(H.constData());
      if (Stmt) {
        // SQLite gives no declared type for an expression such as COUNT(*); such columns go on to
        // the driver's type.
        if (const char* Decl = sqlite3_column_decltype(Stmt, Column)) {
          Type = TypeFromDeclared(QString::fromUtf8(Decl), Size);
          if (Type != ftUnknown) return;
        }
      }
    }
    Type = TypeFromQt(F.metaType());
    return;
  }
  Type = TypeFromPostgres(F.typeID());
  if (Type == ftUnknown) Type = TypeFromQt(F.metaType());
  // The driver reports an unknown length as a negative number; Size then becomes 0, meaning no
  // known limit.
  if (Type == ftString || Type == ftFixedChar) Size = F.length() > 0 ? int(F.length()) : 0;
  if (Type == ftFixedChar && Size <= 0) Size = 1;
}

QString TDialect::IdentityKey(TFieldType Type) const {
  // Type is ignored here: SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER
  // PRIMARY KEY, so BIGINT would be refused.
  if (IsSQLite()) return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
  // BY DEFAULT lets an INSERT supply its own key; GENERATED ALWAYS would reject one.
  return TypeName(Type) + QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
}

// TypeFromDeclared recognises every name returned here, though ftCurrency reads back as ftBCD and
// ftUnknown as ftMemo. Keep the two in step when adding a type.
QString TDialect::TypeName(TFieldType Type, int Size) const {
  switch (Type) {
  case ftString:
    // ftString needs a real Size: the default 0 would give VARCHAR(0).
    return QStringLiteral("VARCHAR(%1)").arg(Size);
  case ftFixedChar:
    return QStringLiteral("CHAR(%1)").arg(Size > 0 ? Size : 1);
  case ftMemo:
    return QStringLiteral("TEXT");
  case ftSmallint:
    return QStringLiteral("SMALLINT");
  case ftInteger:
    return QStringLiteral("INTEGER");
  case ftLargeint:
    return QStringLiteral("BIGINT");
  case ftBoolean:
    return QStringLiteral("BOOLEAN");
  case ftFloat:
    return IsSQLite() ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
  case ftCurrency:
  case ftBCD:
    // Four decimals match TCurrency, which counts in ten-thousandths, and the ROUND in
    // NullSafeEquals.
    return QStringLiteral("NUMERIC(19,4)");
  case ftDate:
    return QStringLiteral("DATE");
  case ftTime:
    return QStringLiteral("TIME");
  case ftDateTime:
    return QStringLiteral("TIMESTAMP");
  case ftBlob:
    return IsSQLite() ? QStringLiteral("BLOB") : QStringLiteral("BYTEA");
  case ftUnknown:
    break;
  }
  return QStringLiteral("TEXT");
}

QString TDialect::BooleanLiteral(bool Value) const {
  if (IsSQLite()) return Value ? QStringLiteral("1") : QStringLiteral("0");
  return Value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

bool TDialect::IsConflict(const QSqlError& Error) const {
  const QString Code = Error.nativeErrorCode();
  // In order: deadlock, serialization failure, lock not available.
  if (IsPostgreSQL()) return Code == u"40P01" || Code == u"40001" || Code == u"55P03";
  // SQLITE_BUSY and SQLITE_LOCKED with their extended codes.
  const int Primary = Code.toInt() & 0xFF;
  // Extended codes keep the primary code in the low byte: 517 & 0xFF is 5, SQLITE_BUSY. An empty
  // code converts to 0 and is no conflict.
  return Primary == SQLITE_BUSY || Primary == SQLITE_LOCKED;
}

QString TDialect::ErrorMessage(const QSqlError& Error) const {
  // A conflict returns at once, without the engine's text that constraint failures get below.
  if (IsConflict(Error))
    return QStringLiteral("Действие не выполнено: другой пользователь в это же время изменял те же "
                          "данные. Повторите действие.");
  QString Native = Error.databaseText().trimmed();
  if (Native.isEmpty()) Native = Error.text().trimmed();
  const QString Code = Error.nativeErrorCode();
  enum { None, ForeignKey, Unique, NotNull, Check, TooLong } Kind = None;
  if (IsPostgreSQL()) {
    if (Code == u"23503")
      Kind = ForeignKey;
    else if (Code == u"23505")
      Kind = Unique;
    else if (Code == u"23502")
      Kind = NotNull;
    else if (Code == u"23514")
      Kind = Check;
    else if (Code == u"22001")
      Kind = TooLong;
    // Messages raised by the database's own code are already the user's.
    if (Code == u"P0001") return Native;
  } else {
    // The order matters: the "length(" test must precede the general CHECK test, which would match
    // the same message. "CHECK constraint failed: length(Name) <= 30" thus becomes TooLong. SQLite
    // does not enforce VARCHAR lengths itself.
    if (Native.contains(u"FOREIGN KEY constraint failed"))
      Kind = ForeignKey;
    else if (Native.contains(u"UNIQUE constraint failed"))
      Kind = Unique;
    else if (Native.contains(u"NOT NULL constraint failed"))
      Kind = NotNull;
    else if (Native.contains(u"CHECK constraint failed: length("))
      Kind = TooLong;
    else if (Native.contains(u"CHECK constraint failed"))
      Kind = Check;
  }
  QString Text;
  switch (Kind) {
  case ForeignKey:
    Text = QStringLiteral("Действие отклонено: запись связана с другими данными "
                          "(на неё ссылаются или она ссылается на отсутствующую запись).");
    break;
  case Unique:
    Text = QStringLiteral("Такая запись уже существует.");
    break;
  case NotNull:
    Text = QStringLiteral("Не заполнено обязательное поле.");
    break;
  case Check:
    Text = QStringLiteral("Значение не удовлетворяет условиям базы данных.");
    break;
  case TooLong:
    Text = QStringLiteral("Текст длиннее, чем допускает поле.");
    break;
  case None:
    // An error of no listed kind keeps the engine's wording, with no heading above it.
    return Native;
  }
  return Text + QLatin1Char('\n') + Native;
}
