// The network computers tab.
#include "DBGrid.h"
#include "DataSet.h"
#include "PlacementFixture.h"
#include "fmNetComputer.h"

#include <QAction>

using NetTab = TPlacementTest;
VX_INSTANTIATE_ENGINES(NetTab);

// One scenario whose steps build on each other: each call moves the current row, and the next
// check starts from where it was left.
TEST_P(NetTab, ComputersTheirCardsAndTheJumps) {
  const int Pc = Kind(QStringLiteral("ПК"));
  const int Dep = Department(QStringLiteral("ОИТ"));
  const int Buh = Workplace(Dep, QStringLiteral("Бухгалтер"));
  const int Store = Workplace(Dep, QStringLiteral("Склад"));
  const int Empty = Workplace(Dep, QStringLiteral("Переговорная"));
  const int User =
      Add("User", "ID", {"Login", "Name", "Pass"},
          {QStringLiteral("petrov"), QStringLiteral("Петров"), QStringLiteral("2345")});
  Db->Execute(QStringLiteral(R"(UPDATE "Workplace" SET "User" = ? WHERE "IdWorkplace" = ?)"),
              {User, Buh});
  // Filled in the order of the loop: 0 is BUH-01, 1 is SKLAD-01 and 2 is SKLAD-02. The last two
  // share a workplace.
  QList<int> Devices;
  for (const auto& [Place, Name] :
       {std::pair{Buh, "BUH-01"}, std::pair{Store, "SKLAD-01"}, std::pair{Store, "SKLAD-02"}}) {
    Devices.append(Device(Place, Pc, QString::fromLatin1(Name)));
    Db->Execute(QStringLiteral(R"(UPDATE "DeviceUnit" SET "Domain" = ? WHERE "IdDevice" = ?)"),
                {QString::fromLatin1(Name), Devices.last()});
  }
  Form();
  TNetComputerFM F;
  EXPECT_FALSE(F.acRefresh->isEnabled()) << "not loaded before its first call";
  EXPECT_FALSE(F.acGoDevice->isEnabled());
  // No device has the ID -1, so the list loads and stands on its first row.
  F.RefreshNet(-1);
  ASSERT_EQ(F.taNode->RecordCount(), 3);
  EXPECT_EQ(F.grDevice->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(F.taNode->RecNo(), 1);
  EXPECT_EQ(F.taUser->FieldByName(QStringLiteral("Login"))->AsString(), QStringLiteral("petrov"))
      << "the card follows the computer";
  // This computer's workplace has no user, so the card beside it must become empty.
  F.RefreshNet(Devices[2]);
  EXPECT_EQ(F.taNode->FieldByName(QStringLiteral("ID"))->AsInteger(), Devices[2]);
  EXPECT_EQ(F.taUser->RecordCount(), 0);
  F.RefreshWorkPlace(Empty);
  EXPECT_EQ(F.taNode->FieldByName(QStringLiteral("ID"))->AsInteger(), Devices[2])
      << "a workplace without a computer leaves the row";
  // The row already stands on the storeroom's second computer, yet the call moves it to the first
  // one there.
  F.RefreshWorkPlace(Store);
  EXPECT_EQ(F.taNode->FieldByName(QStringLiteral("ID"))->AsInteger(), Devices[1]);

  F.acReport->trigger();
  ASSERT_EQ(Opened.size(), 1);
  EXPECT_TRUE(Opened[0].endsWith(QStringLiteral("computer.list"))) << Opened[0].toStdString();
  // The jump takes the row left by RefreshWorkPlace, SKLAD-01.
  F.acGoDevice->trigger();
  EXPECT_EQ(Navigator->Jumps, QStringList{QStringLiteral("place V %1").arg(Devices[1])});
  EXPECT_EQ(SelectedKind(), QStringLiteral("V"));
  EXPECT_EQ(SelectedId(), Devices[1]);

  // The tab lists devices by their Domain, so clearing it everywhere empties the list and the jump
  // has nothing to go to.
  Db->Execute(QStringLiteral(R"(UPDATE "DeviceUnit" SET "Domain" = NULL)"));
  F.acRefresh->trigger();
  EXPECT_EQ(F.taNode->RecordCount(), 0);
  EXPECT_FALSE(F.acGoDevice->isEnabled());
  EXPECT_TRUE(Messages.isEmpty());
}
