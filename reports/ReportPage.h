#pragma once

#include <QMap>
#include <QString>

class TConnection;

/// A report asked for by its text as the report addresses carry it: the name,
/// then "&rs:Command=Render&" and a parameter whose value is a key.
struct TReportRequest {
  QString Name;
  QMap<QString, QString> Params;
  /// Why the text is not a report request (in Russian); empty when it is.
  QString Error;
};

/// Splits a report text ("device&rs:Command=Render&DV=125"). Parameters are
/// names with decimal keys and nothing else.
TReportRequest ParseReportText(const QString& Text);

/// Whether the program renders the report itself.
bool HasReport(const QString& Name);

/// One complete printable page in Russian: A4 print styles, a title with the
/// date, tables whose headings repeat on each printed page, nothing loaded
/// from the network. A missing key or an unknown report gives a page that
/// says so. Database errors are raised.
QString RenderReport(TConnection& Connection, const TReportRequest& Request);
