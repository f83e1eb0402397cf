/*
 * Shows a printable report by handing one address to whatever opens addresses. ViewReport() picks
 * between the report server's page and, when neither host is configured, a page rendered here from
 * the database into a private file. Both ways end in OpenAddress(), which uses the replaceable
 * opener if one is set and the desktop's browser otherwise. The settings are read anew for each
 * report.
 */
#include "KovraReports.h"

#include "KovraDialog.h"
#include "KovraModule.h"
#include "KovraSystem.h"

#include "Connection.h"
#include "Exceptions.h"
#include "ReportPage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// An empty function, the initial state, means the desktop's own way. Being a local static, it is
// built on first use, whatever the order of static initialisation.
TAddressOpener& Opener() {
  static TAddressOpener O;
  return O;
}

} // namespace

QString ReportBase(const QString& Host) {
  return QStringLiteral("https://") + Host +
         QStringLiteral("/ReportServer/Pages/ReportViewer.aspx?%2fVantorix%2f");
}

namespace {

TInstallSettings CurrentSettings() {
  return TKovraModule::Instance() ? TKovraModule::Instance()->Settings() : TInstallSettings();
}

// Whether this computer reaches the reports by the external host: the
// configured workstation does, and so does every address asked for by the
// full host name.
bool UsesExternalHost(const TInstallSettings& Settings, bool FullHostName = false) {
  return FullHostName || GetComputerNameText() == Settings.Workstation;
}

QString ReportHost(const TInstallSettings& Settings, bool FullHostName = false) {
  return UsesExternalHost(Settings, FullHostName) ? Settings.ReportHostExternal
                                                  : Settings.ReportHostInternal;
}

} // namespace

// The pages the program renders itself: files of a folder only its user may
// read, removed when the program ends.
QString RenderPrivately(const TReportRequest& Request) {
  // Static, because the browser reads the file after this function has returned; a folder local to
  // the call would be deleted too early.
  static QTemporaryDir Folder(QDir::tempPath() + QStringLiteral("/vantorix-reports-XXXXXX"));
  static int Count = 0;
  TConnection* C = TConnection::Default();
  if (!Folder.isValid() || !C)
    throw Exception(QStringLiteral("Отчёт не построен: нет соединения с базой данных или "
                                   "временной папки."));
  const QString Html = RenderReport(*C, Request);
  const QString Path = Folder.filePath(QStringLiteral("%1-%2.html").arg(Request.Name).arg(++Count));
  QFile File(Path);
  const QByteArray Bytes = Html.toUtf8();
  // The order matters: the file is narrowed to its owner before any content is written. flush() is
  // checked as well, since a buffered write may fail only there.
  if (!File.open(QIODevice::NewOnly | QIODevice::WriteOnly) ||
      !File.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      File.write(Bytes) != Bytes.size() || !File.flush())
    throw Exception(QStringLiteral("Отчёт не записан в «%1»: %2.").arg(Path, File.errorString()));
  return Path;
}

void ViewReport(const QString& Report, bool FullHostName) {
  const TInstallSettings Settings = CurrentSettings();
  const QString Host = ReportHost(Settings, FullHostName);
  const bool NoHost =
      Settings.ReportHostInternal.isEmpty() && Settings.ReportHostExternal.isEmpty();
  const TReportRequest Request = ParseReportText(Report);
  // Both hosts must be empty. If only the one this computer needs is missing, the report is not
  // rendered here and the message below names the setting to fill in.
  if (NoHost && HasReport(Request.Name)) {
    OpenAddress(QUrl::fromLocalFile(RenderPrivately(Request)).toString());
    return;
  }
  if (Host.isEmpty()) {
    ShowError(QStringLiteral("Печать не настроена: в файле настроек %1 не указан сервер отчётов "
                             "(%2 в группе [Reports]).")
                  .arg(Settings.FileName, UsesExternalHost(Settings, FullHostName)
                                              ? QStringLiteral("ExternalHost")
                                              : QStringLiteral("InternalHost")));
    return;
  }
  OpenAddress(ReportBase(Host) + Report);
}

void OpenAddress(const QString& Address) {
  if (Opener()) {
    Opener()(Address);
    return;
  }
  // The desktop's own way of opening an address: the user's default browser.
  const QString Opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (Opener.isEmpty()) {
    ShowError(QStringLiteral("Не удаётся открыть браузер: нет программы xdg-open (пакет "
                             "xdg-utils). Адрес:\n%1")
                  .arg(Address));
    return;
  }
  // The address travels as one argument without a shell, so the "&" between report parameters is
  // not interpreted at this step. Only a failure to start is noticed, not xdg-open's exit code.
  if (!QProcess::startDetached(Opener, {Address}))
    ShowError(QStringLiteral("Не удаётся открыть браузер (xdg-open не запустилась). Адрес:\n%1")
                  .arg(Address));
}

TAddressOpener SetAddressOpener(TAddressOpener NewOpener) {
  // A moved-from function has an unspecified value, so the new one is assigned at once. Passing
  // the returned value back restores the earlier way, an empty one included.
  TAddressOpener Old = std::move(Opener());
  Opener() = std::move(NewOpener);
  return Old;
}
