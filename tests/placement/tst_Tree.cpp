// The placement tree, its bookmarks and the component list.
#include "DBGrid.h"
#include "DemoData.h"
#include "PlacementFixture.h"
#include "ProcCatalogue.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>
#include <QTreeView>

namespace {

/// LoadTree answering given rows for the length of a test.
class TFakeLoadTree {
public:
  // FSaved is copied before the body registers the replacement, so the real definition is kept for
  // the destructor. Create the object before the form, which loads its tree through this
  // procedure.
  explicit TFakeLoadTree(QList<QVariantList> Rows)
      : FSaved(*TProcCatalogue::Instance().Find(QStringLiteral("LoadTree"))) {
    // Starting from a copy keeps the name and everything else of the definition; only the body
    // changes.
    TProcDef Fake = FSaved;
    // Rows is captured by value because the body runs on every load of the tree, long after the
    // constructor's argument is gone.
    Fake.Body = [Rows](TProcContext& X) {
      TResultSet R;
      R.Columns = {{QStringLiteral("Caption"), ftString, 100},
                   {QStringLiteral("ID"), ftInteger, 0},
                   {QStringLiteral("Higher"), ftInteger, 0},
                   {QStringLiteral("Kind"), ftString, 1},
                   {QStringLiteral("ImageType"), ftInteger, 0}};
      // Values are laid end to end, row after row, so each row must give exactly five, one per
      // column; a shorter one would shift all the rows after it.
      for (const QVariantList& Row : Rows)
        R.Values.insert(R.Values.end(), Row.begin(), Row.end());
      X.SetResult(std::move(R));
    };
    TProcCatalogue::Instance().Register(Fake);
  }
  // The catalogue is a single shared instance, so without this the fake rows would reach the tests
  // that run later.
  ~TFakeLoadTree() { TProcCatalogue::Instance().Register(FSaved); }

private:
  TProcDef FSaved;
};

// Walks the tree depth first, a parent before its children, and adds two spaces for each level. A
// department inside a top-level one comes out as "  Подотдел"; a node without children adds
// nothing below itself.
QStringList Outline(TLayoutMainFM* F, const QModelIndex& Parent = QModelIndex(),
                    const QString& Indent = QString()) {
  QStringList R;
  for (int Row = 0; Row < F->FTree->rowCount(Parent); ++Row) {
    const QModelIndex I = F->FTree->index(Row, 0, Parent);
    R.append(Indent + I.data().toString());
    R.append(Outline(F, I, Indent + QStringLiteral("  ")));
  }
  return R;
}

} // namespace

using PlacementTree = TPlacementTest;
VX_INSTANTIATE_ENGINES(PlacementTree);

// Rows are placed in one pass, so a parent is found only if its row came earlier. The computer
// with parent 3 precedes workplace 3 and lands at the top, whereas the monitor, coming after it,
// goes underneath. Parent 99 does not exist, so that workplace is also at the top. The row without
// a kind letter is left out.
TEST_P(PlacementTree, OneScanPlacesChildrenUnderTheirParents) {
  TFakeLoadTree Fake({{QStringLiteral("Отдел"), 1, 0, QStringLiteral("D"), 0},
                      {QStringLiteral("Подотдел"), 2, 1, QStringLiteral("D"), 0},
                      {QStringLiteral("ПК раньше места"), 7, 3, QStringLiteral("V"), 2},
                      {QStringLiteral("Место"), 3, 2, QStringLiteral("W"), 1},
                      {QStringLiteral("без буквы"), 9, 1, QString(), 0},
                      {QStringLiteral("Монитор"), 8, 3, QStringLiteral("V"), 2},
                      {QStringLiteral("Сирота"), 4, 99, QStringLiteral("W"), 1},
                      {QStringLiteral("Второй"), 5, 0, QStringLiteral("D"), 0}});
  EXPECT_EQ(Outline(Form()), (QStringList{"Отдел", "  Подотдел", "    Место", "      Монитор",
                                          "ПК раньше места", "Сирота", "Второй"}));
  EXPECT_EQ(SelectedText(), QStringLiteral("Отдел")) << "no bookmark: the first node";
}

TEST_P(PlacementTree, RefreshKeepsTheSelectionOrFallsBackToTheFirstNode) {
  const int D = Department(QStringLiteral("Бухгалтерия"));
  const int W1 = Workplace(D, QStringLiteral("Кассир"));
  const int W2 = Workplace(D, QStringLiteral("Главный бухгалтер"));
  Select(QStringLiteral("W"), W2);
  // A refresh has to find the node again by its kind and id.
  Form()->acRefresh->trigger();
  EXPECT_EQ(SelectedKind(), QStringLiteral("W"));
  EXPECT_EQ(SelectedId(), W2);
  // Deleted by SQL behind the form's back, so the tree goes on showing the workplace until
  // RefreshTree reads the rows again.
  Db->Execute(QStringLiteral(R"(DELETE FROM "Workplace" WHERE "IdWorkplace" = ?)"), {W2});
  Form()->RefreshTree();
  EXPECT_EQ(SelectedKind(), QStringLiteral("D")) << "a vanished node gives way to the first one";
  (void)W1;
}

TEST_P(PlacementTree, TheHighlightedNodeIsTheOneTheActionsUse) {
  const int D = Department(QStringLiteral("Бухгалтерия"));
  const int W = Workplace(D, QStringLiteral("Кассир"));
  Select(QStringLiteral("W"), W);
  QTreeView* Tree = Form()->tvPlace;
  Form()->resize(800, 600);
  Form()->show();
  // The click positions below come from the laid-out viewport, so the window has to be on screen
  // first.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form()));
  const QModelIndex Shown = Tree->currentIndex();
  // A click on empty space below the nodes, then Ctrl and a click on the node itself.
  const QPoint Below(10, Tree->viewport()->height() - 5);
  // Makes sure that the point really lies below the last node; otherwise the click would test
  // something else.
  ASSERT_FALSE(Tree->indexAt(Below).isValid());
  QTest::mouseClick(Tree->viewport(), Qt::LeftButton, Qt::NoModifier, Below);
  // In Qt a Ctrl click on a selected item would normally take its highlight away. Here the
  // highlight must stay, or the actions would work on a node that no longer looks chosen.
  QTest::mouseClick(Tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    Tree->visualRect(Shown).center());
  // Queued events run before the state is read.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Tree->selectionModel()->isSelected(Tree->currentIndex())) << "still highlighted";
  EXPECT_EQ(Tree->currentIndex(), Shown);
  EXPECT_EQ(SelectedKind(), QStringLiteral("W"));
  EXPECT_EQ(SelectedId(), W);
  EXPECT_TRUE(Form()->acDelete->isEnabled());
}

TEST_P(PlacementTree, TwentyBookmarksAtMostByTheirOwn) {
  const int D = Department(QStringLiteral("Отдел"));
  QList<int> Places;
  for (int I = 0; I < 21; ++I)
    Places.append(Workplace(D, QStringLiteral("Место %1").arg(I)));
  // 18 bookmarks of elsewhere; opening the form adds the department (19).
  for (int I = 0; I < 18; ++I)
    Db->Execute(QStringLiteral(R"(INSERT INTO "Favorite" ("UserName", "KeyObject", "Name",
        "Used") VALUES (?, ?, ?, ?))"),
                {Db->UserName(), QStringLiteral("W%1").arg(1000 + I), QStringLiteral("старое"), I});
  // The keys are W1000 to W1017, and none of them is expected to match a node of this test.
  TLayoutMainFM* F = Form();
  Select(QStringLiteral("D"), D);
  EXPECT_EQ(F->taFavorite->RecordCount(), 19);
  // Selecting a node adds a bookmark of its own accord only while there are fewer than twenty: 19
  // becomes 20 here, and the next selection leaves it at 20.
  Select(QStringLiteral("W"), Places[0]);
  EXPECT_EQ(F->taFavorite->RecordCount(), 20) << "the twentieth comes by itself";
  Select(QStringLiteral("W"), Places[1]);
  EXPECT_EQ(F->taFavorite->RecordCount(), 20) << "then no more";
  // The limit does not bind the user's own command, so the count goes to 21.
  F->acAddToFavorite->trigger();
  EXPECT_EQ(F->taFavorite->RecordCount(), 21) << "the action still adds";
  // The newest bookmark comes first. Its key is the kind letter followed by the id, so workplace
  // 12 would be W12.
  F->taFavorite->First();
  EXPECT_EQ(F->taFavorite->FieldByName(QStringLiteral("KeyObject"))->AsString(),
            QStringLiteral("W%1").arg(Places[1]));
}

TEST_P(PlacementTree, DeletingABookmarkLeavesTheOneBeforeCurrent) {
  const int D = Department(QStringLiteral("Отдел"));
  const int A = Workplace(D, QStringLiteral("А")), B = Workplace(D, QStringLiteral("Б"));
  TLayoutMainFM* F = Form();
  Select(QStringLiteral("W"), A);
  Select(QStringLiteral("W"), B); // bookmarks, latest first: Б, А, Отдел
  // Opening the form bookmarked the department, and the two selections added one each.
  ASSERT_EQ(F->taFavorite->RecordCount(), 3);
  F->taFavorite->First();
  F->caFavoriteDelete->trigger();
  EXPECT_EQ(F->taFavorite->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("А"))
      << "deleting the first leaves the new first current";
  // Two bookmarks are left, А and Отдел. Отдел is last and has no row after it, so А becomes
  // current.
  F->taFavorite->Last();
  F->caFavoriteDelete->trigger();
  EXPECT_EQ(F->taFavorite->RecordCount(), 1);
  EXPECT_EQ(F->taFavorite->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("А"))
      << "deleting another leaves the row before it current";

  Db->Execute(QStringLiteral(R"(DELETE FROM "Favorite")"));
  // The SQL went past the open dataset, so the list has to be read again to become empty.
  F->RefreshFavorite(-1);
  // The tree has to stand on a workplace, so that the final jump to the department can be told
  // from no move at all. Selecting may add a bookmark, hence the second clearing.
  Select(QStringLiteral("W"), B);
  Db->Execute(QStringLiteral(R"(DELETE FROM "Favorite")"));
  F->RefreshFavorite(-1);
  // The action's enabled state is brought up to date while events are processed, so it is read
  // only after this.
  QCoreApplication::processEvents();
  EXPECT_FALSE(F->acCall->isEnabled());
  // Its enable rule keeps the action from an empty list; should it run, it goes to the first node.
  F->acCall->setEnabled(true);
  // A disabled action ignores trigger(), which is why it was enabled by force just before.
  F->acCall->trigger();
  EXPECT_EQ(SelectedKind(), QStringLiteral("D"))
      << "calling with no bookmark selects the first node";
}

TEST_P(PlacementTree, TheComponentListFollowsTheSelectedDevice) {
  const int Pc = Kind(QStringLiteral("ПК"), "D");
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int Paper = Kind(QStringLiteral("Бумага"), "M");
  const int Os = Kind(QStringLiteral("ОС"), "S");
  const int W = Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Техник"));
  const int V1 = Device(W, Pc, QStringLiteral("первый")),
            V2 = Device(W, Pc, QStringLiteral("второй"));
  Component(V1, Ram, QStringLiteral("DDR4"));
  Component(V1, Paper, QStringLiteral("A4"));
  Component(V2, Ram, QStringLiteral("DDR3"));
  const int Soft = Component(V2, Os, QStringLiteral("Astra"));
  TLayoutMainFM* F = Form();
  Select(QStringLiteral("V"), V1);
  EXPECT_TRUE(F->frSet->taSet->Active());
  EXPECT_TRUE(F->frSet->acSetH->isChecked());
  // Leaves class M chosen on the first device, so that the return to H on the second one can be
  // seen.
  F->frSet->acSetM->trigger();
  EXPECT_EQ(F->frSet->taSet->FieldByName(QStringLiteral("Model"))->AsString(),
            QStringLiteral("A4"));
  Select(QStringLiteral("V"), V2);
  EXPECT_TRUE(F->frSet->acSetH->isChecked()) << "another device starts on class H";
  // The checked button and FSetType describe the same choice and have to agree.
  EXPECT_EQ(F->frSet->FSetType, QStringLiteral("H"));
  EXPECT_EQ(F->frSet->taSet->FieldByName(QStringLiteral("Model"))->AsString(),
            QStringLiteral("DDR3"));
  Select(QStringLiteral("W"), W);
  EXPECT_FALSE(F->frSet->taSet->Active()) << "a workplace closes the list";
  EXPECT_FALSE(F->frSet->acSetH->isEnabled());

  // A component has no node in the tree. The search selects the device that holds it, switches the
  // list to the component's class S and stops on its row.
  F->FindAny(QStringLiteral("S"), Soft);
  EXPECT_EQ(SelectedKind(), QStringLiteral("V"));
  EXPECT_EQ(SelectedId(), V2);
  EXPECT_TRUE(F->frSet->acSetS->isChecked());
  EXPECT_EQ(F->frSet->taSet->FieldByName(QStringLiteral("ID"))->AsInteger(), Soft);
  F->FindAny(QStringLiteral("D"), 9999);
  EXPECT_EQ(SelectedId(), V2) << "a missing object leaves the selection";
}

TEST_P(PlacementTree, CodesInHexadecimal) {
  const int Pc = Kind(QStringLiteral("ПК"), "D");
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int V = Device(Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Техник")), Pc,
                       QStringLiteral("ПК"));
  const int M = Insert(QStringLiteral(R"(INSERT INTO "Model" ("ModlKind", "ModlName") VALUES
      (?, 'X') RETURNING "IdModel")"),
                       {Ram});
  // The ids are given outright to fix the codes: 10 is padded to 000A, 255 to 00FF, and 70000,
  // which is 0x11170, keeps all five digits.
  for (int Id : {10, 255, 70000})
    Db->Execute(QStringLiteral(R"(INSERT INTO "CompleteSet" ("IdComponent", "CmplIdDevice",
        "CmplIdModel") VALUES (?, ?, ?))"),
                {Id, V, M});
  Select(QStringLiteral("V"), V);
  TDBGrid* Grid = Form()->frSet->grSet;
  QStringList Codes;
  for (int R = 0; R < Grid->Model()->rowCount(); ++R)
    Codes.append(Grid->Model()->index(R, 3).data().toString());
  // Sorting frees the check from the order in which the grid shows its rows.
  Codes.sort();
  EXPECT_EQ(Codes, (QStringList{"000A", "00FF", "11170"}));
}

TEST_P(PlacementTree, TheDemoOrganisationOpens) {
  // The data must be there before Form() is called, as that is when the tree loads.
  DemoData::Fill(*Db);
  TLayoutMainFM* F = Form();
  EXPECT_EQ(F->FTree->rowCount(), 12) << "the top-level departments";
  EXPECT_EQ(SelectedText(), QStringLiteral("Администрация"));
  // MIN settles on one system unit when there are several.
  const int Device =
      Value(QStringLiteral(
                R"(SELECT MIN(v."IdDevice") FROM "DeviceUnit" v JOIN "Kind" k ON k."IdKind" =
                  v."DevcIdKind" WHERE k."KindName" = 'Системный блок')"))
          .toInt();
  Select(QStringLiteral("V"), Device);
  EXPECT_GE(F->frSet->taSet->RecordCount(), 5) << "a computer's components";
  F->frSet->acSetS->trigger();
  EXPECT_GE(F->frSet->taSet->RecordCount(), 3) << "and its software";
  // One bookmark for the department selected on opening and one for the computer; changing the
  // component class adds none.
  EXPECT_EQ(F->taFavorite->RecordCount(), 2);
}
