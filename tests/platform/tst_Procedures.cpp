// Named procedures through data sets and commands: the parameter list,
// rows, output parameters, the "EXECUTE" form and the one transaction of a
// procedure that writes.
#include "Command.h"
#include "Exceptions.h"
#include "ItemTable.h"
#include "ProcCatalogue.h"

namespace {

// The catalogue is shared by the whole program, while SetUp calls this before each test; the
// static initialiser makes the registration run just once.
void RegisterTestProcedures() {
  static const bool Done = [] {
    TProcCatalogue& C = TProcCatalogue::Instance();
    // Only Caption is declared among the columns, with size 100; ID is left out and takes its type
    // from the query.
    C.Register({QStringLiteral("vxtItemsByCode"),
                {TParameter(QStringLiteral("@KD"), ftFixedChar, pdInput, 1),
                 TParameter(QStringLiteral("@MIN"), ftInteger, pdInput)},
                {{QStringLiteral("Caption"), ftString, 100}},
                false,
                [](TProcContext& X) {
                  // The values fill the question marks in order. An unset @MIN and a Null Count
                  // both become 0, so without a minimum a row with no Count still passes; code H
                  // gives two rows that way, and one with a minimum of 6.
                  X.SetResult(X.Exec(QStringLiteral(R"(SELECT "ID", "Name" AS "Caption" FROM "Item"
                          WHERE "Code" = ? AND COALESCE("Count", 0) >=
                          COALESCE(CAST(? AS INTEGER), 0) ORDER BY "ID")"),
                                     {X.Param("@KD"), X.Param("@MIN")}));
                }});
    C.Register({QStringLiteral("vxtNameOf"),
                {TParameter(QStringLiteral("@ID"), ftInteger, pdInput),
                 TParameter(QStringLiteral("@Name"), ftString, pdOutput, 30),
                 TParameter(QStringLiteral("@RS"), ftInteger, pdInputOutput)},
                {},
                false,
                [](TProcContext& X) {
                  QSqlQuery Q =
                      X.Exec(QStringLiteral(R"(SELECT "Name" FROM "Item" WHERE "ID" = ?)"),
                             {X.Param("@ID")});
                  // Set in both cases: an unknown ID stores Null, which replaces the name left by
                  // an earlier run.
                  X.SetParam("@Name", Q.next() ? Q.value(0) : VarNull());
                  X.SetParam("@RS", X.ParamInt("@RS") * 2);
                }});
    // The one procedure here registered with true: its two updates must stand or fall together.
    C.Register({QStringLiteral("vxtSwapQty"),
                {TParameter(QStringLiteral("@A"), ftInteger, pdInput),
                 TParameter(QStringLiteral("@B"), ftInteger, pdInput),
                 TParameter(QStringLiteral("@FAIL"), ftBoolean, pdInput)},
                {},
                true,
                [](TProcContext& X) {
                  // Runs before the failure check, so that a throw leaves a finished update to
                  // roll back.
                  X.Exec(QStringLiteral(R"(UPDATE "Item" SET "Qty" = 100 WHERE "ID" = ?)"),
                         {X.Param("@A")});
                  if (X.Param("@FAIL").toBool())
                    throw EDatabaseError(QStringLiteral("Перестановка невозможна."));
                  X.Exec(QStringLiteral(R"(UPDATE "Item" SET "Qty" = 200 WHERE "ID" = ?)"),
                         {X.Param("@B")});
                }});
    // Builds its rows in memory and runs no statement. The positions are added as int although the
    // column is declared ftSmallint, and the reader gets a short.
    C.Register({QStringLiteral("vxtLetters"), {}, {}, false, [](TProcContext& X) {
                  TResultSet R;
                  R.Columns = {{QStringLiteral("Letter"), ftFixedChar, 1},
                               {QStringLiteral("Position"), ftSmallint, 0}};
                  for (int I = 0; I < 4; ++I)
                    R.AddRow({QString(QLatin1Char("DHMS"[I])), I});
                  X.SetResult(std::move(R));
                }});
    return true;
  }();
  (void)Done;
}

class Procedures : public TItemTest {
protected:
  void SetUp() override {
    // Comes before any Proc call, because SetCommandText throws on a procedure the catalogue does
    // not hold.
    RegisterTestProcedures();
    TItemTest::SetUp();
  }
  // The command type is set before the text, since giving the text of a stored procedure looks the
  // name up and fills the parameter list; callers can then set parameters without opening first.
  std::unique_ptr<TDataSet> Proc(const QString& Text) {
    auto P = std::make_unique<TDataSet>();
    P->SetConnection(Db);
    P->SetCommandType(cmdStoredProc);
    P->SetCommandText(Text);
    return P;
  }
  // A Null quantity and a missing row both read as 0, so 0 alone does not prove that the row
  // exists.
  int Qty(int Id) {
    QSqlQuery Q = Db->Execute(QStringLiteral(R"(SELECT "Qty" FROM "Item" WHERE "ID" = ?)"), {Id});
    Q.next();
    return Q.value(0).toInt();
  }
};

} // namespace

VX_INSTANTIATE_ENGINES(Procedures);

TEST_P(Procedures, ParameterListAndTypedRows) {
  auto P = Proc(QStringLiteral("vxtItemsByCode;1"));
  // The return value takes index 0, ahead of the two declared parameters, so by index @KD is 1 and
  // @MIN is 2.
  ASSERT_EQ(P->Parameters().Count(), 3);
  EXPECT_EQ(P->Parameters()[0].Name(), QStringLiteral("@RETURN_VALUE"));
  EXPECT_EQ(P->Parameters()[0].Direction(), pdReturnValue);
  EXPECT_EQ(P->Parameters()[1].Name(), QStringLiteral("@KD"));
  P->Parameters()[1].SetValue(QStringLiteral("H"));
  P->Open();
  EXPECT_EQ(P->RecordCount(), 2);
  EXPECT_EQ(P->FieldByName("Caption")->DataType(), ftString);
  EXPECT_EQ(P->FieldByName("Caption")->Size(), 100) << "declared by the procedure";
  EXPECT_EQ(P->FieldByName("ID")->DataType(), ftInteger);
  P->Close();
  P->Parameters()[2].SetValue(6);
  P->Open();
  EXPECT_EQ(P->RecordCount(), 1);
  EXPECT_EQ(P->Parameters()[0].Value().toInt(), 0);

  // No connection is set: the name is turned down by the lookup alone, before anything could run.
  TDataSet Unknown;
  Unknown.SetCommandType(cmdStoredProc);
  EXPECT_THROW(Unknown.SetCommandText(QStringLiteral("NoSuchProc;1")), EDatabaseError);
}

TEST_P(Procedures, OutputAndInputOutputParametersAreReadBack) {
  auto P = Proc(QStringLiteral("vxtNameOf;1"));
  P->Parameters().ParamByName("@ID").SetValue(3);
  P->Parameters().ParamByName("@RS").SetValue(21);
  P->ExecProc();
  EXPECT_EQ(P->Parameters().ParamByName("@Name").Value().toString(), QStringLiteral("Клавиатура"));
  EXPECT_EQ(P->Parameters().ParamByName("@RS").Value().toInt(), 42);
  P->Parameters().ParamByName("@ID").SetValue(99);
  P->ExecProc();
  EXPECT_TRUE(P->Parameters().ParamByName("@Name").IsNull()) << "no stale output";
}

TEST_P(Procedures, AWritingProcedureIsOneTransaction) {
  auto P = Proc(QStringLiteral("vxtSwapQty;1"));
  P->Parameters()[1].SetValue(1);
  P->Parameters()[2].SetValue(2);
  P->Parameters()[3].SetValue(true);
  EXPECT_THROW(P->ExecProc(), EDatabaseError);
  EXPECT_EQ(Qty(1), 2) << "the first update was rolled back";
  EXPECT_EQ(Db->TransactionLevel(), 0);
  P->Parameters()[3].SetValue(false);
  P->ExecProc();
  EXPECT_EQ(Qty(1), 100);
  EXPECT_EQ(Qty(2), 200);
}

TEST_P(Procedures, ExecuteTextCommandAndMemoryRows) {
  // The literal 6 goes to @MIN by its position and only :KD becomes a parameter; unlike the
  // stored-procedure form, the list holds no return value.
  auto Q = MakeQuery(Db, QStringLiteral("EXECUTE vxtItemsByCode :KD, 6"));
  ASSERT_EQ(Q->Parameters().Count(), 1);
  Q->Parameters()[0].SetValue(QStringLiteral("H"));
  Q->Open();
  EXPECT_EQ(Q->RecordCount(), 1);
  EXPECT_EQ(Q->FieldByName("Caption")->AsString(), QStringLiteral("Монитор"));

  auto L = Proc(QStringLiteral("vxtLetters;1"));
  L->Open();
  EXPECT_EQ(L->RecordCount(), 4);
  L->Last();
  EXPECT_EQ(L->FieldByName("Letter")->AsString(), QStringLiteral("S"));
  EXPECT_EQ(L->FieldByName("Position")->Value().metaType().id(), QMetaType::Short);

  TCommand C;
  C.SetConnection(Db);
  C.SetCommandText(QStringLiteral(R"(UPDATE "Item" SET "Qty" = :Q WHERE "ID" = :ID)"));
  C.Parameters().ParamByName("Q").SetValue(8);
  C.Parameters().ParamByName("ID").SetValue(4);
  C.Execute();
  EXPECT_EQ(Qty(4), 8);
}

TEST_P(Procedures, NestedTransactionsBecomeSavepoints) {
  Db->BeginTrans();
  Db->Execute(QStringLiteral(R"(UPDATE "Item" SET "Qty" = 50 WHERE "ID" = 1)"));
  auto P = Proc(QStringLiteral("vxtSwapQty;1"));
  // @B stays unset, because the failure comes before the second update reads it.
  P->Parameters()[1].SetValue(2);
  P->Parameters()[3].SetValue(true);
  EXPECT_THROW(P->ExecProc(), EDatabaseError);
  // Level 1 shows that the failed procedure undid only its own savepoint and left the outer
  // transaction open for the commit.
  EXPECT_EQ(Db->TransactionLevel(), 1);
  Db->CommitTrans();
  EXPECT_EQ(Qty(1), 50) << "the outer work stays";
  EXPECT_EQ(Qty(2), 0) << "the inner work is gone (Qty of item 2 is Null)";
}
