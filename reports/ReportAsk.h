#pragma once

#include "HttpHead.h"

#include <QString>

/// What a request to the report server asks for: the report's text and the
/// login it comes with, or the status that refuses it.
struct TReportAsk {
  int Status = 0; // 0: a report is asked; else 405, 404 or 401
  QString User, Password;
  QString Report; // the report's text after the folder ("device&rs:Command=Render&DV=1")
};

/// Reads a request's method, address and "Authorization" field (outside
/// input from anyone who can reach the port): only GET and HEAD of the
/// viewer's page in the register's folder, with a name and password.
TReportAsk ReadReportAsk(const THttpHead& Head);
