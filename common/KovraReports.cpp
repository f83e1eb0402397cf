/*
 * Builds the addresses of reports on the report server and opens them in the browser. The host
 * comes from the settings of the current module, external or internal depending on the computer;
 * ViewReport checks it and passes the finished address to OpenAddress.
 */
#include "KovraReports.h"

#include "KovraDialog.h"
#include "KovraModule.h"
#include "KovraSystem.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// Empty unless SetAddressOpener was called, and an empty one means the desktop's own way.
TAddressOpener& Opener() {
  static TAddressOpener O;
  return O;
}

} // namespace

QString ReportBase(const QString& Host) {
  // "%2f" is an encoded slash. Do not call arg() on this text: it would take "%2" for a
  // placeholder.
  return QStringLiteral("http://") + Host +
         QStringLiteral("/ReportServer/Pages/ReportViewer.aspx?%2fVantorix%2f");
}

namespace {

TInstallSettings CurrentSettings() {
  // Default settings stand in before a module exists, so callers need no null check.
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

QString ReportAddress(const QString& Report) {
  return ReportBase(ReportHost(CurrentSettings())) + Report;
}

void ViewReport(const QString& Report, bool FullHostName) {
  const TInstallSettings Settings = CurrentSettings();
  const QString Host = ReportHost(Settings, FullHostName);
  if (Host.isEmpty()) {
    // The same choice that picked the host picks the key to name, so the message points at the
    // setting that is really empty.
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
  // A replacement takes the address over completely; xdg-open is then not even looked for.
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
  // Tells only whether xdg-open was started; a later failure of the browser is not seen here.
  if (!QProcess::startDetached(Opener, {Address}))
    ShowError(QStringLiteral("Не удаётся открыть браузер (xdg-open не запустилась). Адрес:\n%1")
                  .arg(Address));
}

// Returns the previous opener so that the caller can put it back.
TAddressOpener SetAddressOpener(TAddressOpener NewOpener) {
  TAddressOpener Old = std::move(Opener());
  Opener() = std::move(NewOpener);
  return Old;
}
