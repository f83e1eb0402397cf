#pragma once
// The report server of a test: a throwaway certificate, two logins of the
// test's own on its PostgreSQL database (a reader, and one with no right to
// read), the server on a free loopback port, and a browser's request.
#include "RegisterTest.h"
#include "ReportServer.h"
#include "TestCertificate.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// A port free on loopback now, for a server that must be told its port.
inline quint16 FreePort() {
  QTcpServer Probe;
  Probe.listen(QHostAddress::LocalHost);
  return Probe.serverPort();
}

class TReportServerTest : public TRegisterTest {
protected:
  void SetUp() override {
    TRegisterTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(Folder.isValid());
    const QString Made = MakeTestCertificate(Folder.filePath(QStringLiteral("cert.pem")),
                                             Folder.filePath(QStringLiteral("key.pem")));
    ASSERT_TRUE(Made.isEmpty()) << Made.toStdString();
    Certificate = QSslCertificate::fromPath(Folder.filePath(QStringLiteral("cert.pem")));
    ASSERT_EQ(Certificate.size(), 1);

    // Two logins of this test's own: a reader, and one with no right to read.
    Reader = QStringLiteral("vx_reader_%1").arg(QCoreApplication::applicationPid());
    Stranger = QStringLiteral("vx_stranger_%1").arg(QCoreApplication::applicationPid());
    for (const QString& Role : {Reader, Stranger})
      Db->Execute(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD '%2'").arg(Role, Password));
    Db->Execute(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO \"%1\"").arg(Reader));

    Settings.Install.Engine = engPostgreSQL;
    Settings.Install.DataSource = Db->DataSource();
    Settings.Install.DatabaseName = Db->DatabaseName();
    Settings.Address = QHostAddress::LocalHost;
    Settings.Port = 0;
    Settings.Certificate = Folder.filePath(QStringLiteral("cert.pem"));
    Settings.Key = Folder.filePath(QStringLiteral("key.pem"));
    Adjust(Settings);
    Server = std::make_unique<TReportServer>(Settings);
    Server->SetLog([this](const QString& Line) { Log << Line; });
    Port = Server->Start();
    ASSERT_GT(Port, 0);
  }

  void TearDown() override {
    Server.reset();
    if (Db)
      for (const QString& Role : {Reader, Stranger}) {
        if (Role.isEmpty()) continue;
        Db->Execute(QStringLiteral("DROP OWNED BY \"%1\"").arg(Role));
        Db->Execute(QStringLiteral("DROP ROLE \"%1\"").arg(Role));
      }
    TRegisterTest::TearDown();
  }

  struct TReply {
    int Status = 0;
    QString Page;
    QByteArray Challenge;
    QNetworkReply::NetworkError Error = QNetworkReply::NoError;
  };

  // A request as a browser sends it, trusting the throwaway certificate.
  TReply Get(const QByteArray& Address, const QString& User = {}, const QString& Pass = {}) {
    QNetworkRequest R(QUrl::fromEncoded(Address, QUrl::StrictMode));
    QSslConfiguration Tls = QSslConfiguration::defaultConfiguration();
    Tls.setCaCertificates(Certificate);
    R.setSslConfiguration(Tls);
    if (!User.isEmpty())
      R.setRawHeader("Authorization",
                     "Basic " + (User + QLatin1Char(':') + Pass).toUtf8().toBase64());
    std::unique_ptr<QNetworkReply> Reply(Network.get(R));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Reply->isFinished(); }, 30000)) << Address.data();
    return {Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            QString::fromUtf8(Reply->readAll()), Reply->rawHeader("WWW-Authenticate"),
            Reply->error()};
  }

  QByteArray Address(const QByteArray& Report, const char* Host = "localhost") {
    return "https://" + QByteArray(Host) + ':' + QByteArray::number(Port) +
           "/ReportServer/Pages/ReportViewer.aspx?%2fVantorix%2f" + Report;
  }

  /// Settings a test's own fixture changes before the server starts.
  virtual void Adjust(TReportServerSettings&) {}

  TReportServerSettings Settings;
  QTemporaryDir Folder;
  QList<QSslCertificate> Certificate;
  QString Reader, Stranger;
  const QString Password = QStringLiteral("Пароль: 1");
  std::unique_ptr<TReportServer> Server;
  quint16 Port = 0;
  QStringList Log;
  QNetworkAccessManager Network;
};

