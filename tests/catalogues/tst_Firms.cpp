// The firms and trademarks catalogues, driven through their dialogs.
#include "DBControls.h"
#include "DBGrid.h"
#include "PlacementFixture.h"
#include "dgFirmEdit.h"
#include "dgFirmList.h"
#include "dgTrademarkList.h"

#include <QPushButton>
#include <QToolButton>

using Firms = TPlacementTest;
VX_INSTANTIATE_ENGINES(Firms);

// Saving puts the fixed text into the short name of a new firm and of a firm with a trademark, so
// «HP» is replaced. An existing firm without a trademark keeps its own, so «Альфа» survives the
// change of the full name.
TEST_P(Firms, TheShortNameRuleHoldsForNewExistingAndTrademarkedFirms) {
  const int Tm = Add("Trademark", "ID", {"Name"}, {"HP"});
  const int Kept = Add("Client", "IdClient", {"ClntNameFull", "ClntNameShort"},
                       {QStringLiteral("ООО «Альфа»"), QStringLiteral("Альфа")});
  const int Marked = Add("Client", "IdClient", {"ClntNameFull", "ClntNameShort", "Trademark"},
                         {QStringLiteral("HP Inc."), QStringLiteral("HP"), Tm});
  // Renames a firm through the editor, or adds one when given -1, and returns the id of the saved
  // row, which for a new firm is known only after the save.
  auto Save = [&](int Firm, const QString& Name) {
    TNextModal Helper([&](QWidget* W) {
      auto* D = static_cast<TFirmEditDG*>(W);
      D->edName->setText(Name);
      // In Qt, setText does not emit textEdited, so the signal is sent by hand to pass for typing.
      D->edName->textEdited(Name);
      D->btSave->click();
    });
    EXPECT_TRUE(TFirmEditDG::Run(Firm));
    return TFirmEditDG::Instance()->taData->FieldByName(QStringLiteral("IdClient"))->AsInteger();
  };
  const int New = Save(-1, QStringLiteral("ООО «Бета»"));
  Save(Kept, QStringLiteral("ООО «Альфа-М»"));
  Save(Marked, QStringLiteral("HP Inc. (Россия)"));
  const QString Short =
      QStringLiteral(R"(SELECT "ClntNameShort" FROM "Client" WHERE "IdClient" = ?)");
  EXPECT_EQ(Value(Short, {New}).toString(), QStringLiteral("temp befor delete"));
  EXPECT_EQ(Value(Short, {Kept}).toString(), QStringLiteral("Альфа"));
  EXPECT_EQ(Value(Short, {Marked}).toString(), QStringLiteral("temp befor delete"));
}

TEST_P(Firms, QuotesEncloseTheSelectionAndStartEditingOnlyOnAChange) {
  const int Firm = Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("ООО Ромашка")});
  bool SavableBefore = true, SavableAfter = false;
  QString Text;
  {
    TNextModal Helper([&](QWidget* W) {
      auto* D = static_cast<TFirmEditDG*>(W);
      D->btQuotes->click(); // nothing selected, nothing changed
      SavableBefore = D->btSave->isEnabled();
      // In «ООО Ромашка» the second word starts at index 4 and has 7 letters, so just that word is
      // enclosed.
      D->edName->setSelection(4, 7);
      D->btQuotes->click();
      Text = D->edName->text();
      SavableAfter = D->btSave->isEnabled();
      D->btSave->click();
    });
    EXPECT_TRUE(TFirmEditDG::Run(Firm));
  }
  EXPECT_FALSE(SavableBefore);
  EXPECT_EQ(Text, QStringLiteral("ООО «Ромашка»"));
  EXPECT_TRUE(SavableAfter);
  // Reads the table itself, so that the quotes are known to be stored and not merely shown in the
  // editor.
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "ClntNameFull" FROM "Client" WHERE "IdClient" = ?)"), {Firm})
          .toString(),
      QStringLiteral("ООО «Ромашка»"));
}

TEST_P(Firms, ListsPickDeleteAndKeepWhatTheDatabaseRefuses) {
  const int Alpha = Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("Альфа")});
  const int Beta = Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("Бета")});
  Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("Гамма")});
  // This reference is what makes the database keep Бета.
  Add("Document", "IdDocument", {"DocKind", "DocClient"}, {"N", Beta});

  bool Pickable = true;
  QList<int> Current;
  {
    TNextModal Helper([&](QWidget* W) {
      auto* L = static_cast<TFirmListDG*>(W);
      Pickable = L->btBack->isEnabled();
      // Альфа goes and Бета becomes current. The second delete is refused, so Бета stays current
      // with Гамма as the other row: hence Beta, Beta, 2.
      L->btDelete->click(); // Альфа, the first
      Current.append(L->taFirm->FieldByName(QStringLiteral("ID"))->AsInteger());
      L->btDelete->click(); // Бета: named by a document
      Current.append(L->taFirm->FieldByName(QStringLiteral("ID"))->AsInteger());
      Current.append(L->taFirm->RecordCount());
      L->btExit->click();
    });
    // Without a field to return to there is nothing to pick into, so the button is disabled and
    // Run returns false.
    EXPECT_FALSE(TFirmListDG::Run(Alpha, nullptr));
  }
  EXPECT_FALSE(Pickable) << "no return field";
  EXPECT_EQ(Current, (QList<int>{Beta, Beta, 2}));
  ASSERT_EQ(Messages.size(), 2) << "Бета is refused before any confirmation is asked";
  EXPECT_EQ(Messages[0].Text, QStringLiteral("Вы хотите удалить \"Альфа\"?"));
  EXPECT_EQ(Messages[1].Title, QStringLiteral("Ошибка"));
  EXPECT_TRUE(Messages[1].Text.contains(QStringLiteral("названа в документах или моделях")))
      << Messages[1].Text.toStdString();

  // Picked into a document's supplier through the trademark-free list.
  TDataSet Doc;
  // The pick needs a real field of an open, updatable dataset; its single row names Бета as the
  // supplier.
  Doc.SetConnection(Db);
  Doc.SetCommandText(QStringLiteral(R"(SELECT * FROM "Document")"));
  Doc.SetUpdateTable(QStringLiteral("Document"), QStringLiteral("IdDocument"));
  Doc.Open();
  {
    TNextModal Helper([&](QWidget* W) {
      auto* L = static_cast<TFirmListDG*>(W);
      Pickable = L->btBack->isEnabled();
      // Moves off Бета to Гамма, so that a changed field proves the pick took the current row.
      L->taFirm->Last();
      L->btBack->click();
    });
    EXPECT_TRUE(TFirmListDG::Run(Beta, Doc.FieldByName(QStringLiteral("DocClient"))));
  }
  EXPECT_TRUE(Pickable);
  EXPECT_NE(Doc.FieldByName(QStringLiteral("DocClient"))->AsInteger(), Beta);
  // The pick writes into the field and leaves the dataset in edit state; posting or cancelling is
  // up to the caller.
  EXPECT_EQ(Doc.State(), dsEdit);
}

TEST_P(Firms, TheTrademarkChosenInTheCatalogueIsTheFirmsAndShows) {
  const int Firm = Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("ООО «Альфа»")});
  QString Shown;
  {
    TNextModal Helper([&](QWidget* W) {
      auto* D = static_cast<TFirmEditDG*>(W);
      // The inner helper is set up while the editor is already running, just before the click that
      // opens the trademark list over it.
      TNextModal List([&](QWidget* L) {
        auto* T = static_cast<TTrademarkListDG*>(L);
        // The row is added behind the list's back through its own connection, so the list shows it
        // only after the Requery.
        T->taTrade->Connection()->Execute(
            QStringLiteral(R"(INSERT INTO "Trademark" ("Name") VALUES ('Alfa'))"));
        T->Requery(-1);
        T->btBack->click();
      });
      D->sbModel->click();
      // Read before saving: the box has to show the new trademark as soon as the list closes.
      Shown = D->cbTrade->currentText();
      D->btSave->click();
    });
    EXPECT_TRUE(TFirmEditDG::Run(Firm));
  }
  EXPECT_EQ(Shown, QStringLiteral("Alfa"));
  // The inner join gives no row if the firm's trademark was not stored, so the comparison then
  // fails.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT t."Name" FROM "Client" c JOIN "Trademark" t
                                    ON t."ID" = c."Trademark" WHERE c."IdClient" = ?)"),
                  {Firm})
                .toString(),
            QStringLiteral("Alfa"));
}
