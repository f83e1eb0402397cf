#include "dmKovraData.h"

#include "Backup.h"
#include "Connection.h"
#include "DemoData.h"
#include "Exceptions.h"
#include "History.h"
#include "KovraDialog.h"
#include "KovraLog.h"
#include "KovraSystem.h"
#include "Register.h"
#include "Schema.h"
#include "SecretKey.h"
#include "ServerProcs.h"

#include <QDate>
#include <QSettings>
#include <QThread>

namespace {

// The key of the cards' passwords: the file the settings name; without one,
// an embedded database keeps its own beside itself, made on first use while
// nothing is sealed yet. A key that is missing, foreign or unsafe leaves the
// passwords hidden, and the program goes on; passwords found in the clear
// are sealed.
void LoadSecretKey(TConnection& Db, const TInstallSettings& Settings) {
  const SecretKey::TOpened Key =
      SecretKey::Open(Db, Settings.SecretKeyPath(), Db.BackEnd().FileDataSource());
  auto Log = [](const QString& Text) {
    try {
      WriteAppLog(Text);
    } catch (const Exception&) {
      // Without a log the program goes on.
    }
  };
  if (!Key.Problem.isEmpty()) {
    Log(Key.Problem);
    ShowError(Key.Problem);
  }
  if (Key.SealedNow > 0)
    Log(QStringLiteral("Пароли карточек, хранившиеся открытыми, запечатаны ключом паролей: %1.")
            .arg(Key.SealedNow));
}

} // namespace

TdmKovra::TdmKovra(const TInstallSettings& Settings, bool FillDemo, QObject* AOwner)
    : QObject(AOwner), TKovraModule(nullptr, Settings),
      FOwnConnection(std::make_unique<TConnection>(this)) {
  FConnection = FOwnConnection.get();
  TConnection::SetDefault(FConnection);
  FConnection->setObjectName(QStringLiteral("cnGeneral"));
  RegisterServerProcedures();
  try {
    OpenRegister(*FConnection, Settings);
  } catch (const EDatabaseRefused& E) {
    // Reached but unusable: the reason is the user's to read, not only the log's.
    Failed(QStringLiteral("Сервер данных недоступен.\n\n") + E.Message(), E.Message());
    return;
  } catch (const Exception& E) {
    Failed(QStringLiteral("Сервер данных недоступен."), E.Message());
    return;
  }
  try {
    Schema::Migrate(*FConnection);
    LoadSecretKey(*FConnection, Settings);
    if (FillDemo && DemoData::IsEmpty(*FConnection)) DemoData::Fill(*FConnection);
    StartUpkeep(Settings);
  } catch (const Exception& E) {
    // A database the program cannot work with (a newer schema) ends it like
    // an unreachable one, with the reason in the box.
    FConnection->Close();
    Failed(E.Message(), E.Message());
  }
}

TdmKovra::~TdmKovra() {
  if (FUpkeep) FUpkeep->wait();
}

namespace {

void LogLine(const QString& Line) {
  try {
    WriteAppLog(Line);
  } catch (const Exception&) {
    // Without a log the program goes on.
  }
}

// The history's entries past their keeping go, and the log says how many,
// or why not (on a server, only the history's owner may remove entries).
void PurgeHistory(const TInstallSettings& Settings) {
  try {
    TConnection Db;
    OpenRegister(Db, Settings);
    LogLine(QStringLiteral("История изменений: ") +
            History::Purge(Db, Settings.HistoryKeepDays).Text(Settings.HistoryKeepDays));
  } catch (const Exception& E) {
    LogLine(QStringLiteral("История изменений не очищена: ") + E.Message());
  }
}

// The embedded register's copy of the day beside it, the last week's kept.
void DailyBackup(const TInstallSettings& Settings) {
  try {
    TConnection Db;
    OpenRegister(Db, Settings);
    const Backup::TDaily Done = Backup::Daily(Db, QDate::currentDate());
    if (!Done.Written.isEmpty())
      LogLine(QStringLiteral("Резервная копия базы данных: %1; удалено старых копий: %2.")
                  .arg(Done.Written)
                  .arg(Done.Removed));
  } catch (const Exception& E) {
    LogLine(QStringLiteral("Резервная копия базы данных не записана: ") + E.Message() +
            QLatin1Char(' ') + E.Detail());
  }
}

} // namespace

// In the background on connections of their own, so that the window opens
// at once: the history's purge at most once a day, and the day's copy of an
// embedded register.
void TdmKovra::StartUpkeep(const TInstallSettings& Settings) {
  QSettings User(QStringLiteral("Quillon Studio"), QStringLiteral("Vantorix"));
  const QDate Today = QDate::currentDate();
  const bool Purge = User.value(QStringLiteral("History/LastPurge")).toDate() != Today;
  if (Purge) User.setValue(QStringLiteral("History/LastPurge"), Today);
  const bool Copy = FConnection->BackEnd().FileDataSource();
  if (!Purge && !Copy) return;
  FUpkeep.reset(QThread::create([Settings, Purge, Copy] {
    if (Purge) PurgeHistory(Settings);
    if (Copy) DailyBackup(Settings);
  }));
  FUpkeep->start();
}

bool TdmKovra::Connected() const {
  return FConnection && FConnection->Connected();
}

void TdmKovra::Failed(const QString& Shown, const QString& Logged) {
  ShowError(Shown);
  try {
    WriteAppLog(Logged);
  } catch (const Exception& E) {
    // Without a log the program goes on, without a connection.
    ShowException(E);
    return;
  }
  KillProcessesByName(QStringLiteral("Vantorix"));
}
