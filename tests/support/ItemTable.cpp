/*
 * Creates the item table and its four rows through whatever back end the connection has, so the
 * column types come from TBackEnd and the SQL text stays the same for each engine. The fixture
 * runs it on the fresh database that the base SetUp opened, and MakeQuery hands out data sets that
 * are not yet opened.
 */
#include "ItemTable.h"

#include <QDate>
#include <QDateTime>

void CreateItemTable(TConnection* Db) {
  const TBackEnd& D = Db->BackEnd();
  // The first arg call fills %1 to %9, the second %10 and %11.
  Db->Execute(QStringLiteral(R"(CREATE TABLE "Item" ("ID" %1, "Name" %2 NOT NULL, "Code" %3,
      "Qty" %4, "Count" %5, "Flag" %6, "Made" %7, "Seen" %8, "Price" %9, "Note" %10, "Data" %11))")
                  .arg(D.IdentityKey(ftInteger), D.TypeName(ftString, 30),
                       D.TypeName(ftFixedChar, 1), D.TypeName(ftSmallint), D.TypeName(ftInteger),
                       D.TypeName(ftBoolean), D.TypeName(ftDate), D.TypeName(ftDateTime),
                       D.TypeName(ftBCD))
                  .arg(D.TypeName(ftMemo), D.TypeName(ftBlob)));
  const QString Insert = QStringLiteral(
      R"(INSERT INTO "Item" ("Name", "Code", "Qty", "Count", "Flag", "Made", "Seen",
          "Price", "Note", "Data") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?))");
  const QVariant N;
  // The rows repeat Code H and Count 5 and mix Cyrillic with Latin names, so order and filter
  // results depend on them.
  Db->Execute(Insert, {QStringLiteral("Монитор"), QStringLiteral("H"), 2, 10, true,
                       QDate(2024, 1, 15), QDateTime(QDate(2024, 1, 15), QTime(10, 30)),
                       QVariant::fromValue(TCurrency::FromRaw(12345600)), QStringLiteral("заметка"),
                       QByteArray("\x01\x02", 2)});
  Db->Execute(Insert, {QStringLiteral("мышь"), QStringLiteral("M"), N, 5, false, N, N,
                       QVariant::fromValue(TCurrency::FromRaw(1000)), N, N});
  Db->Execute(Insert,
              {QStringLiteral("Клавиатура"), QStringLiteral("H"), 1, 5, true, QDate(2023, 12, 1), N,
               QVariant::fromValue(TCurrency::FromRaw(999900)), N, N});
  // The one row where Count, Flag and Price have no value.
  Db->Execute(Insert, {QStringLiteral("Accumulator"), QStringLiteral("S"), 3, N, N, N, N, N, N, N});
}

std::unique_ptr<TDataSet> MakeQuery(TConnection* Db, const QString& Sql) {
  auto Q = std::make_unique<TDataSet>();
  Q->SetConnection(Db);
  Q->SetCommandText(Sql);
  return Q;
}

void TItemTest::SetUp() {
  TEngineTest::SetUp();
  // A skip or fatal failure in the base SetUp returns only from that function, and Db is then
  // still null.
  if (IsSkipped() || HasFatalFailure()) return;
  CreateItemTable(Db);
}
