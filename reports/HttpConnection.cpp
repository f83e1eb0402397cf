#include "HttpConnection.h"

#include <QSslSocket>
#include <atomic>

namespace {

std::atomic<quint64> NextId{1};
// Bytes kept unread while a request is served (pipelined requests): beyond
// this the socket stops reading until the answer is out.
constexpr qsizetype MaxBuffered = MaxHttpHead + 4096;
// A body of a request is read and dropped (no request of ours has one),
// up to this size; a larger one ends the connection with 413.
constexpr qint64 MaxBody = qint64(64) * 1024;

} // namespace

QByteArray HttpReason(int Status) {
  switch (Status) {
  case 200: return "OK";
  case 400: return "Bad Request";
  case 401: return "Unauthorized";
  case 403: return "Forbidden";
  case 404: return "Not Found";
  case 405: return "Method Not Allowed";
  case 408: return "Request Timeout";
  case 413: return "Content Too Large";
  case 429: return "Too Many Requests";
  case 431: return "Request Header Fields Too Large";
  case 501: return "Not Implemented";
  case 503: return "Service Unavailable";
  case 505: return "HTTP Version Not Supported";
  default: return "Error";
  }
}

THttpConnection::THttpConnection(qintptr Socket, const QSslConfiguration& Tls,
                                 const THttpTimeouts& Timeouts, TRequestHandler OnRequest,
                                 QObject* Parent)
    : QObject(Parent), FSocket(new QSslSocket(this)), FTimeouts(Timeouts),
      FOnRequest(std::move(OnRequest)), FId(NextId++) {
  FTimer.setSingleShot(true);
  connect(&FTimer, &QTimer::timeout, this, &THttpConnection::Deadline);
  connect(FSocket, &QSslSocket::encrypted, this, [this] {
    FState = stIdle;
    Read();
  });
  connect(FSocket, &QSslSocket::readyRead, this, &THttpConnection::Read);
  connect(FSocket, &QSslSocket::disconnected, this, &THttpConnection::Close);
  // A failed handshake, a reset: the connection ends. An answer being sent
  // before closing ends with "disconnected" once it has gone.
  connect(FSocket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError E) {
    if (E != QAbstractSocket::RemoteHostClosedError || FState != stClosing) Close();
  });
  connect(FSocket, &QSslSocket::bytesWritten, this, [this] {
    // An answer taken whole: the next request may take its time again.
    if (FSocket->bytesToWrite() == 0 && FState == stIdle) FTimer.start(FTimeouts.Idle);
  });
  connect(FSocket, &QSslSocket::sslErrors, this, [this] { Close(); });
  FSocket->setReadBufferSize(MaxBuffered);
  if (!FSocket->setSocketDescriptor(Socket)) {
    QMetaObject::invokeMethod(this, &THttpConnection::Close, Qt::QueuedConnection);
    return;
  }
  FSocket->setSslConfiguration(Tls);
  // The handshake and the first request's head within the head's time.
  FTimer.start(FTimeouts.Head);
  FSocket->startServerEncryption();
}

THttpConnection::~THttpConnection() = default;

QString THttpConnection::PeerAddress() const {
  return FSocket->peerAddress().toString();
}

void THttpConnection::Read() {
  if (FState == stHandshake || FState == stClosing) return;
  if (FBuffer.size() < MaxBuffered)
    FBuffer += FSocket->read(MaxBuffered - FBuffer.size());
  Parse();
}

void THttpConnection::Parse() {
  if (FState == stIdle && !FBuffer.isEmpty()) {
    // The first byte of a request starts its head's time.
    FState = stHead;
    FTimer.start(FTimeouts.Head);
  }
  if (FState == stHead) {
    const THttpParse P = ParseHttpHead(FBuffer, FHead);
    if (P.State == THttpParse::NeedMore) return;
    if (P.State == THttpParse::Bad) return Fail(P.Status);
    FBuffer.remove(0, P.Used);
    if (FHead.ContentLength > MaxBody) return Fail(413);
    FBodyLeft = FHead.ContentLength;
    FState = stBody;
  }
  if (FState == stBody) {
    const qint64 Take = std::min<qint64>(FBodyLeft, FBuffer.size());
    FBuffer.remove(0, qsizetype(Take));
    FBodyLeft -= Take;
    if (FBodyLeft > 0) return;
    FState = stServing;
    FKeepAlive = FHead.KeepAlive;
    FTimer.stop(); // the server's time is its own, bounded by its workers
    FOnRequest(this, FHead);
  }
}

void THttpConnection::Answer(int Status, const QByteArray& ContentType, const QByteArray& Body,
                             const QList<std::pair<QByteArray, QByteArray>>& Fields) {
  if (FState != stServing) return;
  QByteArray Out = "HTTP/1.1 " + QByteArray::number(Status) + ' ' + HttpReason(Status) + "\r\n";
  Out += "Content-Type: " + ContentType + "\r\n";
  Out += "Content-Length: " + QByteArray::number(Body.size()) + "\r\n";
  Out += FKeepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  for (const auto& [Name, Value] : Fields)
    Out += Name + ": " + Value + "\r\n";
  Out += "\r\n";
  if (FHead.Method != "HEAD") Out += Body;
  FSocket->write(Out);
  if (!FKeepAlive) {
    FState = stClosing;
    FTimer.start(FTimeouts.Write);
    FSocket->disconnectFromHost(); // once what was written has gone
    return;
  }
  FState = stIdle;
  // A slow reader has the write's time; then the next request the idle time.
  FTimer.start(FSocket->bytesToWrite() > 0 ? FTimeouts.Write : FTimeouts.Idle);
  // Requests sent ahead are taken up from the event loop, not from here: a
  // client's burst of them never nests one answer inside another.
  if (!FBuffer.isEmpty() || FSocket->bytesAvailable() > 0)
    QMetaObject::invokeMethod(this, &THttpConnection::Read, Qt::QueuedConnection);
}

void THttpConnection::Fail(int Status) {
  FState = stServing;
  FKeepAlive = false;
  FHead = THttpHead();
  Answer(Status, "text/plain; charset=utf-8", HttpReason(Status) + '\n');
}

void THttpConnection::Deadline() {
  // A request too slow to come whole gets its answer; the rest just ends.
  if (FState == stHead || FState == stBody) return Fail(408);
  Close();
}

void THttpConnection::Close() {
  if (FClosed) return;
  FClosed = true;
  FTimer.stop();
  FState = stClosing;
  FSocket->abort();
  Q_EMIT Closed(FId);
  deleteLater();
}
