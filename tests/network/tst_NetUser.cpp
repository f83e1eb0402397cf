// The users tab.
#include "DBControls.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "PlacementFixture.h"
#include "dgUserEdit.h"
#include "fmNetUser.h"

#include <QHeaderView>
#include <QAction>
#include <QPushButton>

#include <memory>

// Three cards of the domain, the last one at the accountant's workplace, and
// a storeroom no card has.
class UsersTab : public TPlacementTest {
protected:
  void SetUp() override {
    TPlacementTest::SetUp();
    const int Dep = Department(QStringLiteral("ОИТ"));
    Buh = Workplace(Dep, QStringLiteral("Бухгалтер"));
    Store = Workplace(Dep, QStringLiteral("Склад"));
    for (const char* Login : {"adm", "ivanov", "petrov"})
      Cards.append(Add("User", "ID", {"Login", "Domain", "Name"},
                       {QString::fromLatin1(Login), QStringLiteral("CORP"),
                        QStringLiteral("Имя %1").arg(QString::fromLatin1(Login))}));
    // Only the third card, petrov, gets a workplace; adm and ivanov stay without one.
    Db->Execute(QStringLiteral(R"(UPDATE "Workplace" SET "User" = ? WHERE "IdWorkplace" = ?)"),
                {Cards[2], Buh});
    Form();
    // Created last, when the database and its rows are there for the form to use.
    F = std::make_unique<TNetUserFM>();
  }
  void TearDown() override {
    // The form must go before the base class takes down what it works on. As a plain member it
    // would live until after TearDown.
    F.reset();
    TPlacementTest::TearDown();
  }

  /// The tab's first call, as the main window makes it.
  void Load() {
    // No card has the ID -1, so the list opens on its first row, adm. A failed ASSERT below leaves
    // only Load, and the calling test goes on.
    F->RefreshDCUser(-1);
    ASSERT_EQ(F->taDCUser->RecordCount(), 3);
  }
  int Current() const { return F->taDCUser->FieldByName(QStringLiteral("ID"))->AsInteger(); }

  int Buh = 0, Store = 0;
  QList<int> Cards;
  std::unique_ptr<TNetUserFM> F;
};
VX_INSTANTIATE_ENGINES(UsersTab);

TEST_P(UsersTab, TheListLoadsOnItsFirstCallAndStandsOnAWorkplacesCard) {
  EXPECT_FALSE(F->acUserInsert->isEnabled()) << "not loaded before its first call";
  Load();
  EXPECT_TRUE(F->grUsers->horizontalHeader()->sectionsMovable());
  EXPECT_EQ(F->taDCUser->RecNo(), 1);
  EXPECT_FALSE(F->acGoWorkplace->isEnabled()) << "a card without a workplace";
  F->RefreshWorkplace(Buh);
  EXPECT_EQ(Current(), Cards[2]);
  EXPECT_TRUE(F->acGoWorkplace->isEnabled());
  // The row stands on petrov at this point, so record 1 shows that the call really moved it.
  F->RefreshWorkplace(Store);
  EXPECT_EQ(F->taDCUser->RecNo(), 1) << "a workplace no card has: the first";
}

// Answer is the reply given to the confirmation. With true adm goes, three cards become two and
// ivanov is current; with false the count stays at two.
TEST_P(UsersTab, ARemovedCardLeavesTheNextCurrentAndACancelledOneStays) {
  Load();
  Answer = true;
  F->acUserDelete->trigger();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].Text.contains(QStringLiteral("CORP/adm: Имя adm")))
      << Messages[0].Text.toStdString();
  EXPECT_EQ(F->taDCUser->RecordCount(), 2);
  EXPECT_EQ(Current(), Cards[1]);
  Answer = false;
  F->acUserDelete->trigger();
  EXPECT_EQ(F->taDCUser->RecordCount(), 2) << "cancelled";
}

TEST_P(UsersTab, TheReportsOpenForTheCurrentCardAndTheWholeList) {
  Load();
  // Moves off the first row, so that the ID in the report's address is shown to come from the
  // current card. The other two reports end with their name and carry no ID.
  F->taDCUser->Locate(QStringLiteral("ID"), Cards[1]);
  F->acUserInfo->trigger();
  F->asReportList->trigger();
  F->acReportMail->trigger();
  ASSERT_EQ(Opened.size(), 3);
  EXPECT_TRUE(
      Opened[0].endsWith(QStringLiteral("user.info&rs:Command=Render&ID=%1").arg(Cards[1])));
  EXPECT_TRUE(Opened[1].endsWith(QStringLiteral("user.list")));
  EXPECT_TRUE(Opened[2].endsWith(QStringLiteral("mail.box")));
}

TEST_P(UsersTab, ANewCardBecomesCurrent) {
  Load();
  {
    TNextModal Helper([&](QWidget* W) {
      auto* D = static_cast<TUserEditDG*>(W);
      D->edLogin->setText(QStringLiteral("aaa"));
      // setText does not emit editingFinished, so the test emits it as leaving the field would.
      D->edLogin->editingFinished();
      D->btSave->click();
    });
    F->acUserInsert->trigger();
  }
  EXPECT_EQ(F->taDCUser->FieldByName(QStringLiteral("Login"))->AsString(), QStringLiteral("aaa"));
}

// The jump must carry the ID of the workplace, not that of the card it starts from.
TEST_P(UsersTab, TheJumpShowsTheCardsWorkplace) {
  Load();
  F->taDCUser->Locate(QStringLiteral("ID"), Cards[2]);
  F->acGoWorkplace->trigger();
  EXPECT_EQ(Navigator->Jumps, QStringList{QStringLiteral("place W %1").arg(Buh)});
  EXPECT_EQ(SelectedKind(), QStringLiteral("W"));
  EXPECT_EQ(SelectedId(), Buh);
}
