/*
 * Moves a whole register from one database into an empty one, possibly on another engine, and sums
 * tables so that two registers can be compared. Copy checks both sides, gives a bare target its
 * schema, then clears and refills the tables in one transaction, coercing each value to the target
 * column's type. Compare reads both databases afresh and reduces each table to a row count and a
 * digest; Copy does not call it, so checking the result is a separate step for the caller.
 */
#include "RegisterCopy.h"

#include "BackEnd.h"
#include "Connection.h"
#include "Exceptions.h"
#include "FieldType.h"
#include "Schema.h"
#include "Transaction.h"
#include "Variant.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QSqlQuery>
#include <QtEndian>

namespace RegisterCopy {
namespace {

// Kept by the migrations: their version, and what a new register starts with.
const QString VersionTable = QStringLiteral("SchemaVersion");
// Rows in these tables do not make a target count as filled; Copy deletes them and brings the
// source's rows instead.
const QStringList OwnRows{QStringLiteral("DocKind"), QStringLiteral("UserInstallDefault")};

// Generated columns are computed by the database itself, so they are neither written nor summed.
QList<TColumnInfo> Stored(TConnection& Db, const QString& Table) {
  QList<TColumnInfo> R;
  for (const TColumnInfo& C : Db.BackEnd().Columns(Db, Table))
    if (!C.Generated) R.append(C);
  return R;
}

QString Select(TConnection& Db, const QString& Table, const QList<TColumnInfo>& Columns) {
  QStringList Names;
  for (const TColumnInfo& C : Columns)
    Names.append(Db.BackEnd().QuoteName(C.Name));
  return QStringLiteral("SELECT %1 FROM %2")
      .arg(Names.join(QStringLiteral(", ")), Db.BackEnd().QuoteName(Table));
}

// A value as it goes into a column of the type: text stays text (an empty
// one is not Null), anything else is brought to the type's storage.
QVariant AsColumn(const TColumnInfo& C, const QVariant& V) {
  if (V.isNull()) return QVariant();
  if (IsTextType(C.DataType)) return V.toString();
  if (C.DataType == ftBlob) return V.toByteArray();
  QVariant R;
  if (TryCoerceValue(C.DataType, V, R)) return R;
  throw EDatabaseError(
      QStringLiteral("Значение «%1» поля «%2» не переносится в другую базу данных.")
          .arg(V.toString().left(100), C.Name));
}

// One text per value whatever the engine it was read from.
QByteArray Canonical(const TColumnInfo& C, const QVariant& V) {
  // A Null gives one byte and an empty text none, so the two differ in the digest.
  if (V.isNull()) return QByteArrayLiteral("\x01");
  if (IsTextType(C.DataType)) return V.toString().toUtf8();
  if (C.DataType == ftBlob) return V.toByteArray();
  QVariant R;
  // A value that does not fit its type is summed by its text, where AsColumn would throw.
  if (!TryCoerceValue(C.DataType, V, R) || R.isNull()) return V.toString().toUtf8();
  switch (C.DataType) {
  case ftBoolean:
    return R.toBool() ? "1" : "0";
  case ftFloat:
    // Seventeen significant digits tell any two different doubles apart.
    return QByteArray::number(R.toDouble(), 'g', 17);
  case ftCurrency:
  case ftBCD:
    return R.value<TCurrency>().ToString().toUtf8();
  case ftDate:
    return R.toDate().toString(Qt::ISODate).toUtf8();
  case ftDateTime:
    return R.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
  default:
    return R.toString().toUtf8();
  }
}

TTableSum Sum(TConnection& Db, const QString& Table) {
  const QList<TColumnInfo> Columns = Stored(Db, Table);
  TTableSum S;
  S.Table = Table;
  // Unsigned, so overflow simply wraps modulo 2^64 and order still does not matter. Adding also
  // lets duplicate rows count, where XOR would cancel a pair. An empty table gives "0".
  quint64 Total = 0;
  auto Rows = Db.BackEnd().OpenReader(Db, Select(Db, Table, Columns), {}, rmStream);
  while (Rows->Next()) {
    QCryptographicHash H(QCryptographicHash::Sha1);
    for (int I = 0; I < Columns.size(); ++I) {
      H.addData(Canonical(Columns[I], Rows->Value(I)));
      // The separator marks where a value ends: without it "ab", "c" and "a", "bc" would hash
      // alike.
      H.addData(QByteArrayView("\x1F", 1));
    }
    // A sum of the rows' hashes: the same whatever order they are read in.
    Total += qFromBigEndian<quint64>(H.result().constData());
    ++S.Rows;
  }
  S.Digest = QByteArray::number(Total, 16);
  return S;
}

void CheckCanCopy(TConnection& From, TConnection& To) {
  const int Version = Schema::Version(From);
  if (Version == 0)
    throw EDatabaseError(QStringLiteral("В исходной базе данных нет реестра: копировать нечего."));
  if (Version != Schema::LatestVersion())
    throw EDatabaseError(
        QStringLiteral("Исходная база данных версии схемы %1, а эта программа строит версию %2. "
                       "Сначала обновите её (откройте программой или vxdb), затем копируйте; "
                       "ничего не скопировано.")
            .arg(Version)
            .arg(Schema::LatestVersion()));
  const int Target = Schema::Version(To);
  if (Target == 0) return;
  // A target at another schema version is refused without looking at its rows.
  bool Empty = Target == Schema::LatestVersion();
  for (const QString& T : To.BackEnd().Tables(To)) {
    if (!Empty) break;
    if (T == VersionTable || OwnRows.contains(T)) continue;
    QSqlQuery Q = To.Execute(QStringLiteral("SELECT 1 FROM %1").arg(To.BackEnd().QuoteName(T)) +
                             QStringLiteral(" LIMIT 1"));
    Empty = !Q.next();
  }
  if (!Empty)
    throw EDatabaseError(QStringLiteral("Целевая база данных не пуста: реестр копируется только в "
                                        "пустую базу. Ничего не скопировано."));
}

void CopyRows(TConnection& From, TConnection& To, const QString& Table, const TProgress& Progress) {
  const QList<TColumnInfo> Columns = Stored(To, Table);
  auto Rows = From.BackEnd().OpenReader(From, Select(From, Table, Columns), {}, rmStream);
  auto Writer = To.BackEnd().OpenWriter(To, Table, Columns);
  qint64 Count = 0;
  QVariantList Row;
  Row.reserve(Columns.size());
  while (Rows->Next()) {
    Row.clear();
    for (int I = 0; I < Columns.size(); ++I)
      Row.append(AsColumn(Columns[I], Rows->Value(I)));
    Writer->Write(Row);
    // With 250000 rows this reports 100000 and 200000, and the call after the loop reports 250000.
    if (++Count % 100000 == 0 && Progress) Progress(Table, Count);
  }
  Writer->Finish();
  if (Progress) Progress(Table, Count);
}

// A table that does not go in stops the copy, and says which it was.
void CopyTable(TConnection& From, TConnection& To, const QString& Table,
               const TProgress& Progress) {
  try {
    CopyRows(From, To, Table, Progress);
  } catch (const Exception& E) {
    throw EDatabaseError(
        QStringLiteral("Таблица «%1» не скопирована: %2 Целевая база данных оставлена пустой.")
            .arg(Table, E.Message()),
        E.Detail());
  }
}

} // namespace

// A table that refers to itself is whole within one statement.
QStringList InOrder(TConnection& Db) {
  const QStringList All = Db.BackEnd().Tables(Db);
  const QMultiHash<QString, QString> Refs = Db.BackEnd().References(Db);
  QStringList R;
  QSet<QString> Done;
  bool Moved = true;
  // Each pass takes the tables whose referenced tables are already placed. If A refers to B and B
  // to C, listed A, B, C, the passes place C, then B, then A. A pass that places nothing ends the
  // loop.
  while (R.size() < All.size() && Moved) {
    Moved = false;
    for (const QString& T : All) {
      if (Done.contains(T)) continue;
      bool Ready = true;
      for (const QString& P : Refs.values(T))
        if (P != T && !Done.contains(P) && All.contains(P)) Ready = false;
      if (!Ready) continue;
      R.append(T);
      Done.insert(T);
      Moved = true;
    }
  }
  // Tables that refer to each other in a ring never become ready; they go last in listed order, so
  // no table is lost.
  for (const QString& T : All)
    if (!Done.contains(T)) R.append(T);
  return R;
}

QStringList TCopied::Differing() const {
  QStringList R;
  // Pairs the lists by position, so both must follow the same table order, as Compare fills them.
  // A table with no counterpart in To counts as differing.
  for (int I = 0; I < From.size(); ++I)
    if (I >= To.size() || From[I].Rows != To[I].Rows || From[I].Digest != To[I].Digest)
      R.append(From[I].Table);
  return R;
}

QList<TTableSum> Sums(TConnection& Db) {
  QList<TTableSum> R;
  for (const QString& T : Db.BackEnd().Tables(Db))
    R.append(Sum(Db, T));
  return R;
}

void Copy(TConnection& From, TConnection& To, const TProgress& Progress) {
  CheckCanCopy(From, To);
  // Done before the transaction below opens, which therefore does not cover it.
  if (Schema::Version(To) == 0) Schema::Migrate(To);
  const QStringList Order = InOrder(To);
  {
    TTransaction T(To);
    To.BackEnd().WithoutTriggers(To, [&] {
      // Backwards through the order, so that referring rows go before the rows they refer to. The
      // version table is skipped here and in the copying, as the target keeps its own.
      for (auto It = Order.crbegin(); It != Order.crend(); ++It)
        if (*It != VersionTable)
          To.Execute(QStringLiteral("DELETE FROM ") + To.BackEnd().QuoteName(*It));
      for (const QString& Table : Order)
        if (Table != VersionTable) CopyTable(From, To, Table, Progress);
    });
    // The keys given so far, so that a key is never given twice: a deleted
    // row's key stays its own.
    const QHash<QString, qint64> Last = From.BackEnd().LastKeys(From);
    for (const QString& Table : Order) {
      for (const TColumnInfo& C : Stored(To, Table)) {
        if (!C.Identity) continue;
        QSqlQuery Q =
            To.Execute(QStringLiteral("SELECT MAX(%1) FROM %2")
                           .arg(To.BackEnd().QuoteName(C.Name), To.BackEnd().QuoteName(Table)));
        const qint64 Max = Q.next() ? Q.value(0).toLongLong() : 0;
        // The larger of the two wins: if the source has given keys up to 120 but its highest
        // remaining row is 100, 120 is set. An empty table has a Null maximum, read as 0.
        To.BackEnd().SetLastKey(To, Table, C.Name, std::max(Max, Last.value(Table)));
      }
    }
    T.Commit();
  }
  To.BackEnd().AfterBulkLoad(To);
}

TCopied Compare(TConnection& From, TConnection& To) {
  TCopied R;
  const QStringList Tables = From.BackEnd().Tables(From);
  // The source's table list drives both sides, which keeps the two lists parallel for Differing; a
  // table that only the target has is not compared.
  for (const QString& Table : Tables) {
    R.From.append(Sum(From, Table));
    R.To.append(Sum(To, Table));
  }
  return R;
}

} // namespace RegisterCopy
