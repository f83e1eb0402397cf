// The tree model of the placement tab, checked by Qt's own model tester while
// it loads the register's rows and loses nodes.
#include "PlaceTree.h"
#include "PlacementFixture.h"

#include <QAbstractItemModelTester>

using PlaceTreeModel = TPlacementTest;
VX_INSTANTIATE_ENGINES(PlaceTreeModel);

TEST_P(PlaceTreeModel, LoadsAndRemovesAsAConsistentModel) {
  const int Pc = Kind(QStringLiteral("ПК"), "D");
  const int Top = Department(QStringLiteral("Администрация"));
  const int Sub = Department(QStringLiteral("Приёмная"), Top);
  const int Place = Workplace(Sub, QStringLiteral("Секретарь"));
  Device(Place, Pc, QStringLiteral("бета"));
  Device(Place, Pc, QStringLiteral("альфа"));
  Workplace(Department(QStringLiteral("Бухгалтерия")), QStringLiteral("Кассир"));

  TPlaceTreeModel Model;
  QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  TDataSet Rows;
  Rows.SetCommandType(cmdStoredProc);
  Rows.SetCommandText(QStringLiteral("LoadTree;1"));
  Rows.Open();
  Model.Load(Rows);
  ASSERT_EQ(Model.NodeCount(), 7);
  EXPECT_EQ(Model.rowCount(), 2) << "the two top departments";
  const int Secretary = Model.Find(QStringLiteral("W"), Place);
  ASSERT_GE(Secretary, 0);
  EXPECT_EQ(Model.Caption(Model.ParentOf(Secretary)), QStringLiteral("Приёмная"));
  EXPECT_EQ(Model.rowCount(Model.IndexOf(Secretary)), 2);
  EXPECT_EQ(Model.index(0, 0, Model.IndexOf(Secretary)).data().toString(),
            QStringLiteral("ПК альфа"));

  // A whole branch goes, then a leaf; loading again brings them back.
  Model.Remove(Model.Find(QStringLiteral("D"), Sub));
  EXPECT_EQ(Model.NodeCount(), 3);
  EXPECT_EQ(Model.Find(QStringLiteral("W"), Place), -1);
  Model.Remove(Model.Find(QStringLiteral("D"), Top));
  EXPECT_EQ(Model.rowCount(), 1);
  Model.Load(Rows);
  EXPECT_EQ(Model.NodeCount(), 7);
}
