/*
 * Runs a private slapd that holds the given accounts under Active Directory attribute names. The
 * constructor does the work in a fixed order: password, optional certificate, configuration and
 * LDIF, offline load with slapadd, then start and wait for the plain port to accept a connection.
 * A step that fails leaves its text in FError and returns without throwing, so the object can
 * exist with no server behind it. The destructor stops the process.
 */
#include "TestDirectory.h"
#include "TestCertificate.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>

namespace {

// The attributes and classes of Active Directory that the import reads, with
// their own object identifiers.
const char* Schema = R"(
attributetype ( 1.2.840.113556.1.4.221 NAME 'sAMAccountName'
  EQUALITY caseIgnoreMatch SUBSTR caseIgnoreSubstringsMatch
  SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )
attributetype ( 1.2.840.113556.1.2.13 NAME 'displayName'
  EQUALITY caseIgnoreMatch SUBSTR caseIgnoreSubstringsMatch
  SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )
attributetype ( 1.2.840.113556.1.4.8 NAME 'userAccountControl'
  EQUALITY integerMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.27 SINGLE-VALUE )
objectclass ( 1.2.840.113556.1.5.9 NAME 'user' SUP top STRUCTURAL
  MAY ( cn $ sAMAccountName $ displayName $ userAccountControl ) )
objectclass ( 1.2.840.113556.1.3.30 NAME 'computer' SUP user STRUCTURAL )
objectclass ( 1.2.840.113556.1.5.8 NAME 'group' SUP top STRUCTURAL
  MUST cn MAY sAMAccountName )
)";

bool WriteFile(const QString& Path, const QByteArray& Text) {
  QFile F(Path);
  return F.open(QIODevice::WriteOnly) && F.write(Text) == Text.size();
}

// Port 0 lets the system choose. The listener closes on return, so the number is free for slapd
// but not reserved: another process can take it in between. 0 means that listening failed.
int FreePort() {
  QTcpServer S;
  return S.listen(QHostAddress::LocalHost, 0) ? S.serverPort() : 0;
}

} // namespace

TTestDirectory::TTestDirectory(const QList<TAccount>& Accounts, const TOptions& Options) {
  // Base 36 yields only digits and lower-case letters, so the password can stand in the LDIF below
  // without base64.
  FPassword = QString::number(QRandomGenerator::system()->generate64(), 36);
  const QString Dir = FDir.path();
  if (Options.Tls) {
    FError = MakeTestCertificate(Dir + QStringLiteral("/tls.crt"), Dir + QStringLiteral("/tls.key"));
    if (!FError.isEmpty()) return;
  }
  // Order matters to slapd: global settings come before the database line, and what follows that
  // line belongs to that database. core.schema supplies the standard classes used in the LDIF,
  // such as person and uidObject.
  QByteArray Conf;
  Conf += "include /etc/ldap/schema/core.schema\n";
  Conf += "include " + Dir.toUtf8() + "/accounts.schema\n";
  Conf += "pidfile " + Dir.toUtf8() + "/slapd.pid\n";
  Conf += "modulepath /usr/lib/ldap\nmoduleload back_mdb\n";
  if (Options.Tls)
    Conf += "TLSCertificateFile " + Dir.toUtf8() + "/tls.crt\nTLSCertificateKeyFile " +
            Dir.toUtf8() + "/tls.key\n";
  if (Options.RequireTls) Conf += "security simple_bind=64\n";
  Conf += "access to dn.base=\"\" by * read\n";
  Conf += "database mdb\nmaxsize 1073741824\n";
  Conf += "suffix \"DC=corp,DC=example\"\n";
  Conf += "directory " + Dir.toUtf8() + "/db\n";
  Conf += "index objectClass eq\n";
  // A domain controller's page limit; pages may go on to the end.
  Conf += "limits * size.soft=1000 size.hard=1000 size.pr=1000 size.prtotal=unlimited\n";
  // The first matching rule decides, so the password rule has to precede the general one.
  // Anonymous clients may only use the password to bind, and any bound user, such as the reader,
  // can read the rest.
  Conf += "access to attrs=userPassword by anonymous auth by * none\n";
  Conf += "access to * by users read by * none\n";
  QByteArray Ldif = "dn: DC=corp,DC=example\nobjectClass: dcObject\nobjectClass: organization\n"
                    "dc: corp\no: corp\n\n"
                    "dn: OU=Accounts,DC=corp,DC=example\nobjectClass: organizationalUnit\n"
                    "ou: Accounts\n\n";
  // The reader binds as a person of the directory: the administrator of a
  // server (its rootdn) would not be held to the page limit.
  Ldif += "dn: " + BindName().toUtf8() + "\nobjectClass: person\ncn: reader\nsn: reader\n"
          "userPassword: " + FPassword.toUtf8() + "\n\n";
  for (int I = 0; I < Accounts.size(); ++I) {
    const TAccount& A = Accounts[I];
    // Named by cn where it has one, as a domain's entries are; otherwise by
    // the account's own name and its number.
    const QByteArray Login = A.Login.toUtf8().toBase64();
    // The double colon marks a base64 value in LDIF, which lets Cyrillic names through. The third
    // account, without a cn, becomes uid=2,OU=Accounts,DC=corp,DC=example; the index keeps such
    // names distinct.
    Ldif += A.Cn.isEmpty() ? "dn:: " + ("uid=" + QByteArray::number(I) + ",OU=Accounts,DC=corp,DC=example").toBase64()
                           : "dn:: " + ("CN=" + A.Cn.toUtf8() + ",OU=Accounts,DC=corp,DC=example").toBase64();
    Ldif += "\nobjectClass: " + A.Class.toUtf8() + "\n";
    // An entry must carry the attribute it is named by; uidObject is what permits uid on these
    // classes.
    if (A.Cn.isEmpty()) Ldif += "objectClass: uidObject\nuid: " + QByteArray::number(I) + "\n";
    else Ldif += "cn:: " + A.Cn.toUtf8().toBase64() + "\n";
    Ldif += "sAMAccountName:: " + Login + "\n";
    // The group class in the schema above does not allow this attribute; computer inherits it from
    // user.
    if (A.Class != u"group") Ldif += "userAccountControl: " + QByteArray::number(A.Control) + "\n";
    if (!A.FullName.isEmpty()) Ldif += "displayName:: " + A.FullName.toUtf8().toBase64() + "\n";
    Ldif += "\n";
  }
  if (!WriteFile(Dir + QStringLiteral("/accounts.schema"), Schema) ||
      !WriteFile(Dir + QStringLiteral("/slapd.conf"), Conf) ||
      !WriteFile(Dir + QStringLiteral("/accounts.ldif"), Ldif) ||
      !QDir().mkpath(Dir + QStringLiteral("/db"))) {
    FError = QStringLiteral("the directory's files are not written");
    return;
  }
  // slapadd writes the database files directly, so it has to finish before slapd opens them.
  QProcess Add;
  Add.start(QStringLiteral("/usr/sbin/slapadd"),
            {QStringLiteral("-q"), QStringLiteral("-f"), Dir + QStringLiteral("/slapd.conf"),
             QStringLiteral("-l"), Dir + QStringLiteral("/accounts.ldif")});
  if (!Add.waitForFinished(120000) || Add.exitCode() != 0) {
    FError = QStringLiteral("slapadd: ") + QString::fromLocal8Bit(Add.readAllStandardError()) +
             Add.errorString();
    return;
  }
  // Success returns from inside the loop. Another attempt, with new ports, follows only when slapd
  // is seen to have ended, as FError is then still empty; a server that runs but stays silent for
  // 30 seconds sets FError and ends the loop.
  for (int Attempt = 0; Attempt < 5 && FError.isEmpty(); ++Attempt) {
    FPort = FreePort();
    FTlsPort = Options.Tls ? FreePort() : 0;
    QString Urls = QStringLiteral("ldap://127.0.0.1:%1/").arg(FPort);
    if (Options.Tls) Urls += QStringLiteral(" ldaps://127.0.0.1:%1/").arg(FTlsPort);
    // In the foreground (-d 0), so that it is this test's child to the end.
    FSlapd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Ends with the test's process, however that ends.
    FSlapd.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    FSlapd.start(QStringLiteral("/usr/sbin/slapd"),
                 {QStringLiteral("-d"), QStringLiteral("0"), QStringLiteral("-f"),
                  Dir + QStringLiteral("/slapd.conf"), QStringLiteral("-h"), Urls});
    if (!FSlapd.waitForStarted(10000)) {
      FError = QStringLiteral("slapd: ") + FSlapd.errorString();
      return;
    }
    const QDeadlineTimer Deadline(30000);
    while (FSlapd.state() == QProcess::Running && !Deadline.hasExpired()) {
      QTcpSocket Probe;
      Probe.connectToHost(QHostAddress::LocalHost, quint16(FPort));
      // Only the plain port is probed, also with TLS on.
      if (Probe.waitForConnected(200)) return;
      QThread::msleep(20);
    }
    if (FSlapd.state() == QProcess::Running) FError = QStringLiteral("slapd does not answer");
    FSlapd.kill();
    // The process must be over before the same QProcess can be started again.
    FSlapd.waitForFinished();
  }
  if (FError.isEmpty()) FError = QStringLiteral("slapd did not start on a free port");
}

TTestDirectory::~TTestDirectory() {
  if (FSlapd.state() != QProcess::NotRunning) {
    // A polite stop first, with ten seconds to close the database, then a kill.
    FSlapd.terminate();
    if (!FSlapd.waitForFinished(10000)) {
      FSlapd.kill();
      FSlapd.waitForFinished();
    }
  }
}

QString TTestDirectory::Server() const {
  return QStringLiteral("127.0.0.1:%1").arg(FPort);
}

// The address is one that the test certificate names, so a host check against it can succeed.
QString TTestDirectory::LdapsServer() const {
  return QStringLiteral("ldaps://127.0.0.1:%1").arg(FTlsPort);
}

// The certificate is self-signed and so serves as its own authority. It is made only with
// Options.Tls.
QString TTestDirectory::CaFile() const {
  return FDir.filePath(QStringLiteral("tls.crt"));
}
