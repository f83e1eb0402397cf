#pragma once

#include "HttpHead.h"

#include <QObject>
#include <QSslConfiguration>
#include <QTimer>
#include <functional>

class QSslSocket;

/// How long a client may take, in milliseconds: the TLS handshake and a
/// request's head and body each within Head (a client that sends a byte a
/// second is closed, whatever it sends); a kept connection may stay
/// silent for Idle; an answer must be taken within Write.
struct THttpTimeouts {
  int Head = 10000;
  int Idle = 15000;
  int Write = 30000;
};

/// One client's HTTPS connection, on the server's thread: reads one request
/// at a time (HTTP/1.1's rules: a kept connection unless "Connection:
/// close" or HTTP/1.0 without keep-alive; HEAD answered as GET without the
/// body), hands it on, and writes its answer, while every step has its
/// deadline. Deletes itself when closed.
class THttpConnection : public QObject {
  Q_OBJECT
public:
  /// A request read whole: its head, for the server to answer through Answer().
  using TRequestHandler = std::function<void(THttpConnection*, const THttpHead&)>;

  THttpConnection(qintptr Socket, const QSslConfiguration& Tls, const THttpTimeouts& Timeouts,
                  TRequestHandler OnRequest, QObject* Parent);
  ~THttpConnection() override;

  /// This connection's number, never reused while the server runs.
  quint64 Id() const { return FId; }
  QString PeerAddress() const;

  /// Sends the answer to the request being served: status, the page and
  /// further header fields; for a HEAD request the fields alone.
  void Answer(int Status, const QByteArray& ContentType, const QByteArray& Body,
              const QList<std::pair<QByteArray, QByteArray>>& Fields = {});

Q_SIGNALS:
  /// The connection has ended (the client left, a deadline passed, or it
  /// was closed after its last answer).
  void Closed(quint64 Id);

private:
  enum TState { stHandshake, stIdle, stHead, stBody, stServing, stClosing };
  void Read();
  void Parse();
  void Deadline();
  void Close();
  void Fail(int Status);

  QSslSocket* FSocket;
  THttpTimeouts FTimeouts;
  TRequestHandler FOnRequest;
  QTimer FTimer;
  QByteArray FBuffer;
  THttpHead FHead;
  qint64 FBodyLeft = 0;
  TState FState = stHandshake;
  bool FKeepAlive = true;
  bool FClosed = false;
  quint64 FId;
};

/// The reason phrase of a status.
QByteArray HttpReason(int Status);
