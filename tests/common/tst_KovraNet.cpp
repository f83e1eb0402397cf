// The domain's accounts read over LDAP from a directory server of the test's
// own (slapd with the accounts' attributes of a Windows domain).
#include "KovraNet.h"
#include "TestDirectory.h"

#include <QProcess>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// 1,200 people, so that reading them takes two pages; a computer; an account
// whose full name is only its cn; one without either; a group, which is not an
// account.
QList<TTestDirectory::TAccount> Accounts() {
  QList<TTestDirectory::TAccount> A;
  // The account name is padded to four digits while the other two texts are not, so I = 7 gives
  // User0007, Сотрудник №7 and u7. The loop ends at User1199, which the first test looks for at
  // index 1199.
  for (int I = 0; I < 1200; ++I)
    A.append({QStringLiteral("User%1").arg(I, 4, 10, QLatin1Char('0')),
              QStringLiteral("Сотрудник №%1").arg(I), QStringLiteral("u%1").arg(I)});
  A.append({QStringLiteral("PC01$"), {}, QStringLiteral("PC01"), QStringLiteral("computer")});
  A.append({QStringLiteral("Ivanov"), {}, QStringLiteral("Иванов Иван")});
  A.append({QStringLiteral("svc"), {}, {}});
  A.append({QStringLiteral("Бухгалтерия"), {}, QStringLiteral("Бухгалтерия"),
            QStringLiteral("group")});
  return A;
}

// One directory server serves the whole suite through a static pointer, and the tests reach it by
// the address, bind name and password it reports. They only read from it, so none depends on what
// another one did.
class DomainAccounts : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Directory = new TTestDirectory(Accounts()); }
  static void TearDownTestSuite() { delete Directory; }
  // The server's start-up error is looked at here because a fatal failure in SetUp keeps the
  // test's body from running. Each test then reports the server's own text instead of failing
  // later on a search.
  void SetUp() override {
    if (!Directory->Error().isEmpty()) GTEST_FAIL() << Directory->Error().toStdString();
  }
  // Builds a login callback that always answers with the given pair. The capture by value copies
  // Name and Password, since the arguments may be temporaries gone before the call, while Asked is
  // copied as a pointer and so counts in the caller's variable, which must outlive the callback.
  static TAskDirectoryLogin As(const QString& Name, const QString& Password, int* Asked = nullptr) {
    return [=](const QString&, TDirectoryLogin& L) {
      if (Asked) ++*Asked;
      L = {Name, Password};
      return true;
    };
  }
  static TTestDirectory* Directory;
};
TTestDirectory* DomainAccounts::Directory = nullptr;

TEST_F(DomainAccounts, EveryAccountInPagesInTheServersOrder) {
  QStringList List;
  int Asked = 0;
  const QString Why = EnumDomainUsers(List, Directory->Server(),
                                      As(TTestDirectory::BindName(), Directory->Password(), &Asked));
  EXPECT_EQ(Why, QString());
  EXPECT_EQ(Asked, 1) << "no Kerberos ticket here: the login is asked once";
  // 1,203 is the 1,200 people plus PC01$, Ivanov and svc. The check is an ASSERT because the lines
  // below index the list up to 1199.
  ASSERT_EQ(List.size(), 1203) << "beyond one page of 1,000, the group left out";
  EXPECT_EQ(List[0], QStringLiteral("User0000|Сотрудник №0"));
  EXPECT_EQ(List[1199], QStringLiteral("User1199|Сотрудник №1199"));
  // The server really cuts a search without pages at 1,000 (exit code 4:
  // size limit exceeded), so the pages above were needed.
  QProcess Plain;
  // The same server, base and login as above, but through the command line tool with no paging
  // control.
  Plain.start(QStringLiteral("ldapsearch"),
              {QStringLiteral("-x"), QStringLiteral("-H"), QStringLiteral("ldap://") + Directory->Server(),
               QStringLiteral("-D"), TTestDirectory::BindName(), QStringLiteral("-w"),
               Directory->Password(), QStringLiteral("-b"), QStringLiteral("DC=corp,DC=example"),
               QStringLiteral("(sAMAccountName=*)"), QStringLiteral("dn")});
  // The exit code and the full output can be read only once the process has ended, hence an ASSERT
  // before both.
  ASSERT_TRUE(Plain.waitForFinished(60000));
  EXPECT_EQ(Plain.exitCode(), 4);
  // The leading line break ties the count to lines that begin with a dn.
  EXPECT_EQ(Plain.readAllStandardOutput().count("\ndn: "), 1000);
  // What follows the people shows the fallbacks: PC01$ has no full name and takes its cn, and svc
  // has neither, which leaves the text after the bar empty.
  EXPECT_EQ(List.mid(1200),
            (QStringList{QStringLiteral("PC01$|PC01"), QStringLiteral("Ivanov|Иванов Иван"),
                         QStringLiteral("svc|")}));
}

TEST_F(DomainAccounts, AFailureSaysWhyAndGivesNothing) {
  QTcpServer Closed; // a port where nobody answers once it is closed
  ASSERT_TRUE(Closed.listen(QHostAddress::LocalHost));
  // The system picked a free port for the listener. It has to be read before Closed is closed, as
  // serverPort gives 0 afterwards.
  const QString Nowhere = QStringLiteral("127.0.0.1:%1").arg(Closed.serverPort());
  Closed.close();
  // Why is only the start of the expected message, so the last case can stop after the colon: the
  // port behind it differs from run to run.
  const struct {
    const char* Case;
    QString Server;
    TAskDirectoryLogin Ask;
    const char* Why;
  } Cases[] = {
      {"wrong password", Directory->Server(), As(TTestDirectory::BindName(), QStringLiteral("x")),
       "сервер не принял имя и пароль"},
      {"login declined", Directory->Server(), [](const QString&, TDirectoryLogin&) { return false; },
       "вход в каталог не выполнен"},
      {"no one asks", Directory->Server(), {}, "вход в каталог не выполнен"},
      {"server down", Nowhere, As(TTestDirectory::BindName(), Directory->Password()),
       "контроллер 127.0.0.1:"},
  };
  // List is new for each case, so an entry found in it could only come from the failed call.
  for (const auto& C : Cases) {
    QStringList List;
    const QString Why = EnumDomainUsers(List, C.Server, C.Ask);
    EXPECT_TRUE(Why.startsWith(QString::fromUtf8(C.Why))) << C.Case << ": " << Why.toStdString();
    EXPECT_TRUE(List.isEmpty()) << C.Case;
  }
}

TEST(DomainController, LocalServersAreThisComputer) {
  // Letter case, a port, a scheme, a closing slash and any 127.x.x.x address make no difference to
  // being local; the IPv6 loopback is given in brackets.
  for (const char* Local : {"localhost", "LOCALHOST:389", "127.0.0.1", "127.1.2.3:1389",
                            "ldap://[::1]:389", "ldap://localhost/"})
    EXPECT_TRUE(IsLocalServer(QString::fromLatin1(Local))) << Local;
  // An empty name counts as remote, not as this computer.
  for (const char* Remote : {"dc01", "dc01.corp.example", "10.0.0.1", "ldaps://dc01:636", ""})
    EXPECT_FALSE(IsLocalServer(QString::fromLatin1(Remote))) << Remote;
}

} // namespace
