#pragma once

#include "HttpConnection.h"
#include "InstallSettings.h"
#include "LoginThrottle.h"
#include "ReportWorkers.h"

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/// The report server's settings: the installation's database and key of
/// passwords, and the group [ReportServer] of the same file (Address, Port,
/// Certificate, Key, Log, Workers, MaxConnections).
struct TReportServerSettings {
  TInstallSettings Install;
  QHostAddress Address = QHostAddress::Any;
  quint16 Port = 443; // 0 (tests): any free port
  /// PEM files; relative paths are taken from the settings file's folder.
  QString Certificate;
  QString Key;
  /// The request log; empty: standard output.
  QString Log;
  /// Requests served at once (each with its own database login).
  int Workers = 8;
  /// Client connections open at once, kept below the file limit; others
  /// are closed at once.
  int MaxConnections = 4000;
  /// Requests waiting for a worker; beyond them the answer is 503 at once.
  int MaxWaiting = 256;
  int StatementTimeoutMs = 15000;
  int KeepLoginMs = 30000;
  THttpTimeouts Timeouts;

  static TReportServerSettings Load(const QString& FileName);
};

/// The report pages served over HTTPS at the report viewer's addresses
/// ("/ReportServer/Pages/ReportViewer.aspx?%2fVantorix%2f" + report text).
/// Each request logs in to PostgreSQL as the person who asks (HTTP Basic
/// over TLS), so the database's own rights decide what they may read; no
/// password is kept past the person's connection. Connections are read on
/// the server's thread; reports are made by a bounded pool of workers, each
/// statement within its time; failed logins are throttled per address and
/// per name.
class TReportServer : public QObject {
  Q_OBJECT
public:
  explicit TReportServer(const TReportServerSettings& Settings, QObject* AOwner = nullptr);
  ~TReportServer() override;

  /// Loads the certificate and key and listens; the port it listens on.
  /// Errors in Russian.
  quint16 Start();
  /// Where each request's line goes (who, what, status, milliseconds).
  void SetLog(std::function<void(const QString&)> Log) { FLog = std::move(Log); }
  /// Client connections open now.
  int OpenConnections() const { return int(FClients.size()); }
  /// The TLS settings the server offers: TLS 1.2 or later, forward-secret
  /// AEAD suites only.
  static QSslConfiguration TlsOf(const QList<QSslCertificate>& Chain, const QSslKey& Key);

private:
  class TListener;
  struct TPending {
    TReportJob Job;
    QPointer<THttpConnection> Client;
    THttpHead Head;
    QString Address;
    QElapsedTimer Waited;
  };
  struct TWorkerState {
    std::unique_ptr<TReportWorker> Worker;
    bool Busy = false;
  };

  void Accept(qintptr Socket);
  void Request(THttpConnection* Client, const THttpHead& Head);
  void Pump();
  void Finish(size_t Worker, const TReportResult& R, qint64 WorkMs);
  void Closed(quint64 Client);
  void Reply(THttpConnection* Client, const THttpHead& Head, int Status, const QString& Html,
             const QString& Who, const QString& Why, qint64 WaitMs, qint64 WorkMs,
             const QString& Address, bool Json = false);
  void Record(const THttpHead& Head, const QString& Address, int Status, const QString& Who,
              const QString& Why, qint64 WaitMs, qint64 WorkMs);

  TReportServerSettings FSettings;
  std::unique_ptr<TListener> FListener;
  QSslConfiguration FTls;
  QHash<quint64, QPointer<THttpConnection>> FClients;
  std::vector<TWorkerState> FWorkers;
  std::vector<std::optional<TPending>> FServing; // each worker's request
  QHash<quint64, size_t> FKeptBy; // which worker keeps a client's login
  std::deque<TPending> FWaiting;
  TLoginThrottle FThrottle;
  QTimer FRepump;
  int FLimit = 0;
  qint64 FRefusedConnections = 0;
  std::function<void(const QString&)> FLog;
};
