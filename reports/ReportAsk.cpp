/*
 * Turns the head of an HTTP request into a TReportAsk through checks that stop at the first
 * refusal: the method (405), the address (404), then the login (401). The API's description
 * returns before the login is looked at.
 */
#include "ReportAsk.h"

#include <QUrl>

namespace {

const QString ViewerPath = QStringLiteral("/ReportServer/Pages/ReportViewer.aspx");
const QString Folder = QStringLiteral("/Vantorix/");
const QString ApiPath = QStringLiteral("/api/");
const QString DescriptionPath = QStringLiteral("/api/openapi.json");

} // namespace

TReportAsk ReadReportAsk(const THttpHead& Head) {
  TReportAsk R;
  const QUrl Url(QString::fromLatin1(Head.Target), QUrl::StrictMode);
  R.Api = Url.isValid() && Url.path().startsWith(ApiPath);
  if (Head.Method != "GET" && Head.Method != "HEAD") {
    R.Status = 405;
    return R;
  }
  const QString Query = QUrl::fromPercentEncoding(Url.query(QUrl::FullyEncoded).toUtf8());
  if (R.Api) {
    R.Description = Url.path() == DescriptionPath;
    // Keeps the slash: ApiPath has five characters and four are cut, so "/api/x" gives "/x".
    R.Report = Url.path().mid(ApiPath.size() - 1);
    R.Query = Url.query(QUrl::FullyEncoded);
    if (R.Description) return R;
  } else if (!Url.isValid() || Url.path() != ViewerPath || !Query.startsWith(Folder)) {
    R.Status = 404;
    return R;
  }
  // "Basic " + base64 of "name:password"; the password lives only here and
  // in the person's own connection.
  const QByteArray Header = Head.Field("Authorization");
  if (Header.startsWith("Basic ")) {
    const QString Pair = QString::fromUtf8(QByteArray::fromBase64(Header.mid(6).trimmed()));
    const qsizetype Colon = Pair.indexOf(QLatin1Char(':'));
    // A colon at 0 is an empty name; like a missing one (-1) it leaves User empty and ends in 401.
    if (Colon > 0) {
      R.User = Pair.left(Colon);
      R.Password = Pair.mid(Colon + 1);
    }
  }
  if (R.User.isEmpty()) {
    R.Status = 401;
    return R;
  }
  if (!R.Api) R.Report = Query.mid(Folder.size());
  return R;
}
