/*
 * Turns report jobs into finished results on a thread of its own, keeping PostgreSQL logins in a
 * map keyed by client connection. Work checks the request, takes a connection from Login, builds a
 * page or an API answer and turns failures into HTTP statuses; it then stamps or drops the login
 * and trims the map. A timer drops idle logins, and a client's end or the shutdown drops the rest.
 * The map has no lock, so whatever touches it must run in the worker's thread.
 */
#include "ReportWorkers.h"

#include "Connection.h"
#include "Exceptions.h"
#include "Register.h"
#include "ReportApi.h"
#include "ReportPage.h"
#include "ReportParts.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QThread>
#include <QTimer>

namespace {

// Why is what the asker reads; Logged goes only into the result's Why, which keeps the database's
// own message out of the page.
TReportResult Refusal(int Status, const QString& Title, const QString& Why,
                      const QString& Logged = QString()) {
  TReportResult R;
  R.Status = Status;
  R.Html = Report::Missing(Title, Why);
  R.Why = Logged;
  return R;
}

qint64 Now() {
  return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

TReportWorker::TReportWorker(const TReportWorkerSettings& Settings)
    : FSettings(Settings), FThread(new QThread), FSweep(new QTimer(this)) {
  // A quarter of the keep time, but at least a second: 30000 ms gives a sweep every 7500 ms, so an
  // unused login may outlive its 30 s by up to one interval.
  FSweep->setInterval(std::max(1000, FSettings.KeepLoginMs / 4));
  connect(FSweep, &QTimer::timeout, this, &TReportWorker::Sweep);
  // The timer is a child of this object and moves with it. A QTimer must be started in its own
  // thread, hence the start through the started signal.
  moveToThread(FThread);
  connect(FThread, &QThread::started, FSweep, qOverload<>(&QTimer::start));
  FThread->start();
}

TReportWorker::~TReportWorker() {
  // Waiting lets a running job finish before the members it uses are destroyed. A thread can't
  // wait for itself, so the destructor belongs to another thread.
  FThread->quit();
  FThread->wait();
  delete FThread;
}

TConnection& TReportWorker::Login(const TReportJob& Job, const QByteArray& Who) {
  // A new client gets an empty entry here. If opening fails below, the entry stays without a
  // connection until Work erases it.
  TKept& K = FKept[Job.Client];
  if (K.Connection && K.Who == Who && K.Connection->Connected()) return *K.Connection;
  // Another person on the same client connection gets a login of its own.
  K = TKept();
  auto C = std::make_unique<TConnection>();
  SetUpRegister(*C, FSettings.Install);
  C->SetLogin(Job.User, Job.Password);
  C->Open();
  // A report waiting on a locked table, or one that runs away, ends in
  // its time instead of holding the worker.
  C->Execute(QStringLiteral("SELECT set_config('statement_timeout', ?, false)"),
             {QString::number(FSettings.StatementTimeoutMs)});
  // Stored only once the login and its time limit are both in place. The limit was set for the
  // whole session (the false above), so a reused connection needs no second call.
  K.Connection = std::move(C);
  K.Who = Who;
  return *K.Connection;
}

TReportResult TReportWorker::Work(const TReportJob& Job) {
  // A refusal as the asker reads it: a page, or the API's JSON.
  const auto Refuse = [&](int Status, const char* Code, const QString& Title, const QString& Why,
                          const QString& Logged = QString()) {
    if (!Job.Api) return Refusal(Status, Title, Why, Logged);
    TReportResult R;
    R.Status = Status;
    R.Html = QString::fromUtf8(Api::Error(Status, Code, Why).Json);
    R.Json = true;
    R.Why = Logged;
    return R;
  };
  TReportRequest Request;
  if (!Job.Api) {
    Request = ParseReportText(Job.Report);
    if (!Request.Error.isEmpty())
      return Refusal(400, QStringLiteral("Неверный запрос отчёта"), Request.Error);
    if (!HasReport(Request.Name))
      return Refusal(404, QStringLiteral("Отчёт не найден"),
                     QStringLiteral("Отчёта «%1» нет.").arg(Request.Name));
  }
  // The zero byte keeps the parts distinct: without it, name "ab" with password "c" would give the
  // same digest as "a" with "bc".
  const QByteArray Who =
      QCryptographicHash::hash(Job.User.toUtf8() + '\0' + Job.Password.toUtf8(),
                               QCryptographicHash::Sha256);
  TReportResult R;
  const auto Make = [&] {
    if (!Job.Api) {
      R.Html = RenderReport(Login(Job, Who), Request);
      return;
    }
    const Api::TAnswer A = Api::Answer(Login(Job, Who), Job.Report, Job.Query);
    R.Status = A.Status;
    R.Html = QString::fromUtf8(A.Json);
    R.Json = true;
  };
  try {
    // The inner try lets errors of the second attempt, thrown inside its handler, still reach the
    // outer handlers. There is one retry, not a loop.
    try {
      Make();
    } catch (const EDatabaseLost&) {
      // The server stopped and a standby took over: a report only reads, so
      // it is built again at once on a new login to the server that took over.
      FKept.erase(Job.Client);
      Make();
    }
  } catch (const EDatabaseLogin& E) {
    R = Refuse(401, "unauthorized", QStringLiteral("Вход не выполнен"),
               QStringLiteral("Сервер базы данных не принял имя или пароль."), E.Message());
    // Set after Refuse, which builds a whole new result and would clear it.
    R.LoginRefused = true;
  } catch (const EDatabaseDenied& E) {
    R = Refuse(403, "forbidden", QStringLiteral("Нет прав"),
               QStringLiteral("У пользователя %1 нет прав на чтение этих данных.").arg(Job.User),
               E.Message());
  } catch (const EDatabaseBusy& E) {
    R = Refuse(503, "unavailable", QStringLiteral("База данных занята"),
               QStringLiteral("Ответ не построен за %1 с: данные заняты другой работой. "
                              "Повторите позже.")
                   .arg(FSettings.StatementTimeoutMs / 1000),
               E.Message());
  } catch (const Exception& E) {
    R = Refuse(503, "unavailable", QStringLiteral("Отчёт не построен"),
               QStringLiteral("Сервер данных недоступен или не смог построить ответ."),
               E.Message());
  }
  auto K = FKept.find(Job.Client);
  if (K != FKept.end()) {
    // A failed opening, a lost connection or a refused login leaves nothing to keep. After a 403
    // or a timeout the login stays if it is still connected.
    if (!K->second.Connection || !K->second.Connection->Connected() || R.LoginRefused) {
      FKept.erase(K);
    } else {
      K->second.Used = Now();
      R.Kept = true;
    }
  }
  // Over the limit, the least recently used go.
  while (FKept.size() > size_t(FSettings.MaxKeptLogins)) {
    auto Oldest = FKept.begin();
    for (auto It = FKept.begin(); It != FKept.end(); ++It)
      if (It->second.Used < Oldest->second.Used) Oldest = It;
    // The current login was stamped just now, so it goes only in cases such as a limit of 0 or
    // equal stamps; Kept must then be taken back.
    if (Oldest->first == Job.Client) R.Kept = false;
    FKept.erase(Oldest);
  }
  return R;
}

void TReportWorker::Forget(quint64 Client) {
  FKept.erase(Client);
}

void TReportWorker::Sweep() {
  const qint64 Limit = Now() - FSettings.KeepLoginMs;
  for (auto It = FKept.begin(); It != FKept.end();)
    It = It->second.Used < Limit ? FKept.erase(It) : std::next(It);
}

void TReportWorker::CloseAll() {
  FSweep->stop();
  FKept.clear();
}
