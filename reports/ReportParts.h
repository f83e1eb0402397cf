#pragma once

// The pieces every report page is made of: the printable frame, tables of a
// data set's rows, cards of captions and values, and the procedures' data.

#include "DataSet.h"
#include "FormatSettings.h"

#include <QString>
#include <functional>
#include <memory>

class TConnection;

namespace Report {

QString Escape(const QString& Text);
/// The complete page: A4 print styles, the title with the date of making,
/// headings of tables repeated on every printed page. Style adds rules of
/// the report's own.
QString Page(const QString& Title, const QString& Body, const QString& Style = {});
/// A page that says why there is nothing to show.
QString Missing(const QString& Title, const QString& Why);
QString Note(const QString& Text);
QString Heading(const QString& Text);
/// A field's text for print: dates as dd.MM.yyyy, empty for Null.
QString Text(TField* F);
/// A field of the current row by name.
QString Text(TDataSet& D, const char* Field);
/// Money in roubles as Russians write it.
QString Money(TField* F);

/// The result of a report procedure, read-only, with its input parameters
/// set in order.
std::unique_ptr<TDataSet> Procedure(TConnection& C, const char* Name,
                                    const QList<std::pair<const char*, QVariant>>& Params = {});

/// A column of a table: its title and the text of a row.
struct TColumn {
  TColumn(const char* Title, const char* Field);
  TColumn(const char* Title, std::function<QString(TDataSet&)> Value, const char* Class = nullptr);
  QString Title;
  std::function<QString(TDataSet&)> Value;
  /// The cells' style class ("sum": money, to the right on one line).
  QString Class;
};
/// A table of all the data set's rows, its heading repeated on each page.
QString Table(TDataSet& D, const QList<TColumn>& Columns);
/// A report of one list without a key: the procedure's rows as a table
/// under the title, or a note saying there are none.
QString ListPage(TConnection& C, const char* Procedure, const QString& Title,
                 const QString& Empty, const QList<TColumn>& Columns);
/// A card: one caption and value a line.
QString CardTable(const QList<std::pair<QString, QString>>& Lines);

} // namespace Report

// The reports, each rendered for the value of its key (0 when it has none).
QString DeviceReport(TConnection& C, const QString& Key, int Value);
QString WorkplaceReport(TConnection& C, const QString& Key, int Value);
QString LastMoveReport(TConnection& C, const QString& Key, int Value);
QString PreventionReport(TConnection& C, const QString& Key, int Value);
QString DocumentReport(TConnection& C, const QString& Key, int Value);
QString ComputerListReport(TConnection& C, const QString& Key, int Value);
QString UserInfoReport(TConnection& C, const QString& Key, int Value);
QString UserListReport(TConnection& C, const QString& Key, int Value);
QString MailBoxReport(TConnection& C, const QString& Key, int Value);
QString UserInstallReport(TConnection& C, const QString& Key, int Value);
QString LabelsReport(TConnection& C, const QString& Key, int Value);
QString SummaryReport(TConnection& C, const QString& Key, int Value);
