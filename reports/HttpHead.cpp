/*
 * Turns the raw bytes at the front of a buffer into a THttpHead, or into the status to refuse them
 * with. The parser keeps nothing between calls: while the blank line ending the head is missing it
 * asks for more, and the next call scans from the start of its buffer again. The request line is
 * checked first, then the fields one by one, and last what they say about the body length and
 * keeping the connection.
 */
#include "HttpHead.h"

namespace {

bool IsToken(char C) {
  static const QByteArrayView Extra("!#$%&'*+-.^_`|~");
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9') ||
         Extra.contains(C);
}

bool AllToken(QByteArrayView Text) {
  if (Text.isEmpty()) return false;
  for (char C : Text)
    if (!IsToken(C)) return false;
  return true;
}

// A field's value: visible characters, blanks and tabs, and bytes above 127.
bool FieldValue(QByteArrayView Text) {
  for (char C : Text) {
    const auto U = static_cast<unsigned char>(C);
    // The unsigned cast matters where char is signed: a byte above 127 would be negative there and
    // fall under 0x20. A lone CR or LF inside a value is refused here too.
    if (U < 0x20 && U != '\t') return false;
    if (U == 0x7f) return false;
  }
  return true;
}

QByteArray Lower(QByteArrayView Text) {
  return Text.toByteArray().toLower();
}

} // namespace

QByteArray THttpHead::Field(QByteArrayView Name) const {
  for (const auto& [N, V] : Fields)
    if (N.compare(Name, Qt::CaseInsensitive) == 0) return V;
  return QByteArray();
}

THttpParse ParseHttpHead(QByteArrayView Buffer, THttpHead& Head) {
  THttpParse R;
  qsizetype Start = 0;
  while (Start + 1 < Buffer.size() && Buffer[Start] == '\r' && Buffer[Start + 1] == '\n')
    Start += 2;
  const qsizetype End = Buffer.indexOf(QByteArrayView("\r\n\r\n"), Start);
  if (End < 0) {
    if (Buffer.size() - Start > MaxHttpHead) R = {THttpParse::Bad, 0, 431};
    return R;
  }
  if (End + 4 - Start > MaxHttpHead) return {THttpParse::Bad, 0, 431};
  auto Fail = [](int Status) { return THttpParse{THttpParse::Bad, 0, Status}; };
  const QList<QByteArrayView> Lines = [&] {
    QList<QByteArrayView> L;
    qsizetype At = Start;
    while (At < End) {
      qsizetype Eol = Buffer.indexOf(QByteArrayView("\r\n"), At);
      if (Eol < 0 || Eol > End) Eol = End;
      // These are views into Buffer; what goes into Head is copied with toByteArray(), so Head may
      // outlive the buffer.
      L.append(Buffer.sliced(At, Eol - At));
      At = Eol + 2;
    }
    return L;
  }();
  if (Lines.isEmpty()) return Fail(400);
  // request-line = method SP request-target SP HTTP-version
  const QByteArrayView Line = Lines[0];
  const qsizetype S1 = Line.indexOf(' '), S2 = Line.lastIndexOf(' ');
  // For "GET / HTTP/1.1" S1 is 3 and S2 is 5. S2 equal to S1 means a single blank, S2 equal to S1
  // + 1 an empty target.
  if (S1 <= 0 || S2 <= S1 + 1) return Fail(400);
  const QByteArrayView Method = Line.first(S1), Target = Line.sliced(S1 + 1, S2 - S1 - 1),
                       Version = Line.sliced(S2 + 1);
  if (!AllToken(Method) || Target.contains(' ')) return Fail(400);
  for (char C : Target)
    if (static_cast<unsigned char>(C) <= 0x20 || static_cast<unsigned char>(C) >= 0x7f)
      return Fail(400);
  if (Version.size() != 8 || !Version.startsWith("HTTP/") || Version[6] != '.') return Fail(400);
  // A well-formed version of another number, such as HTTP/2.0, gets 505; a malformed one has
  // already got 400.
  if (Version[5] != '1' || (Version[7] != '0' && Version[7] != '1')) return Fail(505);
  Head = THttpHead();
  Head.Method = Method.toByteArray();
  Head.Target = Target.toByteArray();
  Head.Minor = Version[7] - '0';
  for (qsizetype I = 1; I < Lines.size(); ++I) {
    const QByteArrayView L = Lines[I];
    const qsizetype Colon = L.indexOf(':');
    // No folded lines (obsolete), no blank before the colon.
    if (Colon <= 0 || !AllToken(L.first(Colon))) return Fail(400);
    const QByteArrayView Value = L.sliced(Colon + 1).trimmed();
    if (!FieldValue(Value)) return Fail(400);
    Head.Fields.append({L.first(Colon).toByteArray(), Value.toByteArray()});
  }
  if (!Head.Field("Transfer-Encoding").isEmpty()) return Fail(501);
  bool SeenLength = false;
  for (const auto& [N, V] : Head.Fields) {
    if (N.compare("Content-Length", Qt::CaseInsensitive) != 0) continue;
    bool Ok = !V.isEmpty();
    for (char C : V)
      Ok = Ok && C >= '0' && C <= '9';
    // Fifteen digits fit a qint64, so the conversion cannot overflow. Repeated fields must agree
    // as numbers: 10 and 010 pass, 10 and 11 do not.
    const qint64 Length = Ok && V.size() <= 15 ? V.toLongLong() : -1;
    if (Length < 0 || (SeenLength && Length != Head.ContentLength)) return Fail(400);
    Head.ContentLength = Length;
    SeenLength = true;
  }
  // HTTP/1.1 keeps the connection unless told to close; 1.0 closes unless
  // told to keep it.
  bool Close = false, Keep = false;
  for (const auto& [N, V] : Head.Fields) {
    if (N.compare("Connection", Qt::CaseInsensitive) != 0) continue;
    for (const QByteArray& Option : V.split(',')) {
      const QByteArray O = Lower(Option.trimmed());
      Close = Close || O == "close";
      Keep = Keep || O == "keep-alive";
    }
  }
  // "close" wins over "keep-alive" when a client sends both.
  Head.KeepAlive = !Close && (Head.Minor == 1 || Keep);
  // Used counts from the start of Buffer, skipped blank lines included, so the body begins at
  // exactly that offset.
  return {THttpParse::Done, End + 4, 0};
}
