// The report server's connections, workers, logins and TLS, driven by raw
// clients on loopback: what a browser, a slow client, a guesser of
// passwords and an old TLS client each get.
#include "BackEnd.h"
#include "Connection.h"
#include "HttpHead.h"
#include "ReportServerFixture.h"

#include <QFile>
#include <QSqlQuery>
#include <QSslCipher>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A client of its own on one connection: requests as written, answers as
// read (status, head, body by its length).
class TRawClient {
public:
  struct TAnswer {
    int Status = 0;
    QByteArray Head;
    QByteArray Body;
  };

  TRawClient(quint16 Port, const QList<QSslCertificate>& Ca,
             const std::function<void(QSslConfiguration&)>& Tls = {}) {
    QSslConfiguration C = QSslConfiguration::defaultConfiguration();
    C.setCaCertificates(Ca);
    if (Tls) Tls(C);
    Socket.setSslConfiguration(C);
    QObject::connect(&Socket, &QSslSocket::readyRead, [this] { In += Socket.readAll(); });
    Socket.connectToHostEncrypted(QStringLiteral("localhost"), Port);
  }
  /// Whether the TLS handshake went through.
  bool Ready() {
    (void)QTest::qWaitFor([&] {
      return Socket.isEncrypted() || Socket.state() == QAbstractSocket::UnconnectedState;
    }, 20000);
    return Socket.isEncrypted();
  }
  void Send(const QByteArray& Bytes) { Socket.write(Bytes); }
  /// The next answer; Status 0 when none came whole.
  TAnswer Next(bool ForHead = false) {
    TAnswer A;
    (void)QTest::qWaitFor([&] { return Whole(A, ForHead) || Closed(); }, 30000);
    Whole(A, ForHead);
    if (A.Status) In.remove(0, A.Head.size() + A.Body.size());
    return A;
  }
  bool Closed() { return Socket.state() == QAbstractSocket::UnconnectedState; }
  bool WaitClosed(int Ms = 20000) {
    return QTest::qWaitFor([&] { return Closed(); }, Ms);
  }

  QSslSocket Socket;
  QByteArray In;

private:
  bool Whole(TAnswer& A, bool ForHead) {
    const qsizetype End = In.indexOf("\r\n\r\n");
    if (End < 0) return false;
    const QByteArray Head = In.left(End + 4);
    qsizetype Length = 0;
    for (const QByteArray& Line : Head.split('\n'))
      if (Line.toLower().startsWith("content-length:"))
        Length = Line.mid(15).trimmed().toLongLong();
    if (ForHead) Length = 0;
    if (In.size() < End + 4 + Length) return false;
    A.Status = Head.mid(9, 3).toInt();
    A.Head = Head;
    A.Body = In.mid(End + 4, Length);
    return true;
  }
};

QByteArray Basic(const QString& User, const QString& Password) {
  return "Basic " + (User + QLatin1Char(':') + Password).toUtf8().toBase64();
}

QByteArray Asking(const QByteArray& Report, const QByteArray& Authorization,
               const QByteArray& More = {}, const char* Method = "GET",
               const char* Version = "HTTP/1.1") {
  return QByteArray(Method) + " /ReportServer/Pages/ReportViewer.aspx?%2fVantorix%2f" + Report +
         ' ' + Version + "\r\nHost: localhost\r\nAuthorization: " + Authorization + "\r\n" + More +
         "\r\n";
}

class ReportConnections : public TReportServerTest {
protected:
  void Adjust(TReportServerSettings& S) override {
    S.StatementTimeoutMs = 2000;
    S.Timeouts.Head = 1500;
    S.Timeouts.Idle = 5000;
  }
  /// Sessions of a login on the database now.
  int Sessions(const QString& Login) {
    return Value(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE usename = ?"),
                 {Login})
        .toInt();
  }
  QByteArray ReaderLogin() const { return Basic(Reader, Password); }
};
INSTANTIATE_TEST_SUITE_P(Engines, ReportConnections, ::testing::Values(engPostgreSQL), EngineName);

// A report waiting on a locked table holds only its own worker: other
// requests, refusals and answers of other reports go on, and the waiting
// one ends in its statement's time with 503; the log tells the time a
// request waited for a worker apart from the time it took.
TEST_P(ReportConnections, AWaitingReportHoldsNoOtherRequest) {
  const int Place = Workplace(Department(QStringLiteral("Склад")), QStringLiteral("Кладовщик"));
  auto Locker = Database->OpenAnother();
  Locker->Execute(QStringLiteral("BEGIN"));
  Locker->Execute(QStringLiteral(R"(LOCK TABLE "ComponentMove" IN ACCESS EXCLUSIVE MODE)"));
  TRawClient Held(Port, Certificate);
  ASSERT_TRUE(Held.Ready());
  Held.Send(Asking("last.move", ReaderLogin()));
  const struct {
    QByteArray Request;
    int Status;
  } Others[] = {
      {Asking("workplace&rs:Command=Render&WP=" + QByteArray::number(Place), ReaderLogin()), 200},
      {Asking("workplace&rs:Command=Render&WP=1", "Basic"), 401},
      {Asking("nosuch", ReaderLogin()), 404},
  };
  for (const auto& O : Others) {
    TRawClient C(Port, Certificate);
    ASSERT_TRUE(C.Ready());
    C.Send(O.Request);
    EXPECT_EQ(C.Next().Status, O.Status) << O.Request.left(80).data();
  }
  EXPECT_FALSE(Held.In.contains("HTTP/1.1")) << "the held report still waits";
  const TRawClient::TAnswer Busy = Held.Next();
  EXPECT_EQ(Busy.Status, 503);
  EXPECT_TRUE(QString::fromUtf8(Busy.Body).contains(QStringLiteral("занят")));
  Locker->Execute(QStringLiteral("ROLLBACK"));
  Held.Send(Asking("last.move", ReaderLogin()));
  EXPECT_EQ(Held.Next().Status, 200) << "the same connection goes on";

  // One worker: a request behind a held one waits, and the log says how long.
  Server.reset();
  Log.clear();
  Settings.Workers = 1;
  Server = std::make_unique<TReportServer>(Settings);
  Server->SetLog([this](const QString& Line) { Log << Line; });
  Port = Server->Start();
  Locker->Execute(QStringLiteral("BEGIN"));
  Locker->Execute(QStringLiteral(R"(LOCK TABLE "ComponentMove" IN ACCESS EXCLUSIVE MODE)"));
  TRawClient First(Port, Certificate), Second(Port, Certificate);
  ASSERT_TRUE(First.Ready() && Second.Ready());
  First.Send(Asking("last.move", ReaderLogin()));
  QTest::qWait(0);
  Second.Send(Asking("workplace&rs:Command=Render&WP=" + QByteArray::number(Place), ReaderLogin()));
  EXPECT_EQ(First.Next().Status, 503);
  EXPECT_EQ(Second.Next().Status, 200);
  Locker->Execute(QStringLiteral("ROLLBACK"));
  const QStringList Lines = Log.filter(QStringLiteral("WP="));
  ASSERT_EQ(Lines.size(), 1) << Log.join(u'\n').toStdString();
  static const QRegularExpression Waited(QStringLiteral(" 200 \\d+ мс, ожидание (\\d+) мс"));
  const QRegularExpressionMatch M = Waited.match(Lines[0]);
  ASSERT_TRUE(M.hasMatch()) << Lines[0].toStdString();
  EXPECT_GE(M.captured(1).toInt(), 1000) << "it waited for the held one's time-out";
}

// HTTP/1.1's rules of connections: kept unless the client says close or
// speaks HTTP/1.0 without keep-alive; HEAD is GET without the body;
// what the server does not take is refused, and the connection closed.
TEST_P(ReportConnections, FollowsTheRulesOfConnections) {
  const int Place = Workplace(Department(QStringLiteral("Склад")), QStringLiteral("Кладовщик"));
  const QByteArray Page = "workplace&rs:Command=Render&WP=" + QByteArray::number(Place);
  {
    TRawClient C(Port, Certificate);
    ASSERT_TRUE(C.Ready());
    C.Send(Asking(Page, ReaderLogin()));
    const TRawClient::TAnswer First = C.Next();
    EXPECT_EQ(First.Status, 200);
    EXPECT_TRUE(First.Head.contains("Connection: keep-alive"));
    EXPECT_TRUE(First.Head.contains("Strict-Transport-Security: max-age="));
    C.Send(Asking(Page, ReaderLogin(), {}, "HEAD"));
    const TRawClient::TAnswer Head = C.Next(true);
    EXPECT_EQ(Head.Status, 200);
    EXPECT_TRUE(Head.Head.contains("Content-Length: " + QByteArray::number(First.Body.size())));
    // Two requests at once: answered in turn, and no body came with HEAD's.
    C.Send(Asking(Page, ReaderLogin()) + Asking("nosuch", ReaderLogin()));
    EXPECT_EQ(C.Next().Body, First.Body);
    EXPECT_EQ(C.Next().Status, 404);
    EXPECT_FALSE(C.Closed());
  }
  const struct {
    const char* Case;
    QByteArray Request;
    int Status;
    bool Closes;
  } Cases[] = {
      {"close asked", Asking(Page, ReaderLogin(), "Connection: close\r\n"), 200, true},
      {"HTTP/1.0", Asking(Page, ReaderLogin(), {}, "GET", "HTTP/1.0"), 200, true},
      {"HTTP/1.0 kept",
       Asking(Page, ReaderLogin(), "Connection: keep-alive\r\n", "GET", "HTTP/1.0"), 200, false},
      {"a method not taken", Asking(Page, ReaderLogin(), "Content-Length: 3\r\n", "POST") + "abc",
       405, false},
      {"HTTP/2.0", Asking(Page, ReaderLogin(), {}, "GET", "HTTP/2.0"), 505, true},
      {"chunked", Asking(Page, ReaderLogin(), "Transfer-Encoding: chunked\r\n"), 501, true},
      {"no request line", "\x01\x02 nonsense\r\n\r\n", 400, true},
      {"a body too large", Asking(Page, ReaderLogin(), "Content-Length: 999999999\r\n"), 413, true},
  };
  for (const auto& C : Cases) {
    TRawClient Client(Port, Certificate);
    ASSERT_TRUE(Client.Ready()) << C.Case;
    Client.Send(C.Request);
    const TRawClient::TAnswer A = Client.Next();
    EXPECT_EQ(A.Status, C.Status) << C.Case;
    EXPECT_EQ(A.Head.contains("Connection: close"), C.Closes) << C.Case;
    if (C.Closes) {
      EXPECT_TRUE(Client.WaitClosed()) << C.Case;
    } else {
      Client.Send(Asking(Page, ReaderLogin()));
      EXPECT_EQ(Client.Next().Status, 200) << C.Case << ": the connection goes on";
    }
  }
  EXPECT_TRUE(Log.filter(QStringLiteral(" POST ")).value(0).contains(QStringLiteral(" 405 ")));
}

// A client that sends its request a byte at a time is cut off at the
// head's deadline, however steadily it sends; connections beyond the cap
// are closed at once; and once the slow ones are gone the server serves.
TEST_P(ReportConnections, SlowClientsAreCutOffAndTheCapHolds) {
  Server.reset();
  Settings.MaxConnections = 16;
  Server = std::make_unique<TReportServer>(Settings);
  Server->SetLog([this](const QString& Line) { Log << Line; });
  Port = Server->Start();

  TRawClient Slow(Port, Certificate);
  ASSERT_TRUE(Slow.Ready());
  const QByteArray Request = Asking("user.list", ReaderLogin());
  int Sent = 0;
  QTimer Drip;
  QObject::connect(&Drip, &QTimer::timeout, [&] {
    if (Sent < Request.size() && !Slow.Closed()) Slow.Send(Request.mid(Sent++, 1));
  });
  Drip.start(200);
  EXPECT_TRUE(Slow.WaitClosed(20000)) << "cut off though it kept sending";
  EXPECT_LT(Sent, Request.size());
  EXPECT_TRUE(Slow.In.startsWith("HTTP/1.1 408")) << Slow.In.left(40).data();
  Drip.stop();

  std::vector<std::unique_ptr<QTcpSocket>> Idle;
  for (int I = 0; I < 40; ++I) {
    Idle.push_back(std::make_unique<QTcpSocket>());
    Idle.back()->connectToHost(QHostAddress::LocalHost, Port);
  }
  auto ClosedCount = [&] {
    return int(std::count_if(Idle.begin(), Idle.end(), [](const auto& S) {
      return S->state() == QAbstractSocket::UnconnectedState;
    }));
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return ClosedCount() >= 24; }, 20000))
      << "those beyond the cap closed at once: " << ClosedCount();
  EXPECT_LE(Server->OpenConnections(), 16);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Server->OpenConnections() == 0; }, 20000))
      << "the silent ones cut off at the head's deadline";
  TRawClient After(Port, Certificate);
  ASSERT_TRUE(After.Ready());
  After.Send(Asking("user.list", ReaderLogin()));
  EXPECT_EQ(After.Next().Status, 200);
}

// The person's login is kept for the following requests of the same client
// connection while the name and password stay the same, and goes with the
// connection; another person on it, or another connection, logs in anew.
TEST_P(ReportConnections, APersonsLoginServesTheirConnectionAlone) {
  Db->Execute(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO \"%1\"").arg(Stranger));
  const QString Count = QStringLiteral(
      "SELECT COALESCE(SUM(sessions), 0) FROM pg_stat_database WHERE datname = current_database()");
  auto Logins = [&] { return Value(Count).toLongLong(); };
  TRawClient C(Port, Certificate);
  ASSERT_TRUE(C.Ready());
  const qint64 Before = Logins();
  for (int I = 0; I < 3; ++I) {
    C.Send(Asking("user.list", ReaderLogin()));
    ASSERT_EQ(C.Next().Status, 200);
  }
  EXPECT_EQ(Sessions(Reader), 1);
  Value(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
  EXPECT_EQ(Logins() - Before, 1) << "three requests, one login";
  C.Send(Asking("user.list", Basic(Stranger, Password)));
  ASSERT_EQ(C.Next().Status, 200);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Sessions(Reader) == 0; }, 10000))
      << "another person's requests never use the first one's login";
  EXPECT_EQ(Sessions(Stranger), 1);
  TRawClient Other(Port, Certificate);
  ASSERT_TRUE(Other.Ready());
  Other.Send(Asking("user.list", Basic(Stranger, Password)));
  ASSERT_EQ(Other.Next().Status, 200);
  EXPECT_EQ(Sessions(Stranger), 2) << "a login of its own for each connection";
  C.Socket.disconnectFromHost();
  Other.Socket.disconnectFromHost();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Sessions(Stranger) == 0; }, 10000))
      << "the logins go with their connections";
}

// A burst of wrong passwords: after the first few the database is not
// asked, the guesser waits longer and longer, nothing of a password is
// logged, and once the wait has passed the right password goes through.
TEST_P(ReportConnections, WrongPasswordsAreThrottled) {
  const QString Guesser = QStringLiteral("nobody_%1").arg(QCoreApplication::applicationPid());
  // What the database server logs from now on (when the test command names its log).
  QFile ServerLog(qEnvironmentVariable("VX_PG_LOG"));
  const bool Logged = !ServerLog.fileName().isEmpty() && ServerLog.open(QIODevice::ReadOnly);
  if (Logged) ServerLog.seek(ServerLog.size());
  QList<int> Statuses;
  for (int I = 0; I < 10; ++I) {
    TRawClient C(Port, Certificate);
    ASSERT_TRUE(C.Ready());
    C.Send(Asking("user.list", Basic(Guesser, QStringLiteral("guess%1").arg(I))));
    Statuses << C.Next().Status;
  }
  EXPECT_EQ(Statuses.mid(0, 3), (QList<int>{401, 401, 401}));
  // Then a wait of 1 s, 2 s, 4 s …: however slowly the ten came, most were
  // answered without the database.
  EXPECT_GE(Statuses.count(429), 4) << "not asked again at once";
  EXPECT_LE(Statuses.count(401), 6);
  EXPECT_EQ(Log.filter(QStringLiteral(" 401 ")).size(), Statuses.count(401));
  for (const QString& Line : Log.filter(QStringLiteral(" 429 ")))
    EXPECT_TRUE(Line.contains(QStringLiteral("вход приостановлен"))) << Line.toStdString();
  for (const QString& Line : Log)
    EXPECT_FALSE(Line.contains(QStringLiteral("guess"))) << Line.toStdString();
  // The same address waits too; then its right password is taken.
  TRawClient Right(Port, Certificate);
  ASSERT_TRUE(Right.Ready());
  int Status = 0;
  EXPECT_TRUE(QTest::qWaitFor([&] {
    Right.Send(Asking("user.list", ReaderLogin()));
    Status = Right.Next().Status;
    return Status != 429;
  }, 30000));
  EXPECT_EQ(Status, 200);
  // A refused login is classified from its own failure: no second
  // connection leaves its trace in the server's log.
  if (Logged) {
    const QString Text = QString::fromUtf8(ServerLog.readAll());
    EXPECT_EQ(Text.count(QStringLiteral("FATAL:  password authentication failed for user \"%1\"")
                             .arg(Guesser)),
              Statuses.count(401))
        << "one attempt a refusal: " << Text.toStdString();
    static const QRegularExpression Second(QStringLiteral("database \"[^\"]*\" does not exist"));
    EXPECT_FALSE(Second.match(Text).hasMatch()) << Text.toStdString();
  }
}

// Only forward-secret suites with authenticated encryption: no static RSA
// key exchange, no CBC, nothing before TLS 1.2.
TEST_P(ReportConnections, OffersOnlyForwardSecretAeadSuites) {
  const struct {
    const char* Cipher; // empty: the client's own defaults
    QSsl::SslProtocol Protocol;
    bool Taken;
  } Cases[] = {
      {"", QSsl::TlsV1_3OrLater, true},
      {"ECDHE-RSA-AES128-GCM-SHA256", QSsl::TlsV1_2, true},
      {"ECDHE-RSA-CHACHA20-POLY1305", QSsl::TlsV1_2, true},
      {"AES128-GCM-SHA256", QSsl::TlsV1_2, false},
      {"AES256-SHA", QSsl::TlsV1_2, false},
      {"ECDHE-RSA-AES128-SHA", QSsl::TlsV1_2, false},
      {"ECDHE-RSA-AES256-SHA384", QSsl::TlsV1_2, false},
  };
  for (const auto& C : Cases) {
    const QSslCipher Cipher(QString::fromLatin1(C.Cipher));
    if (*C.Cipher && Cipher.isNull()) continue; // this OpenSSL has no such suite at all
    TRawClient Client(Port, Certificate, [&](QSslConfiguration& T) {
      T.setProtocol(C.Protocol);
      if (*C.Cipher) T.setCiphers({Cipher});
    });
    EXPECT_EQ(Client.Ready(), C.Taken) << C.Cipher;
  }
  const QSslConfiguration Offered = TReportServer::TlsOf({}, {});
  for (const QSslCipher& C : Offered.ciphers())
    EXPECT_TRUE(C.protocol() == QSsl::TlsV1_3 || C.keyExchangeMethod() == u"ECDH") << C.name().toStdString();
}

TEST(ReportServerLogin, ARefusalIsToldFromTheFailuresOwnWords) {
  const auto B = TBackEnd::Create(engPostgreSQL);
  const struct {
    const char* Message;
    bool Refused;
  } Cases[] = {
      {"connection to server at \"127.0.0.1\", port 5432 failed: FATAL:  password authentication "
       "failed for user \"ivan\"",
       true},
      {"connection to server at \"db\" (10.0.0.1), port 5432 failed: ВАЖНО:  пользователь "
       "\"ivan\" не прошёл проверку подлинности (по паролю)",
       true},
      {"FATAL:  no pg_hba.conf entry for host \"10.0.0.2\"", true},
      {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n\tIs the server "
       "running on that host and accepting TCP/IP connections?",
       false},
      {"could not translate host name \"nosuch\" to address: Name or service not known", false},
      {"connection to server at \"10.77.0.9\", port 5432 failed: timeout expired", false},
      {"", false},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(B->LoginRefused(QString::fromUtf8(C.Message)), C.Refused) << C.Message;
}

TEST(HttpHead, StrictAndComplete) {
  const struct {
    QByteArray In;
    THttpParse::TState State;
    int Status;
    bool KeepAlive;
  } Cases[] = {
      {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", THttpParse::Done, 0, true},
      {"\r\nGET / HTTP/1.0\r\n\r\n", THttpParse::Done, 0, false},
      {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", THttpParse::Done, 0, true},
      {"GET / HTTP/1.1\r\nConnection: te, close\r\n\r\n", THttpParse::Done, 0, false},
      {"GET / HTTP/1.1\r\nHost: a\r\n", THttpParse::NeedMore, 0, true},
      {"GET / HTTP/1.1\r\n" + QByteArray(MaxHttpHead, 'x'), THttpParse::Bad, 431, true},
      {"GET / HTTP/3.0\r\n\r\n", THttpParse::Bad, 505, true},
      {"GET /a b HTTP/1.1\r\n\r\n", THttpParse::Bad, 400, true},
      {"GET / HTTP/1.1\r\n folded: x\r\n\r\n", THttpParse::Bad, 400, true},
      {"GET / HTTP/1.1\r\nA : b\r\n\r\n", THttpParse::Bad, 400, true},
      {"GET / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", THttpParse::Bad, 400,
       true},
      {"GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", THttpParse::Bad, 400, true},
      {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", THttpParse::Bad, 501, true},
      {"GET / HTTP/1.1\r\nX: a\x01b\r\n\r\n", THttpParse::Bad, 400, true},
  };
  for (const auto& C : Cases) {
    THttpHead H;
    const THttpParse P = ParseHttpHead(C.In, H);
    EXPECT_EQ(P.State, C.State) << C.In.left(60).data();
    EXPECT_EQ(P.Status, C.Status) << C.In.left(60).data();
    if (P.State == THttpParse::Done) {
      EXPECT_EQ(H.KeepAlive, C.KeepAlive) << C.In.data();
    }
  }
}

} // namespace
