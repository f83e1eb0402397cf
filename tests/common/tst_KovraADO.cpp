// The data-access helpers on both engines.
#include "Exceptions.h"
#include "ItemTable.h"
#include "KovraADO.h"
#include "ProcCatalogue.h"

#include <QSqlQuery>

namespace {

void RegisterHelperProcedures() {
  // SetUp calls this before every test, while the catalogue is shared by the whole process. The
  // static makes the registration run once.
  static const bool Done = [] {
    TProcCatalogue& C = TProcCatalogue::Instance();
    C.Register({QStringLiteral("vxtAllItems"), {}, {}, false, [](TProcContext& X) {
                  X.SetResult(X.Exec(QStringLiteral(R"(SELECT "ID" FROM "Item")")));
                }});
    C.Register({QStringLiteral("vxtEcho"),
                {TParameter(QStringLiteral("@DV"), ftInteger, pdInput),
                 TParameter(QStringLiteral("@KD"), ftFixedChar, pdInput, 1),
                 TParameter(QStringLiteral("@X"), ftUnknown, pdInput)},
                {},
                false,
                [](TProcContext& X) {
                  // The procedure returns its arguments as one row, so a test can read back
                  // through the fields what was bound.
                  TResultSet R;
                  R.Columns = {{QStringLiteral("DV"), ftInteger, 0},
                               {QStringLiteral("KD"), ftString, 10},
                               {QStringLiteral("X"), ftString, 40}};
                  R.AddRow({X.Param("@DV"), X.Param("@KD"), X.Param("@X")});
                  X.SetResult(std::move(R));
                }});
    return true;
  }();
  (void)Done;
}

class KovraADO : public TItemTest {
protected:
  void SetUp() override {
    RegisterHelperProcedures();
    TItemTest::SetUp();
  }
  // The data set comes back closed with its command set; the caller binds and opens it and owns
  // the pointer.
  std::unique_ptr<TDataSet> Echo() {
    auto P = std::make_unique<TDataSet>();
    P->SetConnection(Db);
    P->SetCommandType(cmdStoredProc);
    P->SetCommandText(QStringLiteral("vxtEcho;1"));
    return P;
  }
};

} // namespace

VX_INSTANTIATE_ENGINES(KovraADO);

TEST_P(KovraADO, OpenWithParamsBindsByPositionAfterTheReturnValue) {
  auto P = Echo();
  // Two arguments for three parameters: the one left over must be Null.
  OpenWithParams(P.get(), {42, "H"});
  EXPECT_EQ(P->FieldByName("DV")->AsInteger(), 42);
  EXPECT_EQ(P->FieldByName("KD")->AsString(), QStringLiteral("H"));
  EXPECT_TRUE(P->FieldByName("X")->IsNull());

  // The fourth argument has no parameter to go to and is ignored without an error.
  OpenWithParams(P.get(), {7, 'M', QVariant(QStringLiteral("вариант")), 99});
  EXPECT_EQ(P->FieldByName("KD")->AsString(), QStringLiteral("M"));
  EXPECT_EQ(P->FieldByName("X")->AsString(), QStringLiteral("вариант"));
  OpenWithParams(P.get(), {8});
  EXPECT_TRUE(P->FieldByName("KD")->IsNull()) << "missing arguments bind Null, not the last value";
  EXPECT_TRUE(P->FieldByName("X")->IsNull());

  // A text query has no return value in front, so the first argument goes to :ID itself.
  auto Q = MakeQuery(Db, QStringLiteral(R"(SELECT "Name" FROM "Item" WHERE "ID" = :ID)"));
  OpenWithParams(Q.get(), {3});
  EXPECT_EQ(Q->FieldByName("Name")->AsString(), QStringLiteral("Клавиатура"));

  auto Only = std::make_unique<TDataSet>();
  Only->SetConnection(Db);
  Only->SetCommandType(cmdStoredProc);
  Only->SetCommandText(QStringLiteral("vxtAllItems;1"));
  OpenWithParams(Only.get());
  EXPECT_EQ(Only->RecordCount(), 4);
  // Deleted past the open data set, which can show three rows only if the second call runs the
  // command again.
  Db->Execute(QStringLiteral(R"(DELETE FROM "Item" WHERE "ID" = 4)"));
  OpenWithParams(Only.get());
  EXPECT_EQ(Only->RecordCount(), 3) << "re-queried";
}

TEST_P(KovraADO, OpenWithParamsRefusesA64BitInteger) {
  auto P = Echo();
  // A successful opening first, so that the closed state checked later is the work of the failing
  // call.
  OpenWithParams(P.get(), {1, "S"});
  const qint64 Big = 5;
  try {
    OpenWithParams(P.get(), {2, Big});
    FAIL() << "bound a 64-bit integer";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Неопределённый тип параметра (16)."));
  }
  EXPECT_FALSE(P->Active());
  // Index 0 is the return value, so the first argument sits at 1. It reads 2 and not the earlier
  // 1, because binding goes in order and stops at the refused argument.
  EXPECT_EQ(P->Parameters()[1].Value().toInt(), 2)
      << "parameters bound before it keep their values";
  // A QChar is refused although a plain char was accepted in the case above.
  EXPECT_THROW(OpenWithParams(P.get(), {QChar(u'H')}), EConvertError);
}

TEST_P(KovraADO, ACountIsNotEmptyAndOf32BitsOnBothEngines) {
  auto Q = MakeQuery(Db, QStringLiteral(R"(SELECT COUNT(*) FROM "Item")"));
  Q->Open();
  // The width matters because IsEmptyValue throws on a 64-bit integer, so a count in that type
  // could not be tested for emptiness.
  const QVariant Count = Q->Fields(0)->Value();
  EXPECT_EQ(VarType(Count), varInteger) << "counts are 32-bit on both engines";
  EXPECT_FALSE(IsEmptyValue(Count));
}

TEST(KovraADOValues, IsEmptyValueByType) {
  // Zero, false and a string of one null character count as empty, a space does not. The smallest
  // currency amount, raw 1 or 0.0001, is already not empty, so nothing is rounded before the test.
  struct {
    QVariant Value;
    bool Empty;
  } Cases[] = {
      {QVariant(), true},
      {VarNull(), true},
      {QVariant(0), true},
      {QVariant(3), false},
      {QVariant::fromValue(short(0)), true},
      {QVariant(0.0), true},
      {QVariant(0.5f), false},
      {QVariant::fromValue(TCurrency{}), true},
      {QVariant::fromValue(TCurrency::FromRaw(1)), false},
      {QVariant(QString()), true},
      {QVariant(QString(QChar(0))), true},
      {QVariant(QStringLiteral(" ")), false},
      {QVariant(QByteArray()), true},
      {QVariant(false), true},
      {QVariant(true), false},
      {QVariant(QDate(2024, 1, 1)), false},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(IsEmptyValue(C.Value), C.Empty) << C.Value.typeName();
  try {
    // The value is zero, yet the type decides: an unsupported one throws instead of being taken as
    // empty.
    IsEmptyValue(QVariant(qlonglong(0)));
    FAIL() << "accepted a 64-bit integer";
  } catch (const EVariantError& E) {
    EXPECT_EQ(E.Message(),
              QStringLiteral("Проверка пустого значения. Переменная неопределенного типа 14."));
  }
  EXPECT_THROW(IsEmptyValue(QVariant(uint(0))), EVariantError);
  EXPECT_THROW(IsEmptyValue(VarArrayOf({1})), EVariantError);
}

TEST_P(KovraADO, SetFieldValueAssignsOnlyAChange) {
  auto Q = MakeQuery(Db, QStringLiteral(R"(SELECT * FROM "Item" WHERE "ID" = :ID)"));
  Q->SetUpdateTable(QStringLiteral("Item"), QStringLiteral("ID"));
  OpenWithParams(Q.get(), {1});
  SetFieldValue(Q->FieldByName("Qty"), 2);
  // The text 2 equals the stored number 2, so the comparison is by value and not by type, and no
  // editing starts.
  SetFieldValue(Q->FieldByName("Qty"), QStringLiteral("2"));
  EXPECT_EQ(Q->State(), dsBrowse) << "the same value leaves the state alone";
  // Unlike an ordinary value, Null does not start editing by itself; once the next assignment has
  // done so, the same call succeeds.
  EXPECT_THROW(SetFieldValue(Q->FieldByName("Note"), VarNull()), EDatabaseError)
      << "Null needs the editing state";
  SetFieldValue(Q->FieldByName("Qty"), 3);
  EXPECT_EQ(Q->State(), dsEdit);
  SetFieldValue(Q->FieldByName("Note"), VarNull());
  EXPECT_TRUE(Q->FieldByName("Note")->IsNull());
  EnsureEditing(Q.get());
  EXPECT_EQ(Q->State(), dsEdit);
  Q->Post();
  EXPECT_TRUE(HasRecords(Q.get()));
  EnsureEditing(Q.get());
  EXPECT_EQ(Q->State(), dsEdit);
  Q->Cancel();
  // Two ways to have no records: a closed data set, where the helper answers false and does not
  // throw, and below it an open one whose key -1 matches no row.
  Q->Close();
  EXPECT_FALSE(HasRecords(Q.get()));
  OpenWithParams(Q.get(), {-1});
  EXPECT_FALSE(HasRecords(Q.get()));
}

TEST_P(KovraADO, DeleteByKeyByTheFieldsColumnOrANamedOne) {
  // An invalid value means that no row came back, which is how the deletion is checked.
  auto Number = [&](const char* Sql) {
    QSqlQuery R = Db->Execute(QString::fromUtf8(Sql));
    return R.next() ? R.value(0) : QVariant();
  };
  // The alias gives the Qty value the name of another column of Item, so the field's name and its
  // source differ.
  auto Q =
      MakeQuery(Db, QStringLiteral(R"(SELECT "ID", "Qty" AS "Count" FROM "Item" WHERE "ID" = 3)"));
  Q->Open();
  // "*": the column named like the field, so ID = 3.
  DeleteByKey(QStringLiteral("Item"), Q->FieldByName("ID"), QStringLiteral("*"));
  EXPECT_FALSE(Number(R"(SELECT "ID" FROM "Item" WHERE "ID" = 3)").isValid());
  // A named column: rows whose Count equals the field's value (1, the Qty of item 3).
  Db->Execute(QStringLiteral(R"(UPDATE "Item" SET "Count" = 1 WHERE "ID" = 4)"));
  // Q was not reopened, so it still holds the row of the deleted item 3 and its Count of 1. Item 4
  // matches and goes, leaving 4 - 1 - 1 = 2 rows.
  DeleteByKey(QStringLiteral("Item"), Q->FieldByName("Count"), QStringLiteral("Count"));
  EXPECT_EQ(Number(R"(SELECT COUNT(*) FROM "Item")").toInt(), 2);
}
