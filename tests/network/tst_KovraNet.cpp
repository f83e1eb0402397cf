// The domain's accounts read over LDAP from a directory server of the test's
// own (slapd with the accounts' attributes of a Windows domain).
#include "KovraNet.h"
#include "TestDirectory.h"

#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ldap.h>

namespace {

// 1,200 people, so that reading them takes two pages; a computer; an account
// whose full name is only its cn; one without either; a group, which is not an
// account; disabled accounts, which are nobody's cards.
QList<TTestDirectory::TAccount> Accounts() {
  QList<TTestDirectory::TAccount> A;
  for (int I = 0; I < 1200; ++I)
    A.append({QStringLiteral("User%1").arg(I, 4, 10, QLatin1Char('0')),
              QStringLiteral("Сотрудник №%1").arg(I), QStringLiteral("u%1").arg(I)});
  A.append({QStringLiteral("PC01$"), {}, QStringLiteral("PC01"), QStringLiteral("computer")});
  A.append({QStringLiteral("Ivanov"), {}, QStringLiteral("Иванов Иван")});
  A.append({QStringLiteral("svc"), {}, {}});
  A.append(
      {QStringLiteral("Бухгалтерия"), {}, QStringLiteral("Бухгалтерия"), QStringLiteral("group")});
  // Disabled accounts, as every domain has them.
  A.append({QStringLiteral("krbtgt"), {}, QStringLiteral("krbtgt"), QStringLiteral("user"), 514});
  A.append({QStringLiteral("Guest"), {}, QStringLiteral("Guest"), QStringLiteral("user"), 546});
  return A;
}

class DomainAccounts : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Directory = new TTestDirectory(Accounts()); }
  static void TearDownTestSuite() { delete Directory; }
  void SetUp() override {
    if (!Directory->Error().isEmpty()) GTEST_FAIL() << Directory->Error().toStdString();
  }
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
  const QString Why = EnumDomainUsers(
      List, Directory->Server(), As(TTestDirectory::BindName(), Directory->Password(), &Asked));
  EXPECT_EQ(Why, QString());
  EXPECT_EQ(Asked, 1) << "no Kerberos ticket here: the login is asked once";
  ASSERT_EQ(List.size(), 1203) << "beyond one page of 1,000, the group and disabled left out";
  EXPECT_EQ(List[0], QStringLiteral("User0000|Сотрудник №0"));
  EXPECT_EQ(List[1199], QStringLiteral("User1199|Сотрудник №1199"));
  // The server really cuts a search without pages at 1,000 (exit code 4:
  // size limit exceeded), so the pages above were needed.
  QProcess Plain;
  Plain.start(QStringLiteral("ldapsearch"),
              {QStringLiteral("-x"), QStringLiteral("-H"),
               QStringLiteral("ldap://") + Directory->Server(), QStringLiteral("-D"),
               TTestDirectory::BindName(), QStringLiteral("-w"), Directory->Password(),
               QStringLiteral("-b"), QStringLiteral("DC=corp,DC=example"),
               QStringLiteral("(sAMAccountName=*)"), QStringLiteral("dn")});
  ASSERT_TRUE(Plain.waitForFinished(60000));
  EXPECT_EQ(Plain.exitCode(), 4);
  EXPECT_EQ(Plain.readAllStandardOutput().count("\ndn: "), 1000);
  EXPECT_EQ(List.mid(1200),
            (QStringList{QStringLiteral("PC01$|PC01"), QStringLiteral("Ivanov|Иванов Иван"),
                         QStringLiteral("svc|")}));
}

TEST_F(DomainAccounts, AFailureSaysWhyAndGivesNothing) {
  QTcpServer Closed; // a port where nobody answers once it is closed
  ASSERT_TRUE(Closed.listen(QHostAddress::LocalHost));
  const QString Nowhere = QStringLiteral("127.0.0.1:%1").arg(Closed.serverPort());
  Closed.close();
  const struct {
    const char* Case;
    QString Server;
    TAskDirectoryLogin Ask;
    const char* Why;
  } Cases[] = {
      {"wrong password", Directory->Server(), As(TTestDirectory::BindName(), QStringLiteral("x")),
       "сервер не принял имя и пароль"},
      {"login declined", Directory->Server(),
       [](const QString&, TDirectoryLogin&) { return false; },
       "вход в каталог не выполнен (нет билета Kerberos"},
      {"no one asks", Directory->Server(), {}, "вход в каталог не выполнен"},
      {"server down", Nowhere, As(TTestDirectory::BindName(), Directory->Password()),
       "контроллер 127.0.0.1:"},
  };
  for (const auto& C : Cases) {
    QStringList List;
    const QString Why = EnumDomainUsers(List, C.Server, C.Ask);
    EXPECT_TRUE(Why.startsWith(QString::fromUtf8(C.Why))) << C.Case << ": " << Why.toStdString();
    EXPECT_TRUE(List.isEmpty()) << C.Case;
  }
}

// Why a Kerberos bind failed, from the library's words: never "no ticket"
// where a ticket was there.
TEST(DomainController, AKerberosFailureSaysWhichItWas) {
  const struct {
    int Code;
    const char* Detail;
    const char* Says;
  } Cases[] = {
      {LDAP_AUTH_UNKNOWN, "SASL(-4): no mechanism available: No worthy mechs found",
       "libsasl2-modules-gssapi-mit"},
      {LDAP_LOCAL_ERROR,
       "SASL(-1): generic failure: GSSAPI Error: Unspecified GSS failure.  Minor code may provide "
       "more information (No Kerberos credentials available (default cache: FILE:/tmp/krb5cc_0))",
       "нет билета Kerberos"},
      {LDAP_LOCAL_ERROR,
       "SASL(-1): generic failure: GSSAPI Error: Unspecified GSS failure.  Minor code may provide "
       "more information (Ticket expired)",
       "просрочен"},
      {LDAP_LOCAL_ERROR,
       "SASL(-1): generic failure: GSSAPI Error: Unspecified GSS failure.  Minor code may provide "
       "more information (Server ldap/dc01@CORP.EXAMPLE not found in Kerberos database)",
       "не найдена в Kerberos"},
      {LDAP_OTHER,
       "00002029: LdapErr: DSID-0C0906B5, comment: Cannot bind using sign/seal on a connection on "
       "which TLS or SSL is in effect, data 0, v4563",
       "без ldaps://"},
      {LDAP_INVALID_CREDENTIALS, "", "вход по билету Kerberos не выполнен"},
  };
  for (const auto& C : Cases) {
    const QString Why =
        KerberosFailure(C.Code, QString::fromUtf8(C.Detail), QStringLiteral("dc01"));
    EXPECT_TRUE(Why.contains(QString::fromUtf8(C.Says))) << C.Detail << ": " << Why.toStdString();
    if (qstrcmp(C.Says, "нет билета Kerberos") != 0) {
      EXPECT_FALSE(Why.contains(QStringLiteral("нет билета"))) << C.Detail;
    }
  }
}

// Without the SASL GSSAPI module the import says what to install. A suite
// of its own, so a process of its own: SASL looks for its modules once per
// process, when it first starts.
TEST(SaslModules, WithoutTheGssapiModuleItSaysWhatToInstall) {
  QTemporaryDir NoModules;
  // Read when SASL starts in this process, before any bind.
  qputenv("SASL_PATH", NoModules.path().toUtf8());
  TTestDirectory Directory({{QStringLiteral("Ivanov"), {}, QStringLiteral("Иванов Иван")}});
  ASSERT_TRUE(Directory.Error().isEmpty()) << Directory.Error().toStdString();
  QStringList List;
  const QString Why = EnumDomainUsers(List, Directory.Server(), {});
  EXPECT_TRUE(Why.contains(QStringLiteral("libsasl2-modules-gssapi-mit"))) << Why.toStdString();
  qunsetenv("SASL_PATH");
}

// A certificate the computer does not trust is named, with the setting of
// the organisation's certification authority; trusted, it is used; and a
// password to this computer's own server that demands more than the clear
// goes over StartTLS.
TEST(DomainController, CertificatesAndTlsOnDemand) {
  TTestDirectory::TOptions Options;
  Options.Tls = true;
  Options.RequireTls = true;
  TTestDirectory Directory({{QStringLiteral("Ivanov"), {}, QStringLiteral("Иванов Иван")}},
                           Options);
  ASSERT_TRUE(Directory.Error().isEmpty()) << Directory.Error().toStdString();
  auto Trust = [](const QString& Ca) {
    const QByteArray Path = Ca.toUtf8();
    ldap_set_option(nullptr, LDAP_OPT_X_TLS_CACERTFILE, Ca.isEmpty() ? nullptr : Path.constData());
    const int New = 0;
    ldap_set_option(nullptr, LDAP_OPT_X_TLS_NEWCTX, &New);
  };
  auto Login = [&](const QString&, TDirectoryLogin& L) {
    L = {TTestDirectory::BindName(), Directory.Password()};
    return true;
  };
  QTemporaryDir Other;
  const QString Stranger = Other.filePath(QStringLiteral("other-ca.crt"));
  QFile::copy(QStringLiteral("/etc/ssl/certs/ca-certificates.crt"), Stranger);
  Trust(QFile::exists(Stranger) ? Stranger : QString());
  QStringList List;
  QString Why = EnumDomainUsers(List, Directory.LdapsServer(), Login);
  EXPECT_TRUE(Why.contains(QStringLiteral("сертификат")) &&
              Why.contains(QStringLiteral("TLS_CACERT")))
      << Why.toStdString();
  EXPECT_FALSE(Why.contains(QStringLiteral("не отвечает"))) << Why.toStdString();
  EXPECT_TRUE(Why.contains(QStringLiteral("подписан самим сервером"))) << Why.toStdString();
  // This computer's own server demands TLS for the password: StartTLS, and
  // the same certificate named.
  Why = EnumDomainUsers(List, Directory.Server(), Login);
  EXPECT_TRUE(Why.contains(QStringLiteral("сертификат подписан самим сервером")) &&
              Why.contains(QStringLiteral("TLS_CACERT")))
      << Why.toStdString();
  EXPECT_TRUE(List.isEmpty());
  Trust(Directory.CaFile());
  List.clear();
  Why = EnumDomainUsers(List, Directory.LdapsServer(), Login);
  EXPECT_EQ(Why, QString());
  EXPECT_EQ(List, QStringList{QStringLiteral("Ivanov|Иванов Иван")});
  List.clear();
  Why = EnumDomainUsers(List, Directory.Server(), Login);
  EXPECT_EQ(Why, QString()) << "the clear refused, StartTLS taken";
  EXPECT_EQ(List, QStringList{QStringLiteral("Ivanov|Иванов Иван")});
  Trust(QString());
}

// What a directory's entry may hold, a hostile one's too, and what the
// import makes of it.
TEST(DirectoryEntry, EveryEntryGivesAnAccountACardCanHoldOrNone) {
  const QByteArray Null;
  struct TCase {
    TDirectoryEntry Entry;
    const char* Text; // "" for none
    const char* Login;
    const char* Name;
    bool Person;
  } Cases[] = {
      {{"Ivanov", "Иванов Иван", "ivanov", "512"},
       "Ivanov|Иванов Иван",
       "ivanov",
       "Иванов Иван",
       true},
      {{"Petrov", Null, "Петров", Null}, "Petrov|Петров", "petrov", "Петров", true},
      {{"svc", Null, Null, Null}, "svc|", "svc", "", true},
      {{"Guest", "Guest", Null, " 546 "}, "", "", "", false},
      {{Null, "Никто", Null, Null}, "", "", "", false},
      {{"a|b", "Двое", Null, Null}, "", "", "", false},
      {{"a\nb", "Двое", Null, Null}, "", "", "", false},
      {{"PC01$", Null, "PC01", "4096"}, "PC01$|PC01", "pc01$", "PC01", false},
      // A full name with a dollar is still a person's; with a bar or a line
      // break it keeps its one line.
      {{"Sidorov", "Сидоров $ | Ко\r\nмпания", Null, "abc"},
       "Sidorov|Сидоров $ | Ко  мпания",
       "sidorov",
       "Сидоров $ | Ко  мпания",
       true},
      {{"Bad\xff", "\xc3", Null, Null}, "Bad\uFFFD|\uFFFD", "bad\uFFFD", "\uFFFD", true},
  };
  for (const TCase& C : Cases) {
    const QString Text = DirectoryAccountText(C.Entry);
    EXPECT_EQ(Text, QString::fromUtf8(C.Text)) << C.Text;
    if (Text.isEmpty()) continue;
    QString Login, Name;
    EXPECT_EQ(ReadDirectoryAccount(Text, Login, Name), C.Person) << C.Text;
    EXPECT_EQ(Login, QString::fromUtf8(C.Login)) << C.Text;
    EXPECT_EQ(Name, QString::fromUtf8(C.Name)) << C.Text;
  }
}

TEST(DomainController, LocalServersAreThisComputer) {
  for (const char* Local : {"localhost", "LOCALHOST:389", "127.0.0.1", "127.1.2.3:1389",
                            "ldap://[::1]:389", "ldap://localhost/"})
    EXPECT_TRUE(IsLocalServer(QString::fromLatin1(Local))) << Local;
  for (const char* Remote : {"dc01", "dc01.corp.example", "10.0.0.1", "ldaps://dc01:636", ""})
    EXPECT_FALSE(IsLocalServer(QString::fromLatin1(Remote))) << Remote;
}

} // namespace
