// The incoming documents and their kinds, driven through their dialogs.
#include "DBControls.h"
#include "DBGrid.h"
#include "PlacementFixture.h"
#include "dgDocumentEdit.h"
#include "dgDocumentKindList.h"
#include "dgDocumentList.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QToolButton>

using Documents = TPlacementTest;
// GoogleTest runs a TEST_P suite only once it is instantiated, and the alias above gives the
// shared fixture this suite's name.
VX_INSTANTIATE_ENGINES(Documents);

namespace {

// Midnight local time, so that stored dates and expected ones compare equal without a time part.
QDateTime Day(int Y, int M, int D) {
  return QDate(Y, M, D).startOfDay();
}

} // namespace

// All cases run in one opened list, and each search starts from the row the previous one left, so
// the order of the cases is part of the test.
TEST_P(Documents, TheDateSearchLandsOnTheNewestNotNewerThanTheDate) {
  auto Doc = [&](const QDateTime& Date) {
    return Add("Document", "IdDocument", {"DocKind", "DocDate"}, {"N", Date});
  };
  const int Oldest = Doc(Day(2023, 1, 10));
  const int March1 = Doc(Day(2024, 3, 5));
  // The same day twice: the later added of the two has to win the tie.
  const int March2 = Doc(Day(2024, 3, 5));
  const int Newest = Doc(Day(2025, 6, 1));
  struct TCase {
    QDate Picked;
    int Expected;
  } Cases[] = {
      {QDate(2020, 1, 1), Oldest}, // earlier than all: the oldest, and it ends
      {QDate(2026, 1, 1), Newest}, // later than all: the newest
      {QDate(2024, 3, 5), March2}, // the same day: its newest document
      {QDate(2024, 3, 4), Oldest}, // going on down from the current row
      {QDate(2025, 1, 1), March2}, // the current row is older: from the top again
  };
  QList<int> Found;
  // The helper must exist before Run, which is modal: the lambda gets the dialog and drives it,
  // and has to close it at the end so that Run returns.
  TNextModal Helper([&](QWidget* W) {
    auto* L = static_cast<TDocumentListDG*>(W);
    for (const TCase& C : Cases) {
      // Setting the date is the whole search; no button is pressed. After the third case the
      // current row is March2, so 4 March 2024 goes down past March1 to Oldest. From there 1
      // January 2025 is newer than the current row, so the search restarts at the top, passes
      // Newest and stops at March2.
      L->edDateFind->setDate(C.Picked);
      Found.append(L->taDoc->FieldByName(QStringLiteral("ID"))->AsInteger());
    }
    L->btExit->click();
  });
  TDocumentListDG::Run(nullptr);
  QList<int> Expected;
  for (const TCase& C : Cases)
    Expected.append(C.Expected);
  EXPECT_EQ(Found, Expected);
  (void)March1;
}

TEST_P(Documents, ANewDocumentGetsItsDefaultsFromTheFirstChange) {
  const int Firm = Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("ООО «Альфа»")});
  // Taken before the editor runs. The check below accepts this day or the current one, so a run
  // that crosses midnight still passes.
  const QDate Before = QDate::currentDate();
  // Started by the supplier: kind "N" and today.
  {
    TNextModal Helper([&](QWidget* W) {
      auto* D = static_cast<TDocumentEditDG*>(W);
      EXPECT_FALSE(D->btSave->isEnabled()) << "nothing to save before the first change";
      D->lcProd->SetKeyValue(Firm);
      D->btSave->click();
    });
    // The id -1 asks for a new document, and true means that it was saved.
    EXPECT_TRUE(TDocumentEditDG::Run(-1));
  }
  // This pointer is read again after the second run, so the test relies on the editor and its
  // dataset outliving Run.
  TDataSet* Saved = TDocumentEditDG::Instance()->taData;
  EXPECT_EQ(Saved->FieldByName(QStringLiteral("DocKind"))->AsString(), QStringLiteral("N"));
  const QDateTime Date = Saved->FieldByName(QStringLiteral("DocDate"))->AsDateTime();
  EXPECT_TRUE(Date == Before.startOfDay() || Date == QDate::currentDate().startOfDay());
  EXPECT_EQ(Saved->FieldByName(QStringLiteral("DocClient"))->AsInteger(), Firm);

  // Started by the date: the typed date stays, the kind is "N".
  {
    TNextModal Helper([&](QWidget* W) {
      auto* D = static_cast<TDocumentEditDG*>(W);
      // The date is now the first change, so the defaults must fill in the kind without
      // overwriting the date with today.
      D->edDate->SetValue(QDate(2024, 2, 29));
      D->btSave->click();
    });
    EXPECT_TRUE(TDocumentEditDG::Run(-1));
  }
  EXPECT_EQ(Saved->FieldByName(QStringLiteral("DocDate"))->AsDateTime(), Day(2024, 2, 29));
  EXPECT_EQ(Saved->FieldByName(QStringLiteral("DocKind"))->AsString(), QStringLiteral("N"));
}

TEST_P(Documents, DeletingTheNewestLeavesTheNextAndARefusedDeleteLeavesAll) {
  const int Older = Add("Document", "IdDocument", {"DocKind", "DocDate"}, {"N", Day(2024, 1, 1)});
  const int Newest = Add("Document", "IdDocument", {"DocKind", "DocDate"}, {"N", Day(2025, 1, 1)});
  int Current = 0;
  TNextModal Helper([&](QWidget* W) {
    auto* L = static_cast<TDocumentListDG*>(W);
    // The list opens on the newest document, so this deletes Newest and Older becomes current.
    L->btDelete->click();
    Current = L->taDoc->FieldByName(QStringLiteral("ID"))->AsInteger();
    L->btExit->click();
  });
  TDocumentListDG::Run(nullptr);
  EXPECT_EQ(Current, Older);
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT COUNT(*) FROM "Document" WHERE "IdDocument" = ?)"), {Newest})
          .toInt(),
      0);

  // The kind "N" is used by the remaining document: refused, list unchanged.
  int Count = 0;
  QString KindShown;
  TNextModal KindsHelper([&](QWidget* W) {
    auto* L = static_cast<TDocumentKindListDG*>(W);
    KindShown = L->taKind->FieldByName(QStringLiteral("ID"))->AsString();
    Count = L->taKind->RecordCount();
    L->btDelete->click();
    // Count becomes the number of rows that vanished, so 0 means that the refused delete removed
    // nothing.
    Count -= L->taKind->RecordCount();
    L->btExit->click();
  });
  // Deleting the document above may have left messages; clearing them makes the count and the
  // index below refer to the kinds list alone.
  Messages.clear();
  TDocumentKindListDG::Run(nullptr);
  EXPECT_EQ(KindShown, QStringLiteral("N")) << "the most used first";
  EXPECT_EQ(Count, 0);
  // The refusal is the second message, so its text is checked at index 1.
  ASSERT_EQ(Messages.size(), 2);
  EXPECT_TRUE(Messages[1].Text.contains(QStringLiteral("есть документы этого типа")));
}

// The supplier box offers the firms that supply (not those known as
// producers alone); a name typed that is in no row stays in the box, and
// saving says so and keeps the editor open on it.
TEST_P(Documents, TheSupplierBoxOffersSuppliersAndKeepsWhatWasTyped) {
  auto Firm = [&](const char* Name) {
    return Add("Client", "IdClient", {"ClntNameFull"}, {QString::fromUtf8(Name)});
  };
  const int Alpha = Firm("ООО «Альфа»");
  const int Maker = Firm("Самсунг Электроникс");
  const int Both = Firm("ООО «Бета»");
  // Both firms become producers through a model. Only the second is also named in a document,
  // which keeps it among the suppliers, while Альфа is offered although it has neither role. That
  // leaves two of the three.
  for (int Producer : {Maker, Both})
    Model(Kind(QStringLiteral("Монитор %1").arg(Producer)), QStringLiteral("M"), Producer);
  Add("Document", "IdDocument", {"DocKind", "DocClient"}, {"N", Both});
  QStringList Offered, Shown;
  bool OpenAfterRefusal = false, FocusOnBox = false;
  TNextModal Helper([&](QWidget* W) {
    auto* D = static_cast<TDocumentEditDG*>(W);
    // Keyboard focus is given only inside the active window, and the focus check below depends on
    // it.
    QApplication::setActiveWindow(D);
    for (int I = 0; I < D->lcProd->count(); ++I)
      Offered.append(D->lcProd->itemText(I));
    D->lcProd->setFocus();
    TypeText(D->lcProd->lineEdit(), QStringLiteral("Гамма"));
    // Tab leaves the box, which ends the entry; this is the moment when an unknown name could be
    // dropped.
    QTest::keyClick(D->lcProd, Qt::Key_Tab);
    Shown.append(D->lcProd->currentText());
    D->btSave->click();
    OpenAfterRefusal = D->isVisible();
    // In an editable combo box the focus may sit on the inner line edit, so either widget counts.
    FocusOnBox = D->lcProd->hasFocus() || D->lcProd->lineEdit()->hasFocus();
    Shown.append(D->lcProd->currentText());
    // Selecting all lets the new text replace «Гамма». The lower-case beginning «ооо «а» must find
    // «ООО «Альфа»» regardless of case; its last letter is what tells it from «ООО «Бета»».
    D->lcProd->lineEdit()->selectAll();
    TypeText(D->lcProd->lineEdit(), QStringLiteral("ооо «а"));
    QTest::keyClick(D->lcProd, Qt::Key_Tab);
    Shown.append(D->lcProd->currentText());
    D->btSave->click();
  });
  EXPECT_TRUE(TDocumentEditDG::Run(-1));
  EXPECT_EQ(Offered.size(), 2);
  EXPECT_FALSE(Offered.join(QLatin1Char('|')).contains(QStringLiteral("Самсунг")))
      << Offered.join(QLatin1Char('|')).toStdString();
  ASSERT_EQ(Shown.size(), 3);
  EXPECT_EQ(Shown[0], QStringLiteral("Гамма")) << "the typed text stays";
  EXPECT_EQ(Shown[1], QStringLiteral("Гамма"));
  EXPECT_TRUE(Shown[2].contains(QStringLiteral("Альфа")));
  EXPECT_TRUE(OpenAfterRefusal);
  EXPECT_TRUE(FocusOnBox);
  ASSERT_FALSE(Messages.isEmpty());
  EXPECT_EQ(Messages[0].Text, QStringLiteral("Поставщик: «Гамма» нет в списке. Выберите значение "
                                             "из списка или добавьте его в справочник."));
  // The completed text must also have set the key, not just the text shown in the box.
  EXPECT_EQ(TDocumentEditDG::Instance()->taData->FieldByName(QStringLiteral("DocClient"))
                ->AsInteger(),
            Alpha);
}
