// The components of a device on the database side: delete, clone, history.
#include "Exceptions.h"
#include "ServerFixture.h"

#include <QDateTime>

using Components = TServerTest;
VX_INSTANTIATE_ENGINES(Components);

// Every column a clone must drop is first given a value, so that an empty one in the clone proves
// it was cleared and not merely never set. The original is then deleted to show that the two rows
// stand apart.
TEST_P(Components, ACloneCarriesTheModelButNotTheItemsReceiptOrNumbers) {
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int Dep = Department(QStringLiteral("ОИТ"));
  const int Pc = Device(Workplace(Dep, QStringLiteral("Склад")), Kind(QStringLiteral("ПК")),
                        QStringLiteral("ПК-1"));
  const int Doc = Add("Document", "IdDocument", {"DocKind"}, {"N"});
  const int Part = Component(Pc, Model(Ram, QStringLiteral("DDR4")));
  // Receipt, numbers, price, warranty and both dates are set directly in the table. Doc is the
  // document whose total and positions are checked after the clone.
  Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "NumberManufact" = 'SN1',
      "CmplNumber" = 'IT-7', "NumberSeller" = 'S-3', "Warranty" = 36, "DocumentId" = ?,
      "DocumentPosition" = 2, "Price" = 4100, "DateSeller" = ?, "DateManufact" = ?
      WHERE "IdComponent" = ?)"),
              {Doc, QDateTime(QDate(2025, 3, 1), QTime()), QDateTime(QDate(2024, 11, 1), QTime()),
               Part});
  // Opens the list anew on each call, so the second reading sees the state after the clone and not
  // rows fetched before it. The sum is compared as the text the list gives.
  auto Sum = [&] {
    auto D = Open("GridDocumentList", {});
    D->Locate(QStringLiteral("ID"), Doc);
    return D->FieldByName("Sum")->AsString();
  };
  const QString SumBefore = Sum();
  Run("CloneComponents", {Part});
  // The test adds a single component, so any row with another key is the clone. The order of the
  // columns here fixes the indexes used below: 0 is the device, 8 the date of placing, 10 the
  // model, 11 the date of manufacture.
  QSqlQuery Q = Db->Execute(QStringLiteral(R"(SELECT "CmplIdDevice", "NumberManufact",
      "CmplNumber", "NumberSeller", "Warranty", "DocumentId", "DocumentPosition", "Price",
      "CmplDateSet", "DateSeller", "CmplIdModel", "DateManufact" FROM "CompleteSet"
      WHERE "IdComponent" <> ?)"),
                            {Part});
  ASSERT_TRUE(Q.next());
  EXPECT_EQ(Q.value(0).toInt(), Pc);
  // 1 to 7 run from "NumberManufact" to "Price" and 9 is "DateSeller". 8, 10 and 11 are skipped
  // because the clone must have them.
  for (int Receipt : {1, 2, 3, 4, 5, 6, 7, 9})
    EXPECT_TRUE(Q.value(Receipt).isNull()) << "column " << Receipt << " is the original item's";
  EXPECT_FALSE(Q.value(8).isNull()) << "installed now";
  EXPECT_EQ(Q.value(10).toInt(),
            Value(QStringLiteral(R"(SELECT "CmplIdModel" FROM "CompleteSet" WHERE "IdComponent" = ?)"),
                  {Part})
                .toInt());
  EXPECT_FALSE(Q.value(11).isNull()) << "the date of manufacture describes the batch";
  EXPECT_EQ(Sum(), SumBefore) << "the document claims no item it did not deliver";
  // One position, the original's: a clone that kept "DocumentId" would make two.
  EXPECT_EQ(Open("GridDocumentPosition", {Doc})->RecordCount(), 1);
  // Only two components exist, so this key belongs to none. The procedure must raise an error
  // rather than quietly clone nothing.
  EXPECT_THROW(Run("CloneComponents", {Part + 100}), EDatabaseError);

  // Deleting the original takes its moves along and leaves the clone as the one "H" component of
  // the device.
  Run("DeleteCompleteSet", {Part});
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "ComponentMove" WHERE "IdComponent" = ?)"),
                  {Part})
                .toInt(),
            0);
  EXPECT_EQ(Column("GridCompleteSet", {Pc, "H"}, "ID").size(), 1);
}

TEST_P(Components, TheHistoryHasOneRowPerStoredMoveNewestFirst) {
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int Pc = Kind(QStringLiteral("ПК"));
  const int Dep = Department(QStringLiteral("ОИТ"));
  const int Wp = Workplace(Dep, QStringLiteral("Склад"));
  const int Pc1 = Device(Wp, Pc, QStringLiteral("ПК-1"));
  const int Pc2 = Device(Wp, Pc, QStringLiteral("ПК-2"));
  const int Part = Component(Pc1, Model(Ram, QStringLiteral("DDR4")));
  const int Doc = Add("Document", "IdDocument", {"DocKind"}, {"N"});
  // Counted again from the database on each call, so every check below sees the step just before
  // it.
  auto Rows = [&] { return Column("GridDisplacement", {Part}, "ID").size(); };
  EXPECT_EQ(Rows(), 1) << "placed when added";

  // The procedure adds no row of its own, however often it runs.
  Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "DocumentId" = ?, "DocumentPosition" = 4
                                WHERE "IdComponent" = ?)"),
              {Doc, Part});
  // Run twice on purpose: the document is written to the move that exists, so a repeat changes
  // nothing and the count stays at 1.
  Run("ExeElementMoveDocument", {Part});
  Run("ExeElementMoveDocument", {Part});
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "DocumentId" FROM "ComponentMove"
                                    WHERE "IdComponent" = ?)"),
                  {Part})
                .toInt(),
            Doc)
      << "the latest place carries the document";

  // A bare update with no procedure call: the move is stored by the database itself when the
  // device changes.
  const QString Move =
      QStringLiteral(R"(UPDATE "CompleteSet" SET "CmplIdDevice" = ? WHERE "IdComponent" = ?)");
  Db->Execute(Move, {Pc1, Part}); // where it stands already: no move
  EXPECT_EQ(Rows(), 1);
  Db->Execute(Move, {Pc2, Part});
  EXPECT_EQ(Rows(), 2);
  // Opened after the second move, so it stands on the newest row, at ПК-2, and Next goes back to
  // ПК-1.
  auto History = Open("GridDisplacement", {Part});
  EXPECT_EQ(History->FieldByName("Place")->AsString(), QStringLiteral("ОИТ › Склад › ПК ПК-2"))
      << "the latest first";
  History->Next();
  EXPECT_EQ(History->FieldByName("Place")->AsString(), QStringLiteral("ОИТ › Склад › ПК ПК-1"));

  // A component without any history gets the row of where it stands.
  Db->Execute(QStringLiteral(R"(DELETE FROM "ComponentMove" WHERE "IdComponent" = ?)"), {Part});
  // Here the same procedure does add a row, since there is none to carry the document. It takes
  // the place from the component, which the last update left on ПК-2.
  Run("ExeElementMoveDocument", {Part});
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(Open("GridDisplacement", {Part})->FieldByName("Place")->AsString(),
            QStringLiteral("ОИТ › Склад › ПК ПК-2"));
}
