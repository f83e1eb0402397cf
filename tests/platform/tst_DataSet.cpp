// Reading through data sets on both engines: typed fields, navigation,
// locate, client-side order, parameters, master–detail and calculated fields.
#include "DataSource.h"
#include "Exceptions.h"
#include "ItemTable.h"
#include "RowReader.h"
#include "Transaction.h"

#include <QDate>

using DataSetRead = TItemTest;
// GetParam() gives a test the engine it runs on. The streaming test below uses it to limit its
// check for leftover transactions to PostgreSQL.
VX_INSTANTIATE_ENGINES(DataSetRead);

namespace {
// Several checks below use row numbers and item IDs interchangeably. That holds only while the
// rows come ordered by ID and the IDs run from 1 to 4.
const QString AllItems = QStringLiteral(R"(SELECT * FROM "Item" ORDER BY "ID")");
}

TEST_P(DataSetRead, FieldsAreTypedAsTheColumns) {
  auto Q = MakeQuery(Db, AllItems);
  Q->Open();
  ASSERT_EQ(Q->RecordCount(), 4);
  // A Size of 0 means the size is not checked, so only Name (30) and Code (1) have theirs
  // compared. The order of the entries does not matter, because fields are looked up by name, but
  // their number must equal the column count.
  struct {
    const char* Name;
    TFieldType Type;
    int Size;
  } Expected[] = {{"ID", ftInteger, 0},   {"Name", ftString, 30},  {"Code", ftFixedChar, 1},
                  {"Qty", ftSmallint, 0}, {"Count", ftInteger, 0}, {"Flag", ftBoolean, 0},
                  {"Made", ftDate, 0},    {"Seen", ftDateTime, 0}, {"Price", ftBCD, 0},
                  {"Note", ftMemo, 0},    {"Data", ftBlob, 0}};
  ASSERT_EQ(Q->FieldCount(), int(std::size(Expected)));
  for (const auto& E : Expected) {
    TField* F = Q->FieldByName(QString::fromLatin1(E.Name));
    EXPECT_EQ(F->DataType(), E.Type) << E.Name;
    if (E.Size) {
      EXPECT_EQ(F->Size(), E.Size) << E.Name;
    }
  }
  EXPECT_EQ(Q->FieldByName("Name")->AsString(), QStringLiteral("Монитор"));
  EXPECT_EQ(Q->FieldByName("Code")->AsString(), QStringLiteral("H"));
  // AsInteger would hide the width of the stored value, so the variant's own type is checked: a
  // smallint has to arrive as a short.
  EXPECT_EQ(Q->FieldByName("Qty")->Value().metaType().id(), QMetaType::Short);
  EXPECT_EQ(Q->FieldByName("Flag")->Value(), QVariant(true));
  EXPECT_EQ(Q->FieldByName("Made")->Value(), QVariant(QDate(2024, 1, 15)));
  EXPECT_EQ(Q->FieldByName("Seen")->AsDateTime(), QDateTime(QDate(2024, 1, 15), QTime(10, 30)));
  // Money is held as an integer in ten-thousandths: 1234.56 becomes 12345600, and the 0.1 of the
  // second item becomes 1000.
  EXPECT_EQ(Q->FieldByName("Price")->AsCurrency().Value, 12345600);
  EXPECT_EQ(Q->FieldByName("Data")->Value().toByteArray(), QByteArray("\x01\x02", 2));
  // The second item holds Null in Qty and Made but a real false in Flag, so this row shows that
  // Null and false are kept apart.
  Q->Next();
  EXPECT_TRUE(Q->FieldByName("Qty")->IsNull());
  EXPECT_TRUE(Q->FieldByName("Made")->IsNull());
  EXPECT_EQ(Q->FieldByName("Flag")->Value(), QVariant(false));
  EXPECT_EQ(Q->FieldByName("Price")->AsCurrency().Value, 1000);
  EXPECT_EQ(Q->FieldByName("price")->FieldName(), QStringLiteral("Price")) << "names ignore case";
  EXPECT_THROW(Q->FieldByName("Nothing"), EDatabaseError);
}

TEST_P(DataSetRead, NavigationAndItsEnds) {
  auto Q = MakeQuery(Db, AllItems);
  Q->Open();
  EXPECT_TRUE(Q->Bof());
  EXPECT_FALSE(Q->Eof());
  EXPECT_EQ(Q->RecNo(), 1);
  // Prior on the first record is a harmless no-op: Bof stays true and the record number stays 1.
  Q->Prior();
  EXPECT_TRUE(Q->Bof());
  EXPECT_EQ(Q->RecNo(), 1);
  QStringList Names;
  for (Q->First(); !Q->Eof(); Q->Next())
    Names.append(Q->FieldByName("Name")->AsString());
  EXPECT_EQ(Names, (QStringList{"Монитор", "мышь", "Клавиатура", "Accumulator"}));
  // Eof is a flag raised by the Next that finds no further row. The cursor itself stays on the
  // last record, so RecNo is 4 here and not 5.
  EXPECT_EQ(Q->RecNo(), 4);
  Q->Last();
  EXPECT_TRUE(Q->Eof());
  // Moving back two from record 4 lands on record 2.
  Q->MoveBy(-2);
  EXPECT_EQ(Q->RecNo(), 2);
  // A record number beyond the end is clamped to the last record and raises no error.
  Q->SetRecNo(99);
  EXPECT_EQ(Q->RecNo(), 4);

  auto Empty = MakeQuery(Db, QStringLiteral(R"(SELECT * FROM "Item" WHERE "ID" < 0)"));
  Empty->Open();
  // An empty set is at both ends at once and has record number 0. Its fields can still be read and
  // give Null, and Next leaves the number at 0.
  EXPECT_TRUE(Empty->Bof() && Empty->Eof());
  EXPECT_EQ(Empty->RecNo(), 0);
  EXPECT_TRUE(Empty->FieldByName("Name")->IsNull());
  Empty->Next();
  EXPECT_EQ(Empty->RecNo(), 0);
}

TEST_P(DataSetRead, LocateMatchesOrStays) {
  auto Q = MakeQuery(Db, AllItems);
  Q->Open();
  EXPECT_TRUE(Q->Locate("ID", 3));
  EXPECT_EQ(Q->FieldByName("Name")->AsString(), QStringLiteral("Клавиатура"));
  // The key is converted to the field's type before comparing, so the text "2" finds the integer
  // 2.
  EXPECT_TRUE(Q->Locate("ID", QStringLiteral("2")));
  EXPECT_EQ(Q->RecNo(), 2);
  EXPECT_FALSE(Q->Locate("ID", 42));
  EXPECT_EQ(Q->RecNo(), 2) << "a failed locate does not move";
  // Matching is exact in case and length unless options say otherwise. The same word is refused
  // here and found on the next line with loCaseInsensitive.
  EXPECT_FALSE(Q->Locate("Name", QStringLiteral("МЫШЬ")));
  EXPECT_TRUE(Q->Locate("Name", QStringLiteral("МЫШЬ"), loCaseInsensitive));
  // With loPartialKey the key need only begin the field's text: "клав" matches "Клавиатура" once
  // case is ignored too.
  EXPECT_TRUE(Q->Locate("Name", QStringLiteral("клав"), loCaseInsensitive | loPartialKey));
  EXPECT_EQ(Q->RecNo(), 3);
  // Semicolons separate the field names, and the array supplies one value for each in the same
  // order. Code "H" with Qty 2 is the first item.
  EXPECT_TRUE(Q->Locate("Code;Qty", VarArrayOf({QStringLiteral("H"), 2})));
  EXPECT_EQ(Q->RecNo(), 1);
  // Unlike SQL's equality, Locate treats a Null key as matching a Null field, so it finds the
  // second item, which has no quantity.
  EXPECT_TRUE(Q->Locate("Qty", VarNull()));
  EXPECT_EQ(Q->RecNo(), 2);
  // A key that cannot be converted to the field's type counts as not found; the caller gets false,
  // not an exception.
  EXPECT_FALSE(Q->Locate("ID", QStringLiteral("not a number")));
}

TEST_P(DataSetRead, ClientOrderIsStableAndKeepsTheRecord) {
  auto Q = MakeQuery(Db, AllItems);
  Q->Open();
  Q->Locate("ID", 3);
  // DESC applies only to the field it follows, so Name still sorts ascending. The trailing
  // semicolon is accepted and adds no further key.
  Q->SetIndexFieldNames(QStringLiteral("Count DESC;Name;"));
  QStringList Names;
  for (Q->First(); !Q->Eof(); Q->Next())
    Names.append(Q->FieldByName("Name")->AsString());
  // Count: 10, 5, 5, Null → descending puts Null last; equal counts by name (case ignored).
  EXPECT_EQ(Names, (QStringList{"Монитор", "Клавиатура", "мышь", "Accumulator"}));

  Q->Locate("ID", 2);
  // Sorting moves rows under the cursor, so the data set has to follow the record and not its
  // number. Item 2 stays current, and First then shows it leading the order because its Qty is
  // Null.
  Q->SetIndexFieldNames(QStringLiteral("Qty"));
  EXPECT_EQ(Q->FieldByName("ID")->AsInteger(), 2) << "the current record stays current";
  Q->First();
  EXPECT_TRUE(Q->FieldByName("Qty")->IsNull()) << "Null sorts first";

  // Clearing the index fields brings back the order in which the query returned the rows, here by
  // ID.
  Q->SetIndexFieldNames(QString());
  Q->First();
  EXPECT_EQ(Q->FieldByName("ID")->AsInteger(), 1);
  Q->Last();
  EXPECT_EQ(Q->FieldByName("ID")->AsInteger(), 4);

  Q->SetIndexFieldNames(QStringLiteral("Price DESC"));
  Q->Requery();
  Q->First();
  EXPECT_EQ(Q->FieldByName("ID")->AsInteger(), 1) << "the order survives a re-query";
  // An unknown field name is refused when the order is set, not later when the rows are read.
  EXPECT_THROW(Q->SetIndexFieldNames(QStringLiteral("Missing")), EDatabaseError);
}

TEST_P(DataSetRead, ParametersBindByNameAndRepeat) {
  auto Q = MakeQuery(Db, QStringLiteral(R"(SELECT "Name" FROM "Item" WHERE "Count" = :C OR
      "ID" = :ID OR "Qty" = :C ORDER BY "ID")"));
  // The text mentions :C twice and :ID once, yet there are two parameters: a repeated name is one
  // parameter, and a single value serves each place it occurs.
  ASSERT_EQ(Q->Parameters().Count(), 2);
  Q->Parameters().ParamByName("C").SetValue(5);
  Q->Parameters().ParamByName("ID").SetValue(4);
  Q->Open();
  // Count = 5 brings items 2 and 3, and ID = 4 brings the last one, which makes three rows.
  EXPECT_EQ(Q->RecordCount(), 3);
  Q->Close();
  // In SQL a comparison with Null is never true, so both conditions on :C drop out and only the
  // row with ID 4 remains. The new value takes effect with the Open that follows.
  Q->Parameters().ParamByName("C").SetValue(VarNull());
  Q->Open();
  EXPECT_EQ(Q->RecordCount(), 1) << "Null matches nothing";
  EXPECT_THROW(Q->Parameters().ParamByName("X"), EDatabaseError);

  // Question marks and names in comments and quotes are text, on both engines.
  auto Commented =
      MakeQuery(Db, QStringLiteral(R"(SELECT "Name", '?:x' AS "Q" FROM "Item" -- which? :C
                                                   WHERE "ID" = /* why? */ :ID)"));
  // Only :ID counts. The quoted '?:x', the :C after the dashes and the question mark in the block
  // comment must reach the engine unchanged. The line break inside the raw string matters as well,
  // since it ends the dashed comment before WHERE.
  ASSERT_EQ(Commented->Parameters().Count(), 1);
  Commented->Parameters().ParamByName("ID").SetValue(4);
  Commented->Open();
  ASSERT_EQ(Commented->RecordCount(), 1);
  EXPECT_EQ(Commented->FieldByName("Q")->AsString(), QStringLiteral("?:x"));
}

TEST_P(DataSetRead, TableOpenedByName) {
  TDataSet T;
  T.SetConnection(Db);
  // With cmdTable the command text is a bare table name and not a statement, so the data set has
  // to produce the query itself.
  T.SetCommandType(cmdTable);
  T.SetCommandText(QStringLiteral("Item"));
  T.Open();
  EXPECT_EQ(T.RecordCount(), 4);
  EXPECT_NE(T.FindField("Price"), nullptr);
}

TEST_P(DataSetRead, DeclaredAndCalculatedFields) {
  auto Q = MakeQuery(Db, AllItems);
  // Once data fields are declared, Open creates no others, so the set has three fields and not
  // eleven. The declared size also wins: Name reports 20 although the column holds 30.
  Q->AddField("ID", ftInteger)->SetReadOnly(true);
  Q->AddField("Name", ftString, 20);
  TField* Hex = Q->AddField("HEXCode", ftString, 4, fkCalculated);
  // Assigning a field in browse state normally throws; inside this handler the calculated field
  // accepts a value. It is set before Open so that the first record is already calculated.
  Q->OnCalcFields = [](TDataSet* D) {
    D->FieldByName("HEXCode")->SetValue(
        QStringLiteral("%1")
            .arg(D->FieldByName("ID")->AsInteger() * 85, 4, 16, QLatin1Char('0'))
            .toUpper());
  };
  Q->Open();
  EXPECT_EQ(Q->FieldCount(), 3) << "only the declared fields";
  EXPECT_EQ(Q->FieldByName("Name")->Size(), 20);
  // The code is ID times 85 as four hexadecimal digits: 1 gives 85, or 0055, and 4 gives 340, or
  // 0154.
  EXPECT_EQ(Hex->AsString(), QStringLiteral("0055"));
  Q->Last();
  EXPECT_EQ(Hex->AsString(), QStringLiteral("0154"));
  // RowValue counts rows from 0, so row 2 is item 3, and 3 × 85 = 255 is 00FF. The cursor stands
  // on the last record at this point, so the value must be calculated for a row that is not
  // current.
  EXPECT_EQ(Q->RowValue(2, Hex->Index()).toString(), QStringLiteral("00FF"));

  auto Bad = MakeQuery(Db, AllItems);
  // A declared data field needs a matching column. Otherwise Open throws and the data set stays
  // closed, not half open.
  Bad->AddField("Missing", ftInteger);
  EXPECT_THROW(Bad->Open(), EDatabaseError);
  EXPECT_FALSE(Bad->Active());
}

TEST_P(DataSetRead, ACalculatedFieldBesideTheResultsFields) {
  auto Q = MakeQuery(Db, AllItems);
  // AddCalcField, unlike the AddField calls in the test above, does not stop Open from creating a
  // field for each column of the result.
  Q->AddCalcField("Twice", ftInteger);
  Q->OnCalcFields = [](TDataSet* D) {
    D->FieldByName("Twice")->SetValue(D->FieldByName("ID")->AsInteger() * 2);
  };
  Q->Open();
  // Subtracting the calculated field leaves the number of columns. As indexes start at 0, that
  // number is also the index of the field placed after them.
  const int Columns = Q->FieldCount() - 1;
  EXPECT_GT(Columns, 1) << "the data fields come from the result";
  EXPECT_EQ(Q->FieldByName("Twice")->Index(), Columns) << "after the columns";
  EXPECT_EQ(Q->FieldByName("Twice")->AsInteger(), 2 * Q->FieldByName("ID")->AsInteger());
  // A re-query keeps it, and it still follows the rows.
  Q->Close();
  // Opening again must neither lose the calculated field nor add a second one, so the field count
  // has to come out the same.
  Q->Open();
  Q->Last();
  EXPECT_EQ(Q->FieldCount(), Columns + 1);
  EXPECT_EQ(Q->FieldByName("Twice")->AsInteger(), 2 * Q->FieldByName("ID")->AsInteger());
}

TEST_P(DataSetRead, DisplayTextFollowsTheFormat) {
  auto Q = MakeQuery(Db, AllItems);
  Q->Open();
  TField* Price = Q->FieldByName("Price");
  EXPECT_EQ(Price->DisplayText(), QStringLiteral("1234,56"));
  // The comma and point in the pattern are placeholders for the separators. The output uses a
  // no-break space between thousands and a comma before the decimals.
  Price->SetDisplayFormat(QStringLiteral("#,##0.00"));
  EXPECT_EQ(Price->DisplayText(), QStringLiteral("1\u00A0234,56"));
  EXPECT_EQ(Q->FieldByName("Made")->DisplayText(), QStringLiteral("15.01.2024"));
  // In the date pattern "nn" stands for minutes, as "mm" is already the month.
  Q->FieldByName("Seen")->SetDisplayFormat(QStringLiteral("dd.mm.yy hh:nn"));
  EXPECT_EQ(Q->FieldByName("Seen")->DisplayText(), QStringLiteral("15.01.24 10:30"));
  EXPECT_EQ(Q->FieldByName("Flag")->DisplayText(), QStringLiteral("Да"));
  // The second item's Made is Null and is shown as empty text, not as some default date.
  Q->Next();
  EXPECT_EQ(Q->FieldByName("Made")->DisplayText(), QString());
}

TEST_P(DataSetRead, DetailFollowsTheMastersRecord) {
  auto Master = MakeQuery(Db, QStringLiteral(R"(SELECT "ID", "Count" FROM "Item" ORDER BY "ID")"));
  TDataSource MasterSource;
  MasterSource.SetDataSet(Master.get());
  auto Detail =
      MakeQuery(Db, QStringLiteral(R"(SELECT "ID", "Name" FROM "Item" WHERE "Count" = :Count)"));
  // The detail's :Count parameter is filled from the master's field of the same name. That is why
  // the master's query selects "Count" and why the detail is opened after the master.
  Detail->SetMasterSource(&MasterSource);
  Master->Open();
  Detail->Open();
  EXPECT_EQ(Detail->RecordCount(), 1);
  int Opens = 0;
  // The handler is attached after the first Open, so Opens counts only the re-queries caused by
  // moving the master.
  Detail->AfterOpen = [&](TDataSet*) { ++Opens; };
  Master->Next(); // Count 5
  EXPECT_EQ(Detail->RecordCount(), 2);
  Master->Next(); // Count 5 again: nothing to re-query
  EXPECT_EQ(Opens, 1);
  // The fourth item's Count is Null. The detail's condition then matches nothing, so it shows no
  // rows and not the items whose Count is Null.
  Master->Next(); // Count Null
  EXPECT_EQ(Detail->RecordCount(), 0);
  Master->Close();
  EXPECT_FALSE(Detail->Active());
  Master->Open();
  EXPECT_TRUE(Detail->Active()) << "a detail closed by its master opens with it";
  EXPECT_EQ(Detail->RecordCount(), 1);
}

TEST_P(DataSetRead, ErrorsCarryTheEnginesText) {
  auto Q = MakeQuery(Db, QStringLiteral(R"(SELECT * FROM "NoSuchTable")"));
  try {
    Q->Open();
    FAIL() << "opened a missing table";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("NoSuchTable"))) << E.what();
  }
  EXPECT_FALSE(Q->Active());
  // An UPDATE produces no result set, and Open insists on one. The statement assigns Qty to
  // itself, so the values stay the same even if it runs.
  auto NoRows = MakeQuery(Db, QStringLiteral(R"(UPDATE "Item" SET "Qty" = "Qty")"));
  EXPECT_THROW(NoRows->Open(), EDatabaseError);
}

TEST_P(DataSetRead, ARowReaderLeftEarlyOrFailingLeavesTheConnectionUsable) {
  const QString Numbers = QStringLiteral(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) ");
  {
    // The inner block matters: the reader's destructor has to release the unfinished result before
    // the connection is used again below.
    TRowReader Reader(*Db, Numbers + QStringLiteral("SELECT i FROM n"));
    ASSERT_TRUE(Reader.Next());
    EXPECT_EQ(Reader.Int(0), 1);
  } // left with thousands of rows unread
  // A failure half-way through the rows (a number too large for an integer
  // where the engine checks; SQLite reads on).
  EXPECT_NO_FATAL_FAILURE({
    try {
      // The product passes the 32-bit limit of 2147483647 at i = 2148, so PostgreSQL fails after
      // more than two thousand good rows. Both outcomes are accepted here; what counts is the
      // state of the connection afterwards.
      TRowReader Reader(*Db, Numbers + QStringLiteral("SELECT CAST(i AS INTEGER) * 1000000 "
                                                      "FROM n"));
      while (Reader.Next()) {
      }
    } catch (const EDatabaseError&) {
    }
  });
  // On a connection still busy with an old result or stuck in a failed transaction, this simple
  // statement would not succeed.
  EXPECT_EQ(Db->Execute(QStringLiteral("SELECT 42")).next(), true);
  TRowReader After(*Db, Numbers + QStringLiteral("SELECT COUNT(*) FROM n"));
  ASSERT_TRUE(After.Next());
  EXPECT_EQ(After.Int(0), 5000);
}

// A streamed reader takes its rows in chunks on PostgreSQL; what the chunks
// hide must not show: every row once and in order, whatever the count, and a
// connection left as it was found, whether the reader ran out, was left early
// or failed, and whether or not the caller had a transaction open.
TEST_P(DataSetRead, AStreamedReaderReadsAllInOrderAndLeavesTheConnectionAsItWas) {
  const QString Numbers = QStringLiteral(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
  const bool Postgres = GetParam() == engPostgreSQL;
  // Outside a transaction block every statement starts its own transaction.
  auto NoTransactionLeft = [&] {
    if (!Postgres) return true;
    // In PostgreSQL now() is fixed at the start of the transaction while statement_timestamp()
    // moves on, so they differ if an earlier statement left a transaction open. pg_cursors lists
    // the cursors that are still open.
    QSqlQuery Q = Db->Execute(QStringLiteral(
        "SELECT now() = statement_timestamp() AND NOT EXISTS (SELECT 1 FROM pg_cursors)"));
    return Q.next() && Q.value(0).toBool();
  };
  for (const int Count : {20000, 16384, 1}) {
    TRowReader Reader(*Db, Numbers + QStringLiteral("SELECT i, 'n' || i FROM n ORDER BY i"),
                      {Count}, rmStream);
    int Expected = 0;
    while (Reader.Next()) {
      // Counting up before comparing ties each row to its exact place: a lost, repeated or swapped
      // row fails at that row, not just in the total.
      ++Expected;
      ASSERT_EQ(Reader.Int(0), Expected);
      ASSERT_EQ(Reader.Text(1), QStringLiteral("n%1").arg(Expected));
    }
    // The loop alone would accept a reader that stops too soon, so the total is compared as well.
    EXPECT_EQ(Expected, Count);
  }
  EXPECT_TRUE(NoTransactionLeft());

  {
    TRowReader Reader(*Db, Numbers + QStringLiteral("SELECT i FROM n"), {20000}, rmStream);
    ASSERT_TRUE(Reader.Next());
  } // left with most rows unread
  EXPECT_TRUE(NoTransactionLeft());

  // The error must come from the constructor itself, as Next is never called on this reader.
  EXPECT_THROW(TRowReader(*Db, QStringLiteral(R"(SELECT * FROM "NoSuchTable")"), {}, rmStream),
               EDatabaseError);
  EXPECT_TRUE(NoTransactionLeft());

  // In the caller's transaction: it goes on after the reader and commits.
  {
    TTransaction T(*Db);
    Db->Execute(QStringLiteral(R"(INSERT INTO "Item" ("Name", "Qty") VALUES ('streamed', 1))"));
    {
      // This reader is abandoned inside the caller's transaction. Its clean-up may release only
      // what it opened itself and must not commit or roll back the caller's work.
      TRowReader Reader(*Db, Numbers + QStringLiteral("SELECT i FROM n"), {20000}, rmStream);
      ASSERT_TRUE(Reader.Next());
    }
    Db->Execute(QStringLiteral(R"(UPDATE "Item" SET "Qty" = 2 WHERE "Name" = 'streamed')"));
    T.Commit();
  }
  EXPECT_TRUE(NoTransactionLeft());
  QSqlQuery Q =
      Db->Execute(QStringLiteral(R"(SELECT "Qty" FROM "Item" WHERE "Name" = 'streamed')"));
  ASSERT_TRUE(Q.next());
  // The value 2 requires both the INSERT made before the reader and the UPDATE made after it to
  // have been committed.
  EXPECT_EQ(Q.value(0).toInt(), 2);
}

// Queries read together come back each with its own rows, in the order
// given, whatever their values; a failed one fails the call with its own
// message, and the connection goes on as before, in the caller's
// transaction or outside one.
TEST_P(DataSetRead, QueriesReadTogetherKeepTheirOwnRowsAndAFailureIsTheirs) {
  const QString Numbers = QStringLiteral(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ");
  auto Read = [&] {
    // The four queries cover rows in order, a text with a quote, a backslash and a percent sign
    // beside a Null, an empty result, and a recursive count. Each carries its own parameters, so a
    // mix-up between queries would show in the values.
    std::vector<TRowReader> R = TRowReader::Together(
        *Db, {{Numbers + QStringLiteral("SELECT i FROM n ORDER BY i"), {3}},
              {QStringLiteral("SELECT ?, ?"), {QStringLiteral("ё'\\%"), QVariant()}},
              {Numbers + QStringLiteral("SELECT i FROM n WHERE i > 10"), {5}},
              {Numbers + QStringLiteral("SELECT COUNT(*) FROM n"), {2000}}});
    EXPECT_EQ(R.size(), size_t(4));
    QList<int> First;
    while (R[0].Next())
      First.append(R[0].Int(0));
    EXPECT_EQ(First, QList<int>({1, 2, 3}));
    EXPECT_TRUE(R[1].Next());
    EXPECT_EQ(R[1].Text(0), QStringLiteral("ё'\\%"));
    EXPECT_TRUE(R[1].IsNull(1));
    EXPECT_FALSE(R[2].Next());
    EXPECT_TRUE(R[3].Next());
    EXPECT_EQ(R[3].Int(0), 2000);
  };
  Read();
  try {
    // The failing query stands between two good ones, so its error has to be picked out from among
    // their results.
    TRowReader::Together(*Db, {{QStringLiteral("SELECT 1"), {}},
                               {QStringLiteral(R"(SELECT * FROM "NoSuchTable")"), {}},
                               {QStringLiteral("SELECT 2"), {}}});
    // ADD_FAILURE lets the test go on to the second Read, where FAIL would return from it at once.
    ADD_FAILURE() << "a query of a missing table was read";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("NoSuchTable"))) << E.what();
  }
  Read();
  {
    TTransaction T(*Db);
    Db->Execute(QStringLiteral(R"(INSERT INTO "Item" ("Name", "Qty") VALUES ('together', 1))"));
    // The row inserted just above is not committed yet, so finding it shows that the queries run
    // inside the caller's transaction.
    std::vector<TRowReader> R = TRowReader::Together(
        *Db, {{QStringLiteral(R"(SELECT "Qty" FROM "Item" WHERE "Name" = ?)"), {"together"}},
              {QStringLiteral("SELECT 1"), {}}});
    ASSERT_TRUE(R[0].Next());
    EXPECT_EQ(R[0].Int(0), 1);
    T.Commit();
  }
  QSqlQuery Q =
      Db->Execute(QStringLiteral(R"(SELECT "Qty" FROM "Item" WHERE "Name" = 'together')"));
  ASSERT_TRUE(Q.next());
  EXPECT_EQ(Q.value(0).toInt(), 1);
}
