#include "ReportServer.h"

#include "Connection.h"
#include "Exceptions.h"
#include "PostTo.h"
#include "ReportApi.h"
#include "ReportAsk.h"
#include "ReportPage.h"
#include "ReportParts.h"
#include "Secrets.h"

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QSslCipher>
#include <QSslKey>
#include <QUrl>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// How long a request waits for the busy worker that keeps its login before
// another worker logs it in anew.
constexpr qint64 StealAfterMs = 200;

// The API's code of a refusal by its status.
const char* ApiCode(int Status) {
  switch (Status) {
  case 401:
    return "unauthorized";
  case 404:
    return "not_found";
  case 405:
    return "method_not_allowed";
  case 429:
    return "too_many_requests";
  default:
    return "unavailable";
  }
}

QByteArray ReadFile(const QString& Path, const char* What) {
  QFile F(Path);
  if (Path.isEmpty())
    throw Exception(QStringLiteral("В группе [ReportServer] файла настроек не указан %1.")
                        .arg(QString::fromUtf8(What)));
  if (!F.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Не удаётся прочитать «%1»: %2.").arg(Path, F.errorString()));
  return F.readAll();
}

// Text from outside on one log line: control characters (a line break in a
// login name would forge a line) as spaces.
QString OneLine(QString Text) {
  for (QChar& C : Text)
    if (C.category() == QChar::Other_Control) C = QLatin1Char(' ');
  return Text;
}

// A whole number setting within its range; Error names it otherwise.
int Number(const QSettings& S, const char* Key, int Default, int Min, int Max, QString& Error,
           const QString& FileName) {
  const QString Text = S.value(QLatin1String(Key)).toString().trimmed();
  if (Text.isEmpty()) return Default;
  bool Ok = false;
  const int V = Text.toInt(&Ok);
  if (Ok && V >= Min && V <= Max) return V;
  if (Error.isEmpty())
    Error = QStringLiteral("Неверное значение «%1» в [ReportServer] %2 файла %3: нужно число от %4 "
                           "до %5.")
                .arg(Text, QLatin1String(Key), FileName)
                .arg(Min)
                .arg(Max);
  return Default;
}

// Files this process may open; raised to what the system allows (at most
// 65,536), so that connections are capped by the server, not refused by
// the system mid-accept.
rlim_t FileLimit() {
  rlimit L{};
  if (getrlimit(RLIMIT_NOFILE, &L) != 0) return 1024;
  const rlim_t Wanted = std::min<rlim_t>(L.rlim_max, 65536);
  if (L.rlim_cur < Wanted) {
    L.rlim_cur = Wanted;
    setrlimit(RLIMIT_NOFILE, &L);
    getrlimit(RLIMIT_NOFILE, &L);
  }
  return L.rlim_cur;
}

} // namespace

class TReportServer::TListener : public QTcpServer {
public:
  explicit TListener(std::function<void(qintptr)> OnAccept) : FOnAccept(std::move(OnAccept)) {}

protected:
  void incomingConnection(qintptr Socket) override { FOnAccept(Socket); }

private:
  std::function<void(qintptr)> FOnAccept;
};

TReportServerSettings TReportServerSettings::Load(const QString& FileName) {
  TReportServerSettings R;
  R.Install = TInstallSettings::Load(FileName);
  QSettings S(FileName, QSettings::IniFormat);
  S.beginGroup(QStringLiteral("ReportServer"));
  const QString Address = S.value(QStringLiteral("Address")).toString().trimmed();
  if (!Address.isEmpty()) R.Address = QHostAddress(Address);
  QString& Error = R.Install.Error;
  R.Port = quint16(Number(S, "Port", 443, 1, 65535, Error, FileName));
  R.Workers = Number(S, "Workers", R.Workers, 1, 256, Error, FileName);
  R.MaxConnections = Number(S, "MaxConnections", R.MaxConnections, 16, 1000000, Error, FileName);
  R.Certificate = R.Install.InFolder(S.value(QStringLiteral("Certificate")).toString().trimmed());
  R.Key = R.Install.InFolder(S.value(QStringLiteral("Key")).toString().trimmed());
  R.Log = R.Install.InFolder(S.value(QStringLiteral("Log")).toString().trimmed());
  return R;
}

TReportServer::TReportServer(const TReportServerSettings& Settings, QObject* AOwner)
    : QObject(AOwner), FSettings(Settings),
      FListener(std::make_unique<TListener>([this](qintptr S) { Accept(S); })) {
  FRepump.setSingleShot(true);
  connect(&FRepump, &QTimer::timeout, this, &TReportServer::Pump);
}

TReportServer::~TReportServer() {
  FListener->close();
  // Each worker ends its logins in its own thread, then stops.
  for (TWorkerState& W : FWorkers)
    PostTo(
        W.Worker.get(), [Worker = W.Worker.get()] { Worker->CloseAll(); },
        Qt::BlockingQueuedConnection);
  FWorkers.clear();
}

QSslConfiguration TReportServer::TlsOf(const QList<QSslCertificate>& Chain, const QSslKey& Key) {
  QSslConfiguration Tls = QSslConfiguration::defaultConfiguration();
  Tls.setLocalCertificateChain(Chain);
  Tls.setPrivateKey(Key);
  Tls.setProtocol(QSsl::TlsV1_2OrLater);
  // Only suites whose keys die with the connection and whose cipher
  // authenticates what it decrypts: TLS 1.3's, and TLS 1.2's ECDHE with
  // GCM or ChaCha20-Poly1305. No static RSA key exchange, CBC or PSK.
  QList<QSslCipher> Ciphers;
  for (const QSslCipher& C : QSslConfiguration::supportedCiphers()) {
    const QString Encryption = C.encryptionMethod();
    const bool Aead = Encryption.contains(QLatin1String("GCM")) ||
                      Encryption.contains(QLatin1String("POLY1305"), Qt::CaseInsensitive);
    if (C.protocol() == QSsl::TlsV1_3 ||
        (C.keyExchangeMethod() == u"ECDH" && Aead &&
         (C.authenticationMethod() == u"RSA" || C.authenticationMethod() == u"ECDSA")))
      Ciphers.append(C);
  }
  Tls.setCiphers(Ciphers);
  return Tls;
}

quint16 TReportServer::Start() {
  if (TBackEnd::Create(FSettings.Install.Engine)->FileDataSource())
    throw Exception(QStringLiteral("Сервер отчётов работает с базой PostgreSQL, где каждый входит "
                                   "своим именем: в %1 указана встроенная база. Укажите "
                                   "Engine=postgres и DataSource в группе [Database].")
                        .arg(FSettings.Install.FileName));
  const QList<QSslCertificate> Chain =
      QSslCertificate::fromData(ReadFile(FSettings.Certificate, "сертификат (Certificate)"));
  if (Chain.isEmpty())
    throw Exception(
        QStringLiteral("В «%1» нет сертификата в формате PEM.").arg(FSettings.Certificate));
  const QByteArray KeyText = ReadFile(FSettings.Key, "закрытый ключ (Key)");
  QSslKey Key(KeyText, QSsl::Rsa);
  if (Key.isNull()) Key = QSslKey(KeyText, QSsl::Ec);
  if (Key.isNull())
    throw Exception(
        QStringLiteral("В «%1» нет закрытого ключа RSA или EC в формате PEM без пароля.")
            .arg(FSettings.Key));
  FTls = TlsOf(Chain, Key);

  // Without the key of the cards' passwords the pages show them hidden.
  auto Hidden = [this](const QString& Why) {
    if (FLog) FLog(Why + QStringLiteral(": пароли в отчётах будут скрыты."));
  };
  const QString KeyPath = FSettings.Install.SecretKeyPath();
  if (KeyPath.isEmpty()) {
    Hidden(QStringLiteral("Ключ паролей не указан ([Secrets] KeyFile)"));
  } else {
    try {
      Secrets::SetKey(Secrets::LoadKeyFile(KeyPath, false));
    } catch (const Exception& E) {
      Hidden(E.Message());
    }
  }

  if (FSettings.Address.isNull())
    throw Exception(QStringLiteral("Неверный адрес в [ReportServer] Address файла %1.")
                        .arg(FSettings.Install.FileName));
  TReportWorkerSettings Work;
  Work.Install = FSettings.Install;
  Work.StatementTimeoutMs = FSettings.StatementTimeoutMs;
  Work.KeepLoginMs = FSettings.KeepLoginMs;
  // The files a connection, a kept login and the server's own need: the
  // connections are capped below what is left.
  const qint64 Files = qint64(FileLimit());
  const qint64 Reserve = 64 + qint64(FSettings.Workers) * (Work.MaxKeptLogins + 2);
  FLimit = int(std::clamp<qint64>(std::min<qint64>(FSettings.MaxConnections, Files - Reserve), 16,
                                  FSettings.MaxConnections));
  if (Files - Reserve < 16) Work.MaxKeptLogins = 1;
  for (int I = 0; I < FSettings.Workers; ++I)
    FWorkers.push_back({std::make_unique<TReportWorker>(Work), false});
  FServing.resize(FWorkers.size());
  if (!FListener->listen(FSettings.Address, FSettings.Port))
    throw Exception(QStringLiteral("Не удаётся принимать соединения на %1, порт %2 (занят или "
                                   "нужны права на порты ниже 1024).")
                        .arg(FSettings.Address.toString())
                        .arg(FSettings.Port));
  return FListener->serverPort();
}

void TReportServer::Accept(qintptr Socket) {
  if (FClients.size() >= FLimit) {
    // Over the cap a connection is closed at once: the server keeps its
    // files for the connections it serves.
    ::close(int(Socket));
    if (FRefusedConnections++ % 1000 == 0 && FLog)
      FLog(QStringLiteral("%1 соединений открыто, новые закрываются сразу (закрыто %2).")
               .arg(FLimit)
               .arg(FRefusedConnections));
    return;
  }
  auto* Client = new THttpConnection(
      Socket, FTls, FSettings.Timeouts,
      [this](THttpConnection* C, const THttpHead& Head) { Request(C, Head); }, this);
  FClients.insert(Client->Id(), Client);
  connect(Client, &THttpConnection::Closed, this, &TReportServer::Closed);
}

void TReportServer::Request(THttpConnection* Client, const THttpHead& Head) {
  const QString Address = Client->PeerAddress();
  TReportAsk Ask = ReadReportAsk(Head);
  // The API is answered in JSON, its refusals too.
  auto Refuse = [&](int Status, const QString& Title, const QString& Why,
                    const QString& Who = QString(), const QString& Logged = QString()) {
    if (!Ask.Api)
      return Reply(Client, Head, Status, Report::Missing(Title, Why), Who, Logged, 0, 0, Address);
    Reply(Client, Head, Status, QString::fromUtf8(Api::Error(Status, ApiCode(Status), Why).Json),
          Who, Logged, 0, 0, Address, true);
  };
  if (Ask.Description && Ask.Status == 0)
    return Reply(Client, Head, 200, QString::fromUtf8(Api::Description()), QString(), QString(), 0,
                 0, Address, true);
  if (Ask.Status == 405)
    return Refuse(405, QStringLiteral("Запрос не принят"),
                  QStringLiteral("Отчёты открываются только для чтения (GET)."));
  if (Ask.Status == 404)
    return Refuse(404, QStringLiteral("Страница не найдена"),
                  QStringLiteral("По этому адресу отчётов нет."));
  if (Ask.Status == 401)
    return Refuse(401, QStringLiteral("Нужен вход"),
                  QStringLiteral("Войдите именем и паролем пользователя базы данных."));
  const QString& User = Ask.User;
  if (const int Wait = FThrottle.Wait(Address, User); Wait > 0)
    return Refuse(429, QStringLiteral("Вход приостановлен"),
                  QStringLiteral("Слишком много неудачных входов: повторите через %1 с.").arg(Wait),
                  User, QStringLiteral("вход приостановлен на %1 с").arg(Wait));
  if (FWaiting.size() >= size_t(FSettings.MaxWaiting))
    return Refuse(503, QStringLiteral("Сервер отчётов занят"),
                  QStringLiteral("Слишком много отчётов строится сейчас. Повторите позже."), User);
  TPending P;
  P.Job = {Client->Id(),          User,    std::move(Ask.Password),
           std::move(Ask.Report), Ask.Api, std::move(Ask.Query)};
  P.Client = Client;
  P.Head = Head;
  P.Address = Address;
  P.Waited.start();
  FWaiting.push_back(std::move(P));
  Pump();
}

void TReportServer::Pump() {
  for (size_t I = 0; I < FWorkers.size() && !FWaiting.empty(); ++I) {
    if (FWorkers[I].Busy) continue;
    // A request whose client's login this worker keeps comes first, then
    // one of a client no worker keeps a login for. A request whose login a
    // busy worker keeps waits for that worker (a request takes a few
    // milliseconds; a new login many more) unless it has waited long.
    auto Pick = FWaiting.end(), Free = FWaiting.end(), Stolen = FWaiting.end();
    for (auto It = FWaiting.begin(); It != FWaiting.end(); ++It) {
      const auto Kept = FKeptBy.constFind(It->Job.Client);
      if (Kept != FKeptBy.constEnd() && *Kept == I) {
        Pick = It;
        break;
      }
      if (Kept == FKeptBy.constEnd()) {
        if (Free == FWaiting.end()) Free = It;
      } else if (Stolen == FWaiting.end() &&
                 (!FWorkers[*Kept].Busy || It->Waited.elapsed() >= StealAfterMs)) {
        Stolen = It;
      }
    }
    if (Pick == FWaiting.end()) Pick = Free != FWaiting.end() ? Free : Stolen;
    if (Pick == FWaiting.end()) continue;
    TPending P = std::move(*Pick);
    FWaiting.erase(Pick);
    // Another worker's kept login for this client is given up.
    if (const auto Kept = FKeptBy.constFind(P.Job.Client);
        Kept != FKeptBy.constEnd() && *Kept != I) {
      TReportWorker* Other = FWorkers[*Kept].Worker.get();
      PostTo(Other, [Other, C = P.Job.Client] { Other->Forget(C); });
      FKeptBy.remove(P.Job.Client);
    }
    FWorkers[I].Busy = true;
    TReportWorker* W = FWorkers[I].Worker.get();
    const TReportJob Job = P.Job;
    FServing[I] = std::move(P);
    PostTo(W, [this, W, Job, I] {
      QElapsedTimer Clock;
      Clock.start();
      const TReportResult R = W->Work(Job);
      const qint64 Ms = Clock.elapsed();
      PostTo(this, [this, I, R, Ms] { Finish(I, R, Ms); });
    });
  }
  // Requests left waiting for busy workers that keep their logins while
  // others are idle: looked at again when they may be taken over.
  const bool Idle =
      std::any_of(FWorkers.begin(), FWorkers.end(), [](const TWorkerState& W) { return !W.Busy; });
  if (!FWaiting.empty() && Idle && !FRepump.isActive()) FRepump.start(int(StealAfterMs));
}

void TReportServer::Finish(size_t Worker, const TReportResult& R, qint64 WorkMs) {
  FWorkers[Worker].Busy = false;
  TPending P = std::move(*FServing[Worker]);
  FServing[Worker].reset();
  const quint64 Client = P.Job.Client;
  if (R.Kept && FClients.contains(Client)) {
    FKeptBy.insert(Client, Worker);
  } else {
    if (FKeptBy.value(Client, Worker + 1) == Worker) FKeptBy.remove(Client);
    if (R.Kept) {
      TReportWorker* W = FWorkers[Worker].Worker.get();
      PostTo(W, [W, Client] { W->Forget(Client); });
    }
  }
  if (R.LoginRefused)
    FThrottle.Failed(P.Address, P.Job.User);
  else if (R.Kept)
    FThrottle.Succeeded(P.Address, P.Job.User);
  const qint64 WaitMs = P.Waited.elapsed() - WorkMs;
  if (P.Client)
    Reply(P.Client, P.Head, R.Status, R.Html, P.Job.User, R.Why, WaitMs, WorkMs, P.Address, R.Json);
  Pump();
}

void TReportServer::Closed(quint64 Client) {
  FClients.remove(Client);
  std::erase_if(FWaiting, [Client](const TPending& P) { return P.Job.Client == Client; });
  if (const auto Kept = FKeptBy.constFind(Client); Kept != FKeptBy.constEnd()) {
    TReportWorker* W = FWorkers[*Kept].Worker.get();
    PostTo(W, [W, Client] { W->Forget(Client); });
    FKeptBy.erase(Kept);
  }
}

void TReportServer::Reply(THttpConnection* Client, const THttpHead& Head, int Status,
                          const QString& Html, const QString& Who, const QString& Why,
                          qint64 WaitMs, qint64 WorkMs, const QString& Address, bool Json) {
  // Pages with passwords are neither kept by the browser nor allowed to
  // load anything, and are asked for over HTTPS only from now on.
  QList<std::pair<QByteArray, QByteArray>> Fields{
      {"Cache-Control", "no-store"},
      {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'"},
      {"X-Content-Type-Options", "nosniff"},
      {"Referrer-Policy", "no-referrer"},
      {"Strict-Transport-Security", "max-age=31536000"}};
  if (Status == 401)
    Fields.append(std::pair<QByteArray, QByteArray>("WWW-Authenticate",
                                                    "Basic realm=\"Vantorix\", charset=\"UTF-8\""));
  if (Status == 405) Fields.append(std::pair<QByteArray, QByteArray>("Allow", "GET, HEAD"));
  if (Status == 429 || Status == 503)
    Fields.append(std::pair<QByteArray, QByteArray>("Retry-After", "5"));
  Client->Answer(Status, Json ? "application/json; charset=utf-8" : "text/html; charset=utf-8",
                 Html.toUtf8(), Fields);
  Record(Head, Address, Status, Who, Why, WaitMs, WorkMs);
}

void TReportServer::Record(const THttpHead& Head, const QString& Address, int Status,
                           const QString& Who, const QString& Why, qint64 WaitMs, qint64 WorkMs) {
  if (!FLog) return;
  // The address as asked (it holds only the report and its key), never
  // the Authorization header; joined, not formatted: it may hold "%1".
  QString Line = QStringList{QDateTime::currentDateTime().toString(Qt::ISODate),
                             Address,
                             Who.isEmpty() ? QStringLiteral("-") : OneLine(Who),
                             OneLine(QString::fromLatin1(Head.Method)),
                             OneLine(QString::fromLatin1(Head.Target)),
                             QString::number(Status),
                             QString::number(WorkMs) + QStringLiteral(" мс, ожидание ") +
                                 QString::number(WaitMs) + QStringLiteral(" мс")}
                     .join(QLatin1Char(' '));
  if (!Why.isEmpty()) Line += QStringLiteral(" (") + OneLine(Why) + QLatin1Char(')');
  FLog(Line);
}
