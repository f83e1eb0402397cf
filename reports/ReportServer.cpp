#include "ReportServer.h"

#include "Connection.h"
#include "Exceptions.h"
#include "ReportPage.h"
#include "ReportParts.h"
#include "Secrets.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QMetaEnum>
#include <QSettings>
#include <QSslConfiguration>
#include <QSslKey>

namespace {

const QString ViewerPath = QStringLiteral("/ReportServer/Pages/ReportViewer.aspx");
const QString Folder = QStringLiteral("/Vantorix/");

QByteArray ReadFile(const QString& Path, const char* What) {
  QFile F(Path);
  if (Path.isEmpty())
    throw Exception(QStringLiteral("В группе [ReportServer] файла настроек не указан %1.")
                        .arg(QString::fromUtf8(What)));
  if (!F.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Не удаётся прочитать «%1»: %2.").arg(Path, F.errorString()));
  return F.readAll();
}

TReportServer::TAnswer Refusal(int Status, const QString& Title, const QString& Why) {
  return {Status, Report::Missing(Title, Why), QString(), QString()};
}

// What the page's address asks for: the report text after the folder, or
// empty when the address is not one of the folder's.
QString ReportText(const QHttpServerRequest& Request) {
  const QString Query = QUrl::fromPercentEncoding(Request.url().query(QUrl::FullyEncoded).toUtf8());
  return Query.startsWith(Folder) ? Query.mid(Folder.size()) : QString();
}

// Text from outside on one log line: control characters (a line break in a
// login name would forge a line) as spaces.
QString OneLine(QString Text) {
  for (QChar& C : Text)
    if (C.category() == QChar::Other_Control) C = QLatin1Char(' ');
  return Text;
}

} // namespace

TReportServerSettings TReportServerSettings::Load(const QString& FileName) {
  TReportServerSettings R;
  R.Install = TInstallSettings::Load(FileName);
  QSettings S(FileName, QSettings::IniFormat);
  S.beginGroup(QStringLiteral("ReportServer"));
  const QString Address = S.value(QStringLiteral("Address")).toString().trimmed();
  if (!Address.isEmpty()) R.Address = QHostAddress(Address);
  QString Port = S.value(QStringLiteral("Port")).toString().trimmed();
  if (Port.isEmpty()) Port = QStringLiteral("443");
  bool Number = false;
  const uint P = Port.toUInt(&Number);
  if (Number && P >= 1 && P <= 65535)
    R.Port = quint16(P);
  else if (R.Install.Error.isEmpty())
    R.Install.Error = QStringLiteral("Неверный порт «%1» в [ReportServer] Port файла %2: нужно "
                                     "число от 1 до 65535.")
                          .arg(Port, FileName);
  R.Certificate = R.Install.InFolder(S.value(QStringLiteral("Certificate")).toString().trimmed());
  R.Key = R.Install.InFolder(S.value(QStringLiteral("Key")).toString().trimmed());
  R.Log = R.Install.InFolder(S.value(QStringLiteral("Log")).toString().trimmed());
  return R;
}

TReportServer::TReportServer(const TReportServerSettings& Settings, QObject* AOwner)
    : QObject(AOwner), FSettings(Settings) {
  FServer.route(ViewerPath, [this](const QHttpServerRequest& Request) {
    QElapsedTimer Clock;
    Clock.start();
    const TAnswer A = Answer(Request);
    Record(Request, A, Clock.elapsed());
    return Response(A);
  });
  FServer.setMissingHandler([this](const QHttpServerRequest& Request,
                                   QHttpServerResponder&& Responder) {
    const TAnswer A = Refusal(404, QStringLiteral("Страница не найдена"),
                              QStringLiteral("По этому адресу отчётов нет."));
    Record(Request, A, 0);
    Response(A).write(std::move(Responder));
  });
}

QHttpServerResponse TReportServer::Response(const TAnswer& A) {
  QHttpServerResponse R(QByteArrayLiteral("text/html; charset=utf-8"), A.Html.toUtf8(),
                        QHttpServerResponse::StatusCode(A.Status));
  // Pages with passwords are neither kept by the browser nor allowed to
  // load anything.
  R.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
  R.addHeader(QByteArrayLiteral("Content-Security-Policy"),
              QByteArrayLiteral("default-src 'none'; style-src 'unsafe-inline'"));
  R.addHeader(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
  R.addHeader(QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer"));
  if (A.Status == 401)
    R.addHeader(QByteArrayLiteral("WWW-Authenticate"),
                QByteArrayLiteral("Basic realm=\"Vantorix\", charset=\"UTF-8\""));
  return R;
}

quint16 TReportServer::Start() {
  if (FSettings.Install.Engine != engPostgreSQL)
    throw Exception(QStringLiteral("Сервер отчётов работает с базой PostgreSQL, где каждый входит "
                                   "своим именем: в %1 указана встроенная база. Укажите "
                                   "Engine=postgres и DataSource в группе [Database].")
                        .arg(FSettings.Install.FileName));
  const QList<QSslCertificate> Chain =
      QSslCertificate::fromData(ReadFile(FSettings.Certificate, "сертификат (Certificate)"));
  if (Chain.isEmpty())
    throw Exception(QStringLiteral("В «%1» нет сертификата в формате PEM.").arg(FSettings.Certificate));
  const QByteArray KeyText = ReadFile(FSettings.Key, "закрытый ключ (Key)");
  QSslKey Key(KeyText, QSsl::Rsa);
  if (Key.isNull()) Key = QSslKey(KeyText, QSsl::Ec);
  if (Key.isNull())
    throw Exception(QStringLiteral("В «%1» нет закрытого ключа RSA или EC в формате PEM без пароля.")
                        .arg(FSettings.Key));
  QSslConfiguration Tls = QSslConfiguration::defaultConfiguration();
  Tls.setLocalCertificateChain(Chain);
  Tls.setPrivateKey(Key);
  Tls.setProtocol(QSsl::TlsV1_2OrLater);
  FServer.sslSetup(Tls);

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
  const quint16 Port = FServer.listen(FSettings.Address, FSettings.Port);
  if (!Port)
    throw Exception(QStringLiteral("Не удаётся принимать соединения на %1, порт %2 (занят или "
                                   "нужны права на порты ниже 1024).")
                        .arg(FSettings.Address.toString())
                        .arg(FSettings.Port));
  return Port;
}

TReportServer::TAnswer TReportServer::Answer(const QHttpServerRequest& Request) {
  if (Request.method() != QHttpServerRequest::Method::Get)
    return Refusal(405, QStringLiteral("Запрос не принят"),
                   QStringLiteral("Отчёты открываются только для чтения (GET)."));
  const QString Text = ReportText(Request);
  if (Text.isEmpty())
    return Refusal(404, QStringLiteral("Страница не найдена"),
                   QStringLiteral("По этому адресу отчётов нет."));
  // "Basic " + base64 of "name:password"; the password lives only here.
  const QByteArray Header = Request.value(QByteArrayLiteral("Authorization"));
  QString User, Password;
  if (Header.startsWith("Basic ")) {
    const QString Pair = QString::fromUtf8(QByteArray::fromBase64(Header.mid(6).trimmed()));
    const qsizetype Colon = Pair.indexOf(QLatin1Char(':'));
    if (Colon > 0) {
      User = Pair.left(Colon);
      Password = Pair.mid(Colon + 1);
    }
  }
  if (User.isEmpty())
    return Refusal(401, QStringLiteral("Нужен вход"),
                   QStringLiteral("Войдите именем и паролем пользователя базы данных."));
  TAnswer A = Render(Text, User, Password);
  A.Who = User;
  return A;
}

TReportServer::TAnswer TReportServer::Render(const QString& Report, const QString& User,
                                             const QString& Password) {
  const TReportRequest Request = ParseReportText(Report);
  if (!Request.Error.isEmpty())
    return Refusal(400, QStringLiteral("Неверный запрос отчёта"), Request.Error);
  if (!HasReport(Request.Name))
    return Refusal(404, QStringLiteral("Отчёт не найден"),
                   QStringLiteral("Отчёта «%1» нет.").arg(Request.Name));
  TConnection C;
  C.SetEngine(engPostgreSQL);
  C.SetDataSource(FSettings.Install.DataSource);
  if (!FSettings.Install.DatabaseName.isEmpty()) C.SetDatabaseName(FSettings.Install.DatabaseName);
  C.SetConnectionTimeout(5);
  C.SetLogin(User, Password);
  try {
    C.Open();
    return {200, RenderReport(C, Request), QString(), QString()};
  } catch (const EDatabaseLogin& E) {
    TAnswer A = Refusal(401, QStringLiteral("Вход не выполнен"),
                        QStringLiteral("Сервер базы данных не принял имя или пароль."));
    A.Why = E.Message();
    return A;
  } catch (const EDatabaseDenied& E) {
    TAnswer A = Refusal(403, QStringLiteral("Нет прав"),
                        QStringLiteral("У пользователя %1 нет прав на чтение данных этого отчёта.")
                            .arg(User));
    A.Why = E.Message();
    return A;
  } catch (const Exception& E) {
    TAnswer A = Refusal(503, QStringLiteral("Отчёт не построен"),
                        QStringLiteral("Сервер данных недоступен или не смог построить отчёт."));
    A.Why = E.Message();
    return A;
  }
}

void TReportServer::Record(const QHttpServerRequest& Request, const TAnswer& A, qint64 Ms) {
  if (!FLog) return;
  // The address as asked (it holds only the report and its key), never
  // the Authorization header.
  QString Address = Request.url().path();
  if (Request.url().hasQuery()) Address += QLatin1Char('?') + Request.url().query(QUrl::FullyEncoded);
  // Joined, not formatted: the address may hold "%1".
  QString Line = QStringList{QDateTime::currentDateTime().toString(Qt::ISODate),
                             Request.remoteAddress().toString(),
                             A.Who.isEmpty() ? QStringLiteral("-") : OneLine(A.Who),
                             QString::fromLatin1(QMetaEnum::fromType<QHttpServerRequest::Method>()
                                                     .valueToKey(int(Request.method())))
                                 .toUpper(),
                             OneLine(Address), QString::number(A.Status),
                             QString::number(Ms) + QStringLiteral(" мс")}
                     .join(QLatin1Char(' '));
  if (!A.Why.isEmpty()) Line += QStringLiteral(" (") + OneLine(A.Why) + QLatin1Char(')');
  FLog(Line);
}
