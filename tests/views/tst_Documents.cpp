// The documents tab, driven as the user drives it.
#include "DBGrid.h"
#include "DataSet.h"
#include "PlacementFixture.h"
#include "fmDocumentList.h"

#include <QAction>
#include <QDateEdit>

// Runs the documents tab on a database that each test fills itself, and checks which document and
// position become current, which actions are enabled, and what a deletion asks or refuses. A test
// normally adds its rows first and then calls Show, which builds the tab and loads it; rows added
// later appear only after another RefreshDoc. The fixture owns the tab, while the message boxes,
// the answer given to them and the recorded jumps come from the base fixture. The tab has to be
// gone before the base cleans up.
class DocumentsTab : public TPlacementTest {
protected:
  void TearDown() override {
    // GoogleTest destroys the fixture's members only after TearDown, so without this reset the tab
    // would outlive the base's cleanup.
    Tab.reset();
    TPlacementTest::TearDown();
  }
  /// The tab as the main window makes it the first time it is shown.
  TDocumentListFM* Show() {
    // The caller gets a plain pointer that is valid until TearDown or the next Show, which
    // replaces the tab.
    Tab = std::make_unique<TDocumentListFM>();
    // -1 asks for no particular document or position, so the tab settles on the newest document.
    Tab->RefreshDoc(-1, -1);
    return Tab.get();
  }
  // Returns the new document's id. The date is stored as the start of its day, and without a
  // client the column stays null.
  int Doc(const QDate& Date, const QVariant& Number, const QVariant& Client = QVariant()) {
    return Add("Document", "IdDocument", {"DocKind", "DocNumber", "DocDate", "DocClient"},
               {"N", Number, Date.startOfDay(), Client});
  }
  std::unique_ptr<TDocumentListFM> Tab;
};
VX_INSTANTIATE_ENGINES(DocumentsTab);

TEST_P(DocumentsTab, EnableRulesWithNoDocumentsAndADocumentWithoutPositions) {
  TDocumentListFM* F = Show();
  EXPECT_TRUE(F->acInsertDoc->isEnabled());
  EXPECT_TRUE(F->acRefreshDoc->isEnabled());
  // These four need a current document or position, and the table is still empty.
  for (QAction* A : {F->acEditDoc, F->acDeleteDoc, F->acDocPrint, F->acGoDevice})
    EXPECT_FALSE(A->isEnabled()) << A->objectName().toStdString();
  // The row goes straight into the database, so the open tab learns of it only through the
  // RefreshDoc that follows.
  Doc(QDate(2024, 1, 1), "1");
  F->RefreshDoc(-1, -1);
  EXPECT_TRUE(F->acEditDoc->isEnabled());
  EXPECT_FALSE(F->acGoDevice->isEnabled()) << "no positions";
}

TEST_P(DocumentsTab, ItOpensAtTheNewestAndFollowsADocumentAndAPosition) {
  const int Firm = Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("ООО «Альфа»")});
  const int Older = Doc(QDate(2023, 5, 1), "7", Firm);
  const int Newest = Doc(QDate(2024, 3, 5), "12", Firm);
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int V = Device(Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Склад")),
                       Kind(QStringLiteral("ПК")), QStringLiteral("ПК-1"));
  QList<int> Parts;
  // All three positions go to the older document. The newest stays empty, which the deletion part
  // below relies on.
  for (int Position = 1; Position <= 3; ++Position) {
    Parts.append(Component(V, Ram, QStringLiteral("DDR4-%1").arg(Position)));
    Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "DocumentId" = ?,
        "DocumentPosition" = ?, "Price" = 1000 WHERE "IdComponent" = ?)"),
                {Older, Position, Parts.last()});
  }
  TDocumentListFM* F = Show();
  EXPECT_EQ(F->taDoc->FieldByName(QStringLiteral("ID"))->AsInteger(), Newest);
  EXPECT_EQ(F->taSpec->RecordCount(), 0);

  // Asking for position 3 matters because a plain reload would stop at position 1, as the next
  // call with -1 shows.
  F->RefreshDoc(Older, 3);
  EXPECT_EQ(F->taSpec->RecordCount(), 3) << "the positions follow the document";
  EXPECT_EQ(F->taSpec->FieldByName(QStringLiteral("Position"))->AsInteger(), 3);
  F->RefreshDoc(Older, -1);
  EXPECT_EQ(F->taSpec->FieldByName(QStringLiteral("Position"))->AsInteger(), 1);
  F->RefreshDoc(0, -1);
  EXPECT_EQ(F->taDoc->FieldByName(QStringLiteral("ID"))->AsInteger(), Newest)
      << "a missing document leaves the newest";
  // Finds the document from the component alone. Parts counts from 0 and positions from 1, so
  // Parts[1] is position 2.
  F->RefreshComponent(Parts[1]);
  EXPECT_EQ(F->taDoc->FieldByName(QStringLiteral("ID"))->AsInteger(), Older);
  EXPECT_EQ(F->taSpec->FieldByName(QStringLiteral("Position"))->AsInteger(), 2);

  // The date picker moves to the newest document not newer than the date.
  F->dtDoc->setDate(QDate(2024, 1, 1));
  // 1 January 2024 lies between 1 May 2023 and 5 March 2024, so the older document is the match.
  EXPECT_EQ(F->taDoc->FieldByName(QStringLiteral("ID"))->AsInteger(), Older);

  // A document with positions: refused before any confirmation is asked.
  F->acDeleteDoc->trigger();
  // Exactly one message means the refusal came alone, with no question before it.
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(Messages[0].Title, QStringLiteral("Ошибка"));
  EXPECT_TRUE(Messages[0].Text.contains(QStringLiteral("числятся комплектующие")));
  EXPECT_EQ(F->taDoc->RecordCount(), 2);

  // The delete confirmation of one without positions: four lines, no
  // record number.
  Messages.clear();
  // The confirmation is answered with no, so the text can be checked while the document stays.
  Answer = false;
  // The date picker left the older document current, so the empty one has to be selected again.
  F->RefreshDoc(Newest, -1);
  F->acDeleteDoc->trigger();
  ASSERT_EQ(Messages.size(), 1);
  // The message separates its lines with a carriage return, not a line feed. The count is asserted
  // first because the lines are then read by index.
  const QStringList Lines = Messages[0].Text.split(QLatin1Char('\r'));
  ASSERT_EQ(Lines.size(), 4) << Messages[0].Text.toStdString();
  EXPECT_EQ(Lines[0], QStringLiteral("Удалить документ"));
  EXPECT_EQ(Lines[1], QStringLiteral("Накладная № 12 от 05.03.2024"));
  EXPECT_EQ(Lines[2], QStringLiteral("поставщик ООО «Альфа»"));
  EXPECT_TRUE(Lines[3].startsWith(QStringLiteral("сумма 0"))) << Lines[3].toStdString();
  EXPECT_TRUE(Lines[3].endsWith(QLatin1Char('?')));
  EXPECT_EQ(F->taDoc->RecordCount(), 2) << "cancelled";

  // Deleting the newest leaves the next one.
  Answer = true;
  // The cancelled deletion left the newest document current, so the same action can be triggered
  // again without a refresh.
  F->acDeleteDoc->trigger();
  EXPECT_EQ(F->taDoc->RecordCount(), 1);
  EXPECT_EQ(F->taDoc->FieldByName(QStringLiteral("ID"))->AsInteger(), Older);
}

TEST_P(DocumentsTab, DeviceBringsThePlacementTabToThePositionsDevice) {
  const int Older = Doc(QDate(2023, 5, 1), "7");
  const int V = Device(Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Склад")),
                       Kind(QStringLiteral("ПК")), QStringLiteral("ПК-1"));
  const int Part = Component(V, Kind(QStringLiteral("ОЗУ"), "H"), QStringLiteral("DDR4"));
  Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "DocumentId" = ?, "DocumentPosition" = 1
      WHERE "IdComponent" = ?)"),
              {Older, Part});
  // The placement tab must exist before the jump, since the selection is read from it at the end.
  Form(); // the placement tab exists
  TDocumentListFM* F = Show();
  ASSERT_TRUE(F->acGoDevice->isEnabled());
  F->acGoDevice->trigger();
  // The jump carries the device's id, not that of the component in the position.
  EXPECT_EQ(Navigator->Jumps, QStringList{QStringLiteral("place V %1").arg(V)});
  EXPECT_EQ(SelectedKind(), QStringLiteral("V"));
  EXPECT_EQ(SelectedId(), V);
}
