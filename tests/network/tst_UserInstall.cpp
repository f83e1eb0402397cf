// The configuration sheet of a user's computer.
#include "DBGrid.h"
#include "DataSet.h"
#include "PlacementFixture.h"
#include "dgUserInstall.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QToolButton>

using InstallSheet = TPlacementTest;
VX_INSTANTIATE_ENGINES(InstallSheet);

TEST_P(InstallSheet, MadeOnceShadedAndPrintedOnTheFullHostName) {
  const int User = Add("User", "ID", {"Login"}, {QStringLiteral("petrov")});
  for (int Round = 0; Round < 2; ++Round) {
    TNextModal Helper([&](QWidget* W) {
      auto* D = static_cast<TUserInstallDG*>(W);
      EXPECT_GE(D->taUser->RecordCount(), 20);
      // The first line is a heading, the second not.
      QStyleOptionViewItem Heading, Line;
      D->grList->OnCellStyle(0, 0, Heading);
      D->grList->OnCellStyle(1, 0, Line);
      EXPECT_EQ(Heading.backgroundBrush, D->palette().brush(QPalette::Mid));
      EXPECT_EQ(Line.backgroundBrush, QBrush());
      // The done mark as a check mark; the grid scrolls and its columns move.
      const TField* Done = D->taUser->FieldByName(QStringLiteral("Done"));
      for (int R = 0; R < D->taUser->RecordCount(); ++R)
        EXPECT_EQ(D->grList->model()->index(R, 1).data().toString(),
                  D->taUser->RowValue(R, Done->Index()).toBool() ? QStringLiteral("✓") : QString());
      EXPECT_EQ(D->grList->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
      EXPECT_TRUE(D->grList->horizontalHeader()->sectionsMovable());
      D->btPrint->click();
      D->btExit->click();
    });
    TUserInstallDG::Run(User);
    // The second time with a line marked done.
    Db->Execute(QStringLiteral(R"(UPDATE "UserInstall" SET "Done" = ? WHERE "Line" = 2)"), {true});
  }
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "UserInstall")")).toInt(),
            Value(QStringLiteral(R"(SELECT COUNT(*) FROM "UserInstallDefault")")).toInt())
      << "made once";
  ASSERT_EQ(Opened.size(), 2);
  EXPECT_EQ(Opened[0], QStringLiteral("https://reports.smz.ru/ReportServer/Pages/ReportViewer.aspx?"
                                      "%2fVantorix%2fuser.install&rs:Command=Render&User=%1")
                           .arg(User));

  // A sheet that the default leaves empty prints without a card.
  Db->Execute(QStringLiteral(R"(DELETE FROM "UserInstallDefault")"));
  const int Other = Add("User", "ID", {"Login"}, {QStringLiteral("ivanov")});
  TNextModal Helper([&](QWidget* W) {
    auto* D = static_cast<TUserInstallDG*>(W);
    EXPECT_EQ(D->taUser->RecordCount(), 0);
    D->btPrint->click();
    D->btExit->click();
  });
  TUserInstallDG::Run(Other);
  EXPECT_TRUE(Opened.last().endsWith(QStringLiteral("&User="))) << Opened.last().toStdString();
  EXPECT_TRUE(Messages.isEmpty());
}
