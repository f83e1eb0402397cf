#pragma once

#include "InstallSettings.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QObject>
#include <functional>

class QHttpServerRequest;

/// The report server's settings: the installation's database and key of
/// passwords, and the group [ReportServer] of the same file (Address, Port,
/// Certificate, Key, Log).
struct TReportServerSettings {
  TInstallSettings Install;
  QHostAddress Address = QHostAddress::Any;
  quint16 Port = 443;
  /// PEM files; relative paths are taken from the settings file's folder.
  QString Certificate;
  QString Key;
  /// The request log; empty: standard output.
  QString Log;

  static TReportServerSettings Load(const QString& FileName);
};

/// The report pages served over HTTPS at the report viewer's addresses
/// ("/ReportServer/Pages/ReportViewer.aspx?%2fVantorix%2f" + report text).
/// Each request logs in to PostgreSQL as the person who asks (HTTP Basic
/// over TLS), so the database's own rights decide what they may read; no
/// password is kept past the request.
class TReportServer : public QObject {
  Q_OBJECT
public:
  explicit TReportServer(const TReportServerSettings& Settings, QObject* AOwner = nullptr);

  /// Loads the certificate and key and listens; the port it listens on.
  /// Errors in Russian.
  quint16 Start();
  /// Where each request's line goes (who, what, status, milliseconds).
  void SetLog(std::function<void(const QString&)> Log) { FLog = std::move(Log); }

  /// An answer before it is sent.
  struct TAnswer {
    int Status = 200;
    QString Html;
    QString Who;
    QString Why; // for the log: what refused it
  };
  TAnswer Answer(const QHttpServerRequest& Request);

private:
  /// The page as sent: never kept by the browser, loading nothing.
  static QHttpServerResponse Response(const TAnswer& A);
  TAnswer Render(const QString& Report, const QString& User, const QString& Password);
  void Record(const QHttpServerRequest& Request, const TAnswer& A, qint64 Ms);

  TReportServerSettings FSettings;
  QHttpServer FServer;
  std::function<void(const QString&)> FLog;
};
