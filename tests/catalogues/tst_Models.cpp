// The models catalogue, driven through its dialogs.
#include "DBControls.h"
#include "DBGrid.h"
#include "PlacementFixture.h"
#include "dgModelEdit.h"
#include "dgModelList.h"

#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>

using Models = TPlacementTest;
VX_INSTANTIATE_ENGINES(Models);

// The name is built on save from the producer's trademark and the number: «HP» and «LaserJet M404»
// give «HP LaserJet M404», not «HP Inc. LaserJet M404». Without a producer the number alone is the
// name.
TEST_P(Models, AModelIsNamedOnSaveAndOneWithoutProducerByItsNumber) {
  const int Printer = Kind(QStringLiteral("Принтер"));
  const int Hp = Add("Client", "IdClient", {"ClntNameFull", "Trademark"},
                     {QStringLiteral("HP Inc."), Add("Trademark", "ID", {"Name"}, {"HP"})});
  auto Save = [&](const QString& Number, const QVariant& Producer) {
    TNextModal Helper([&](QWidget* W) {
      auto* D = static_cast<TModelEditDG*>(W);
      // An invalid QVariant stands for no producer: the box is left untouched, which must end as
      // Null in the table.
      if (Producer.isValid()) D->lcProd->SetKeyValue(Producer);
      D->edNumber->setText(Number);
      D->edNumber->textEdited(Number);
      D->btSave->click();
    });
    // The id -1 adds a model, and the second argument is the kind it starts with, checked below in
    // ModlKind.
    EXPECT_TRUE(TModelEditDG::Run(-1, Printer));
    return TModelEditDG::Instance()->taData->FieldByName(QStringLiteral("IdModel"))->AsInteger();
  };
  const int Own = Save(QStringLiteral("Сборка-1"), QVariant());
  const int Branded = Save(QStringLiteral("LaserJet M404"), Hp);
  const QString Row = QStringLiteral(R"(SELECT "ModlName", "ModlNameOnly", "ModlIdProducer",
      "ModlKind" FROM "Model" WHERE "IdModel" = ?)");
  QSqlQuery Q = Db->Execute(Row, {Own});
  ASSERT_TRUE(Q.next());
  EXPECT_EQ(Q.value(0).toString(), QStringLiteral("Сборка-1"));
  EXPECT_TRUE(Q.value(1).toBool()) << "no producer: number only";
  EXPECT_TRUE(Q.value(2).isNull()) << "no producer is Null, never 0";
  EXPECT_EQ(Q.value(3).toInt(), Printer);
  Q = Db->Execute(Row, {Branded});
  ASSERT_TRUE(Q.next());
  EXPECT_EQ(Q.value(0).toString(), QStringLiteral("HP LaserJet M404"));
  EXPECT_FALSE(Q.value(1).toBool());
}

TEST_P(Models, SortModesTheirMarkersAndTheMoveButtonsAcrossRuns) {
  const int Printer = Kind(QStringLiteral("Принтер"));
  // Added as B, then A, so that the user's order and the order by name start with different rows.
  Model(Printer, QStringLiteral("B"));
  Model(Printer, QStringLiteral("A"));
  // What the list looked like at one moment, copied out so that it can be checked after the dialog
  // has closed.
  struct TSeen {
    bool Up;
    QList<int> Marked;
    QString First;
  };
  auto Seen = [](TModelListDG* L) {
    TSeen S{
        L->btUp->isEnabled(), {}, L->taModel->FieldByName(QStringLiteral("ModlName"))->AsString()};
    // Columns are counted from 1 here so that the sign can carry the direction even for column 0:
    // column 1 descending gives -2, column 0 ascending gives 1.
    for (const TSortMarker& M : L->grList->SortMarkers())
      S.Marked.append(M.Descending ? -M.Column - 1 : M.Column + 1);
    return S;
  };
  QList<TSeen> Views;
  {
    TNextModal Helper([&](QWidget* W) {
      auto* L = static_cast<TModelListDG*>(W);
      L->taModel->First();
      Views.append(Seen(L));
      // Emitting the header's signal stands in for a mouse click on the column.
      L->grList->horizontalHeader()->sectionClicked(0); // by name
      // Sorting may leave the current record where it was, so the test goes to the first row
      // before reading its name.
      L->taModel->First();
      Views.append(Seen(L));
      L->grList->horizontalHeader()->sectionClicked(0); // the marked one: nothing
      Views.append(Seen(L));
      L->btExit->click();
    });
    TModelListDG::Run(-1, nullptr, Printer);
  }
  {
    TNextModal Helper([&](QWidget* W) {
      auto* L = static_cast<TModelListDG*>(W);
      Views.append(Seen(L));
      L->btExit->click();
    });
    // The first run ended sorted by name; the same call again must not inherit that.
    TModelListDG::Run(-1, nullptr, Printer);
  }
  ASSERT_EQ(Views.size(), 4);
  EXPECT_TRUE(Views[0].Up);
  EXPECT_EQ(Views[0].Marked, QList<int>{-2}) << "down marker on the characteristics";
  EXPECT_EQ(Views[0].First, QStringLiteral("B")) << "the user's order: the first added";
  EXPECT_FALSE(Views[1].Up);
  EXPECT_EQ(Views[1].Marked, QList<int>{1}) << "up marker on the number";
  EXPECT_EQ(Views[1].First, QStringLiteral("A"));
  EXPECT_FALSE(Views[2].Up);
  EXPECT_EQ(Views[2].Marked, QList<int>{1});
  EXPECT_TRUE(Views[3].Up) << "every run returns to the user's order";
  EXPECT_EQ(Views[3].Marked, QList<int>{-2});
}

// Opened with a model and no kind, the list takes the kind from the model. Both kinds of class "M"
// are offered and Принтер, made without that class, is not.
TEST_P(Models, TheListOpensAtAModelsClassAddsToItsKindAndFollowsAMovedModel) {
  Kind(QStringLiteral("Принтер"));
  const int Cartridge = Kind(QStringLiteral("Картридж"), "M");
  const int Drum = Kind(QStringLiteral("Барабан"), "M");
  const int Toner = Model(Cartridge, QStringLiteral("CF259A"));
  QStringList Offered;
  QVariant Shown;
  QString Current, Added;
  int Moved = 0;
  TNextModal Helper([&](QWidget* W) {
    auto* L = static_cast<TModelListDG*>(W);
    for (int I = 0; I < L->lcKind->count(); ++I)
      Offered.append(L->lcKind->itemText(I));
    Shown = L->lcKind->KeyValue();
    Current = L->taModel->FieldByName(QStringLiteral("ModlName"))->AsString();
    {
      // Each nested editor has its own helper in its own block, set up just before the button that
      // opens it.
      TNextModal Editor([&](QWidget* E) {
        auto* D = static_cast<TModelEditDG*>(E);
        D->edNumber->setText(QStringLiteral("TK-1170"));
        D->edNumber->textEdited(QStringLiteral("TK-1170"));
        D->btSave->click();
      });
      L->btInsert->click();
    }
    // After the insert the new model must be the current row, because the edit below works on
    // whatever row is current.
    Added = L->taModel->FieldByName(QStringLiteral("ModlName"))->AsString();
    {
      TNextModal Editor([&](QWidget* E) {
        auto* D = static_cast<TModelEditDG*>(E);
        // Moving the model out of the kind on show would make it vanish from the list, so the list
        // has to switch to Барабан to keep it in view.
        D->lcKind->SetKeyValue(Drum);
        D->btSave->click();
      });
      L->btEdit->click();
    }
    Moved = L->lcKind->KeyValue().toInt();
    L->btExit->click();
  });
  TModelListDG::Run(Toner, nullptr, -1);
  // The kinds are expected in the order they were added here, which is not the alphabetical one.
  EXPECT_EQ(Offered, (QStringList{QStringLiteral("Картридж"), QStringLiteral("Барабан")}));
  EXPECT_EQ(Shown.toInt(), Cartridge);
  EXPECT_EQ(Current, QStringLiteral("CF259A"));
  EXPECT_EQ(Added, QStringLiteral("TK-1170"));
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "ModlKind" FROM "Model" WHERE "ModlName" = 'TK-1170')"))
                .toInt(),
            Drum);
  EXPECT_EQ(Moved, Drum) << "the list follows the model into its new kind";
}

TEST_P(Models, AModelInUseIsNotDeletedAndTheListStaysAsItWas) {
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  // A component needs a device, which needs a workplace in a department, so the whole chain is
  // built to put the model in use.
  const int V = Device(Workplace(Department(QStringLiteral("Отдел")), QStringLiteral("Место")),
                       Kind(QStringLiteral("ПК")), QStringLiteral("ПК"));
  const int Used = Model(Ram, QStringLiteral("DDR4-8"));
  Component(V, Used);
  int Rows = 0, Current = 0;
  TNextModal Helper([&](QWidget* W) {
    auto* L = static_cast<TModelListDG*>(W);
    L->btDelete->click();
    Rows = L->taModel->RecordCount();
    Current = L->taModel->FieldByName(QStringLiteral("IdModel"))->AsInteger();
    L->btExit->click();
  });
  TModelListDG::Run(Used, nullptr, -1);
  EXPECT_EQ(Rows, 1);
  EXPECT_EQ(Current, Used);
  // Here the question comes first and the refusal after it, unlike the firms list, which refuses a
  // firm in use without asking.
  ASSERT_EQ(Messages.size(), 2);
  EXPECT_EQ(Messages[0].Text, QStringLiteral("Удалить «DDR4-8»?"));
  EXPECT_TRUE(Messages[1].Text.contains(QStringLiteral("используется в комплектации")))
      << Messages[1].Text.toStdString();
}
