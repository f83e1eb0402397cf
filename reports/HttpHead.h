#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <utility>

/// The head of an HTTP/1.x request as a client sent it: request line and
/// header fields, parsed with strict limits (outside input from anyone who
/// can reach the port).
struct THttpHead {
  QByteArray Method;
  QByteArray Target; // as sent: path and query, percent-encoded
  int Minor = 1;     // HTTP/1.0 or HTTP/1.1
  QList<std::pair<QByteArray, QByteArray>> Fields;
  qint64 ContentLength = 0;
  bool KeepAlive = true; // what the version and "Connection" ask for

  /// The value of a field (first of its name, any letter case), or empty.
  QByteArray Field(QByteArrayView Name) const;
};

/// What parsing the start of a buffer found.
struct THttpParse {
  enum TState { NeedMore, Done, Bad } State = NeedMore;
  qsizetype Used = 0; // bytes of the head, Done
  int Status = 0;     // the answer to give, Bad: 400, 431, 501, 505
};

/// The longest head taken; a longer one is answered 431.
inline constexpr qsizetype MaxHttpHead = qsizetype(16) * 1024;

/// Parses the head at the start of Buffer (blank lines before it are
/// skipped, as RFC 9112 allows). Refused: a head over MaxHttpHead, a bad
/// request line or field, a version other than 1.0 and 1.1, a
/// Transfer-Encoding (no body is taken in pieces), a Content-Length that is
/// not one number.
THttpParse ParseHttpHead(QByteArrayView Buffer, THttpHead& Head);
