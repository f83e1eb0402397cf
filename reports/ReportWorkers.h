#pragma once

#include "InstallSettings.h"

#include <QObject>
#include <QString>
#include <map>
#include <memory>

class QThread;
class QTimer;
class TConnection;

/// A report asked for on a client connection, with the asker's login.
struct TReportJob {
  quint64 Client = 0; // the client connection it came on
  QString User;
  QString Password;
  QString Report; // the report text after the program's folder, or the API's path
  bool Api = false;
  QString Query; // the API's query, percent-encoded
};

/// What a worker made of a job.
struct TReportResult {
  int Status = 200;
  QString Html; // or the API's JSON
  bool Json = false;
  QString Why;               // for the log: what refused it
  bool LoginRefused = false; // the database refused the name or password
  bool Kept = false;         // the worker keeps the login for the client's next request
};

/// How the workers log in and how long they wait.
struct TReportWorkerSettings {
  TInstallSettings Install;
  /// The longest a report's statement may run (a locked table too).
  int StatementTimeoutMs = 15000;
  /// A kept login closes after this long unused.
  int KeepLoginMs = 30000;
  /// At most this many logins kept by one worker; the least recently used go.
  int MaxKeptLogins = 64;
};

/// One of the report server's workers, with a thread of its own: renders
/// reports, each logged in to PostgreSQL as the person who asked. The
/// person's connection is kept for the following requests of the same
/// client connection while the name and password stay the same, for a
/// short idle time, and never serves anyone else.
class TReportWorker : public QObject {
  Q_OBJECT
public:
  explicit TReportWorker(const TReportWorkerSettings& Settings);
  ~TReportWorker() override;

  /// The worker's thread, started.
  QThread* Thread() const { return FThread; }

  // Called in the worker's thread.
  TReportResult Work(const TReportJob& Job);
  /// The client connection has ended: its login goes.
  void Forget(quint64 Client);
  /// Ends every kept login; the thread stops after this.
  void CloseAll();

private:
  struct TKept {
    std::unique_ptr<TConnection> Connection;
    QByteArray Who; // a digest of name and password, never the password
    qint64 Used = 0;
  };
  TConnection& Login(const TReportJob& Job, const QByteArray& Who);
  void Sweep();

  TReportWorkerSettings FSettings;
  std::map<quint64, TKept> FKept;
  QThread* FThread;
  QTimer* FSweep;
};
