/*
 * Holds the part of a back end that does not depend on the engine, and the defaults an engine
 * inherits when it has nothing of its own to do. Optional hooks do nothing or give a neutral
 * answer, while the file copying operations throw. Values on their way to the database pass
 * through ToDriver, which turns common types into plain ones and leaves the rest to the engine's
 * DriverValue. Errors come back through ErrorMessage, which asks the engine's virtual tests to
 * classify them and then picks the Russian text. The other functions build SQL text or translate
 * column types in both directions.
 */
#include "BackEnd.h"

#include "Exceptions.h"
#include "Variant.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

// The variant's type follows how this row stores the value, not the column's declared type, so one
// column may give different types from row to row. Integers always come out 64 bits wide, and a
// storage kind the engine could not classify is read as text.
QVariant TRowSource::Value(int Column) const {
  switch (Storage(Column)) {
  case stNull:
    return QVariant();
  case stInteger:
    return qlonglong(Int64(Column));
  case stReal:
    return Double(Column);
  case stBlob:
    return Blob(Column);
  case stText:
  case stOther:
    break;
  }
  return Text(Column);
}

void TBackEnd::CheckBeforeOpen(const QString&) const {}

void TBackEnd::ApplyStorageOptions(TConnection&) const {}

void TBackEnd::AfterBulkLoad(TConnection&) const {}

void TBackEnd::RefreshStatistics(TConnection&, const QStringList&) const {}

QStringList TBackEnd::StatisticsForEveryone(const QStringList&) const {
  return {};
}

// The default never blocks an opening: an engine whose databases may be absent has to override
// this together with CreateDatabase, which does nothing here.
bool TBackEnd::DatabaseExists(const QString&, const QString&) const {
  return true;
}

void TBackEnd::CreateDatabase(const QString&, const QString&) const {}

QString TBackEnd::UserName(TConnection&) const {
  // USERNAME is consulted only when USER is not set at all; a USER that is set but empty leads
  // straight to "user". The result is therefore never empty.
  const QString Name = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
  return Name.isEmpty() ? QStringLiteral("user") : Name;
}

namespace {

[[noreturn]] void NoFileCopies() {
  throw EDatabaseError(QStringLiteral(
      "Резервную копию базы данных на сервере делают средствами сервера (например pg_dump); "
      "программа копирует только свою встроенную базу."));
}

} // namespace

void TBackEnd::BackUp(TConnection&, const QString&, const std::function<void(int, int)>&) const {
  NoFileCopies();
}

QString TBackEnd::IntegrityProblem(TConnection&) const {
  return QString();
}

void TBackEnd::HoldAlone(TConnection&) const {
  NoFileCopies();
}

void TBackEnd::RestoreFrom(TConnection&, const QString&) const {
  NoFileCopies();
}

QStringList TBackEnd::OwnerWritesOnly(const QString&) const {
  return {};
}

QString TBackEnd::QuoteName(const QString& Name) const {
  QString N = Name;
  // An inner quote is doubled so that it cannot end the identifier early: a"b becomes "a""b".
  N.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + N + QLatin1Char('"');
}

QString TBackEnd::NulRefusal(const QString& Field) {
  const QString Where =
      Field.isEmpty() ? QStringLiteral("Текст") : QStringLiteral("Текст поля «%1»").arg(Field);
  return Where + QStringLiteral(" содержит недопустимый символ с кодом 0; такой текст нельзя "
                                "сохранить. Уберите этот символ и повторите.");
}

// One after the other where nothing is gained by sending them together.
std::vector<std::unique_ptr<TRowSource>>
TBackEnd::OpenReaders(TConnection& Db, const std::vector<TBoundSql>& Queries) const {
  // The readers keep the order of the queries. If one query throws, the readers already opened are
  // destroyed with the vector, so the caller gets either all of them or none.
  std::vector<std::unique_ptr<TRowSource>> R;
  for (const TBoundSql& Q : Queries)
    R.push_back(OpenReader(Db, Q.Sql, Q.Binds));
  return R;
}

QVariant TBackEnd::ToDriver(const QVariant& V) const {
  // This test comes first because the switch below looks at the type alone, and a Null of a date
  // type would otherwise be formatted as a date.
  if (VarIsClear(V)) {
    // A Null keeps a type the driver knows.
    return QVariant(QMetaType::fromType<QString>());
  }
  switch (V.metaType().id()) {
  case QMetaType::QDate:
    return V.toDate().toString(Qt::ISODate);
  case QMetaType::QDateTime: {
    const QDateTime DT = V.toDateTime();
    // Milliseconds are written only when there are some: 12:30:05.000 gives "12:30:05", and
    // 12:30:05.250 gives "12:30:05.250". A plain time, below, always loses them.
    const QString Ms = DT.time().msec() ? QStringLiteral(".zzz") : QString();
    return DT.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss") + Ms);
  }
  case QMetaType::QTime:
    return V.toTime().toString(QStringLiteral("HH:mm:ss"));
  // The narrow integer types all fit in an int, so DriverValue need not know them.
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::SChar:
  case QMetaType::UChar:
    return V.toInt();
  case QMetaType::QString:
    // No engine holds it faithfully (one refuses, the other cuts the text
    // there for most readers): refused alike, before it reaches the engine.
    if (V.toString().contains(QChar(0))) throw EDatabaseError(NulRefusal());
    return V;
  default:
    return DriverValue(V);
  }
}

TFieldType TBackEnd::TypeFromDeclared(const QString& Declared, int& Size) {
  Size = 0;
  QString T = Declared.trimmed().toLower();
  // Captures the first number in the brackets; a scale is matched but dropped, so "numeric(19,4)"
  // yields 19.
  static const QRegularExpression SizeRe(QStringLiteral(R"(\(\s*(\d+)\s*(?:,\s*\d+\s*)?\))"));
  const auto M = SizeRe.match(T);
  int Declared1 = 0;
  if (M.hasMatch()) {
    Declared1 = M.captured(1).toInt();
    // Everything from the bracket on is cut, including words after it: "timestamp(6) with time
    // zone" is compared below as "timestamp". Size stays 0 except for the string and fixed
    // character types.
    T = T.left(M.capturedStart()).trimmed();
  }
  if (T.startsWith(u"varchar") || T.startsWith(u"character varying") || T.startsWith(u"nvarchar") ||
      T == u"varying character") {
    Size = Declared1;
    return ftString;
  }
  if (T == u"char" || T == u"character" || T == u"nchar" || T == u"bpchar" || T == u"\"char\"") {
    // CHAR without a length means one character in SQL, whereas a VARCHAR without one keeps Size
    // 0, meaning no declared limit.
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
  if (T == u"numeric" || T == u"decimal" || T == u"money") return ftBCD;
  if (T == u"date") return ftDate;
  // Both families are matched by prefix because a time zone phrase may follow the name;
  // "timestamp" also begins with "time" and has to be kept out here.
  if (T.startsWith(u"time") && !T.startsWith(u"timestamp")) return ftTime;
  if (T.startsWith(u"timestamp") || T == u"datetime") return ftDateTime;
  if (T == u"blob" || T == u"bytea" || T == u"varbinary" || T == u"binary") return ftBlob;
  return ftUnknown;
}

QString TBackEnd::TypeName(TFieldType Type, int Size) const {
  switch (Type) {
  case ftString:
    return QStringLiteral("VARCHAR(%1)").arg(Size);
  case ftFixedChar:
    return QStringLiteral("CHAR(%1)").arg(Size > 0 ? Size : 1);
  case ftSmallint:
    return QStringLiteral("SMALLINT");
  case ftInteger:
    return QStringLiteral("INTEGER");
  case ftLargeint:
    return QStringLiteral("BIGINT");
  case ftBoolean:
    return QStringLiteral("BOOLEAN");
  case ftFloat:
    return QStringLiteral("DOUBLE PRECISION");
  // Both exact decimal types share four decimal places, so the precision of an original
  // declaration does not survive a trip through TypeFromDeclared and back.
  case ftCurrency:
  case ftBCD:
    return QStringLiteral("NUMERIC(19,4)");
  case ftDate:
    return QStringLiteral("DATE");
  case ftTime:
    return QStringLiteral("TIME");
  case ftDateTime:
    return QStringLiteral("TIMESTAMP");
  case ftBlob:
    return QStringLiteral("BLOB");
  // Memo and unknown types leave the switch for TEXT, which sets no length.
  case ftMemo:
  case ftUnknown:
    break;
  }
  return QStringLiteral("TEXT");
}

QString TBackEnd::TableText(const QString& CreateTable) const {
  return CreateTable;
}

// The order of the tests matters: conflict, denial and time-out are settled before any constraint
// is looked for. Those three, and a text raised by the register's own triggers, return without
// touching Column, so the caller should initialise it.
QString TBackEnd::ErrorMessage(const QSqlError& Error, QString* Column) const {
  if (IsConflict(Error))
    return QStringLiteral("Действие не выполнено: другой пользователь в это же время изменял те же "
                          "данные. Повторите действие.");
  QString Native = Error.databaseText().trimmed();
  if (Native.isEmpty()) Native = Error.text().trimmed();
  if (IsDenied(Error))
    return QStringLiteral("Действие не выполнено: у вашей учётной записи базы данных нет на него "
                          "прав.");
  if (IsTimedOut(Error))
    return QStringLiteral("Действие не выполнено: база данных занята и не ответила вовремя. "
                          "Повторите позже.");
  const TConstraint Kind = Constraint(Error);
  if (Kind == cnOwnText) return Native; // raised by the register's own code: already the user's
  const QString Name = ConstraintColumn(Error);
  // An empty name is stored too when the engine cannot tell the column; Named then chooses the
  // wording without a field.
  if (Column) *Column = Name;
  auto Named = [&](const char* WithName, const char* Without) {
    return Name.isEmpty() ? QString::fromUtf8(Without) : QString::fromUtf8(WithName).arg(Name);
  };
  switch (Kind) {
  case cnForeignKey:
    return Named("Поле «%1» ссылается на запись, которой нет (возможно, её удалил другой "
                 "пользователь).",
                 "Действие отклонено: запись связана с другими данными (на неё ссылаются или "
                 "она ссылается на отсутствующую запись).");
  case cnUnique:
    return Named("Значение поля «%1» уже есть у другой записи, а оно должно быть у каждой своим.",
                 "Такая запись уже существует.");
  case cnNotNull:
    return Named("Не заполнено обязательное поле «%1».", "Не заполнено обязательное поле.");
  case cnCheck:
    return Named("Значение поля «%1» не подходит: база данных его не принимает.",
                 "Значение не удовлетворяет условиям базы данных.");
  case cnTooLong:
    return Named("Текст поля «%1» длиннее, чем допускает поле.",
                 "Текст длиннее, чем допускает поле.");
  // cnOwnText has already returned above and is listed to keep the switch complete; cnNone goes on
  // to the general message.
  case cnNone:
  case cnOwnText:
    break;
  }
  return QStringLiteral("Действие не выполнено: база данных сообщила об ошибке. Подробности "
                        "записаны в журнал программы.");
}

QString TBackEnd::TextLiteral(const QString& Text) {
  // Doubling the apostrophe keeps it inside the literal: O'Neil becomes 'O''Neil'.
  QString Quoted = Text;
  Quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + Quoted + QLatin1Char('\'');
}

// For the row NEW with columns Name and Synonym this gives COALESCE(NEW."Name", '') || ' ' ||
// COALESCE(NEW."Synonym", ''). Without COALESCE a single Null column would make the whole
// concatenation Null.
QString TTextIndex::Text(const QString& Row) const {
  QStringList R;
  for (const QString& Column : Columns)
    R.append(QStringLiteral(R"(COALESCE(%1."%2", ''))").arg(Row, Column));
  return R.join(QStringLiteral(" || ' ' || "));
}

QString TBackEnd::FoldText(const QString& Text) {
  // Lowering comes first so that a capital "Ё" is caught by the replacement as well: "Ёлка"
  // becomes "елка".
  QString R = Text.toLower();
  R.replace(QChar(0x0451), QChar(0x0435)); // ё → е
  return R;
}
