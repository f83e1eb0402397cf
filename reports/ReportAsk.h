#pragma once

#include "HttpHead.h"

#include <QString>

/// What a request to the report server asks for: the report's text and the
/// login it comes with, or the status that refuses it.
struct TReportAsk {
  int Status = 0; // 0: a report is asked; else 405, 404 or 401
  QString User, Password;
  QString Report; // the report's text after the folder ("device&rs:Command=Render&DV=1")
  /// The API is asked ("/api/…"): Report is the path after "/api", Query
  /// the query as sent (percent-encoded).
  bool Api = false;
  QString Query;
  /// The API's description is asked: it needs no login.
  bool Description = false;
};

/// Reads a request's method, address and "Authorization" field (outside
/// input from anyone who can reach the port): only GET and HEAD of the
/// viewer's page in the register's folder or of the API ("/api/…"), with a
/// name and password; the API's description without them.
TReportAsk ReadReportAsk(const THttpHead& Head);
