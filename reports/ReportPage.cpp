/*
 * Turns a report's text into an HTML page in two steps: ParseReportText checks the text and splits
 * it into a name and numeric parameters, then RenderReport finds the name in a table and calls the
 * function beside it. HasReport answers from the same table. A bad text, an unknown name or a
 * missing key gives a page with the reason, while exceptions from the rendering functions pass
 * through to the caller.
 */
#include "ReportPage.h"

#include "ReportParts.h"

#include <QRegularExpression>

namespace {

using TRender = QString (*)(TConnection&, const QString&, int);

struct TReport {
  const char* Name;
  /// The parameters that select what it shows; one of them is needed when
  /// there are any.
  QStringList Keys;
  TRender Render;
};

const QList<TReport>& Reports() {
  // Built on the first call and shared by the later ones. The order of a row's keys matters to
  // RenderReport.
  static const QList<TReport> R = {
      {"device", {QStringLiteral("DV")}, &DeviceReport},
      {"workplace", {QStringLiteral("WP")}, &WorkplaceReport},
      {"last.move", {}, &LastMoveReport},
      {"prevention", {}, &PreventionReport},
      {"document", {QStringLiteral("DOC")}, &DocumentReport},
      {"computer.list", {}, &ComputerListReport},
      {"user.info", {QStringLiteral("ID")}, &UserInfoReport},
      {"user.list", {}, &UserListReport},
      {"mail.box", {}, &MailBoxReport},
      {"user.install", {QStringLiteral("User")}, &UserInstallReport},
      {"labels", {QStringLiteral("WP"), QStringLiteral("DP")}, &LabelsReport},
      {"summary", {}, &SummaryReport}};
  return R;
}

const QString Failed = QStringLiteral("Отчёт не построен");

} // namespace

bool HasReport(const QString& Name) {
  for (const TReport& R : Reports())
    if (Name == QLatin1String(R.Name)) return true;
  return false;
}

TReportRequest ParseReportText(const QString& Text) {
  TReportRequest R;
  const QStringList Parts = Text.split(QLatin1Char('&'));
  R.Name = Parts.value(0);
  static const QRegularExpression Name(QStringLiteral("^[a-z]+(\\.[a-z]+)*$"));
  // A key in decimal, at most nine digits so that it is an integer; an empty
  // value is a parameter not given.
  static const QRegularExpression Param(QStringLiteral("^([A-Za-z]+)=([0-9]{0,9})$"));
  if (!Name.match(R.Name).hasMatch()) {
    R.Error = QStringLiteral("Неверное имя отчёта.");
    return R;
  }
  for (int I = 1; I < Parts.size(); ++I) {
    // Skipped before the pattern is tried, which would refuse it for its colon.
    if (Parts[I] == QStringLiteral("rs:Command=Render")) continue;
    const auto M = Param.match(Parts[I]);
    if (!M.hasMatch()) {
      R.Error = QStringLiteral("Неверный параметр отчёта: ожидается имя и числовой код.");
      return R;
    }
    // "DV=" is left out, so RenderReport reports the key as missing. Of a repeated parameter the
    // last value stays: "DV=1&DV=2" gives 2.
    if (!M.captured(2).isEmpty()) R.Params.insert(M.captured(1), M.captured(2));
  }
  return R;
}

QString RenderReport(TConnection& Connection, const TReportRequest& Request) {
  if (!Request.Error.isEmpty()) return Report::Missing(Failed, Request.Error);
  for (const TReport& R : Reports()) {
    if (Request.Name != QLatin1String(R.Name)) continue;
    // The first key of the row that the request has wins: "labels" with both WP=3 and DP=5 is made
    // for WP 3. Parameters the row does not list are ignored.
    for (const QString& Key : R.Keys)
      if (Request.Params.contains(Key))
        return R.Render(Connection, Key, Request.Params.value(Key).toInt());
    if (!R.Keys.isEmpty())
      return Report::Missing(Failed, QStringLiteral("Не указан параметр %1 отчёта «%2».")
                                         .arg(R.Keys.join(QStringLiteral(" или ")), Request.Name));
    return R.Render(Connection, QString(), 0);
  }
  return Report::Missing(Failed, QStringLiteral("Отчёта «%1» нет.").arg(Request.Name));
}
