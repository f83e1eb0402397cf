// The domain import through its dialog, against a directory server of the
// test's own.
#include "DataSet.h"
#include "NextModal.h"
#include "PlacementFixture.h"
#include "TestDirectory.h"
#include "dgUserDCScan.h"
#include "fmNetUser.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>

namespace {

// One directory server serves the whole suite, while the cards and domain controllers are added by
// each test. Import opens the tab, runs the scan dialog and answers the login dialog that opens on
// top of it, then hands back the memo for comparison with the rows in the database.
class DomainImport : public TPlacementTest {
protected:
  static void SetUpTestSuite() {
    Directory = new TTestDirectory({
        {QStringLiteral("Petrov"), QStringLiteral("Петров Пётр"), QStringLiteral("Petrov")},
        {QStringLiteral("PC01$"), {}, QStringLiteral("PC01"), QStringLiteral("computer")},
        {QStringLiteral("svc"), {}, {}},
        {QStringLiteral("Sidorov"), QStringLiteral("Сидоров"), QStringLiteral("Sidorov")},
    });
  }
  static void TearDownTestSuite() { delete Directory; }
  void SetUp() override {
    TPlacementTest::SetUp();
    // The server is started once for the suite, but its error is reported here, so that each test
    // fails with the reason and skips its body.
    if (!Directory->Error().isEmpty()) GTEST_FAIL() << Directory->Error().toStdString();
  }
  /// Runs the import of the preselected domain from the tab, logging in when
  /// asked; the memo's lines.
  QStringList Import(bool LogIn = true) {
    // A new form for every call, so a second import knows the earlier one only through the
    // database.
    TNetUserFM F;
    F.RefreshDCUser(-1);
    QStringList Lines;
    TNextModal Helper([&](QWidget* W) {
      auto* D = static_cast<TUserDCScanDG*>(W);
      // The login dialog opens while btRun's click is still being handled, so its helper must be
      // in place before the click.
      TNextModal Login([&](QWidget* L) {
        auto* G = static_cast<TDirectoryLoginDG*>(L);
        G->edName->setText(TTestDirectory::BindName());
        G->edPassword->setText(Directory->Password());
        LogIn ? G->accept() : G->reject();
      });
      D->btRun->click();
      EXPECT_TRUE(D->btRun->isEnabled());
      // The memo is read straight after the click, without waiting for a signal: the import is
      // over when the click returns.
      Lines = D->mmLog->toPlainText().split(QLatin1Char('\n'));
      D->btExit->click();
    });
    F.acCheckUser->trigger();
    EXPECT_TRUE(Messages.isEmpty());
    return Lines;
  }
  static TTestDirectory* Directory;
};
TTestDirectory* DomainImport::Directory = nullptr;
VX_INSTANTIATE_ENGINES(DomainImport);

TEST_P(DomainImport, AccountsOfThePreselectedDomainBecomeCards) {
  // The domain of ID 1 is preselected, though another comes first by name.
  Add("DomainController", "ID", {"Domain", "Controller"},
      {QStringLiteral("corp"), Directory->Server()});
  // Names under .invalid never resolve, so an import that picked this domain would fail and not
  // pass by chance.
  Add("DomainController", "ID", {"Domain", "Controller"},
      {QStringLiteral("archive"), QStringLiteral("nowhere.invalid")});
  // A card already removed from the list. It differs from the directory's Sidorov and the domain
  // corp in letter case only, and must still be recognised as the same account.
  const int Removed = Add("User", "ID", {"Login", "Domain", "Name", "Ignored"},
                          {QStringLiteral("sidorov"), QStringLiteral("CORP"),
                           QStringLiteral("Сидоров"), true});
  const QStringList Lines = Import();
  // The request, the number received and one line for each of three people. PC01$ is among the
  // four received but gets no line of its own.
  ASSERT_EQ(Lines.size(), 5) << Lines.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(Lines[0].startsWith(
      QStringLiteral("Запрос учётных записей домена corp, контроллер %1 (").arg(Directory->Server())));
  EXPECT_TRUE(Lines[1].startsWith(QStringLiteral("Получено 4 записей ("))) << "the computer counted";
  EXPECT_EQ(Lines.mid(2), (QStringList{QStringLiteral("CORP\\petrov: добавлена (Петров Пётр)"),
                                       QStringLiteral("CORP\\svc: добавлена"),
                                       QStringLiteral("CORP\\sidorov: пропущена: карточка удалена "
                                                      "из списка")}));
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "Name" FROM "User" WHERE "Login" = 'petrov')")),
            QStringLiteral("Петров Пётр"));
  // The account svc has no name of any kind in the directory; its card keeps NULL, not an empty
  // text.
  EXPECT_TRUE(Value(QStringLiteral(R"(SELECT "Name" FROM "User" WHERE "Login" = 'svc')")).isNull());
  // The new petrov and svc, and the sidorov that was there before.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "User")")).toInt(), 3)
      << "no card for the computer";
  EXPECT_TRUE(
      Value(QStringLiteral(R"(SELECT "Ignored" FROM "User" WHERE "ID" = ?)"), {Removed}).toBool());

  // Again: nothing new.
  EXPECT_EQ(Import().mid(2, 1), QStringList{QStringLiteral("CORP\\petrov: без изменений")});
}

TEST_P(DomainImport, AFailedRequestSaysWhy) {
  Add("DomainController", "ID", {"Domain", "Controller"},
      {QStringLiteral("corp"), Directory->Server()});
  // The login dialog is declined. The run still reports its count, 0, then the reason on the third
  // line, and no card is made.
  const QStringList Lines = Import(false);
  ASSERT_EQ(Lines.size(), 3) << Lines.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(Lines[1].startsWith(QStringLiteral("Получено 0 записей (")));
  EXPECT_TRUE(Lines[2].startsWith(QStringLiteral("Не всё получено: вход в каталог не выполнен")));
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "User")")).toInt(), 0);
}

} // namespace
