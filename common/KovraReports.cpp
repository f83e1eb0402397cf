#include "KovraReports.h"

#include "KovraDialog.h"
#include "KovraModule.h"
#include "KovraSystem.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

TAddressOpener& Opener() {
  static TAddressOpener O;
  return O;
}

} // namespace

QString ReportBase(const QString& Host) {
  return QStringLiteral("http://") + Host +
         QStringLiteral("/ReportServer/Pages/ReportViewer.aspx?%2fVantorix%2f");
}

namespace {

TInstallSettings CurrentSettings() {
  return TKovraModule::Instance() ? TKovraModule::Instance()->Settings() : TInstallSettings();
}

// The report host of this computer: the external one on the configured workstation.
QString ReportHost(const TInstallSettings& Settings) {
  const bool Workstation = GetComputerNameText() == Settings.Workstation;
  return Workstation ? Settings.ReportHostExternal : Settings.ReportHostInternal;
}

} // namespace

QString ReportAddress(const QString& Report) {
  return ReportBase(ReportHost(CurrentSettings())) + Report;
}

void ViewReport(const QString& Report, bool FullHostName) {
  const TInstallSettings Settings = CurrentSettings();
  const bool External = FullHostName || GetComputerNameText() == Settings.Workstation;
  const QString Host = External ? Settings.ReportHostExternal : Settings.ReportHostInternal;
  if (Host.isEmpty()) {
    ShowError(QStringLiteral("Печать не настроена: в файле настроек %1 не указан сервер отчётов "
                             "(%2 в группе [Reports]).")
                  .arg(Settings.FileName,
                       External ? QStringLiteral("ExternalHost") : QStringLiteral("InternalHost")));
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
  if (!QProcess::startDetached(Opener, {Address}))
    ShowError(QStringLiteral("Не удаётся открыть браузер (xdg-open не запустилась). Адрес:\n%1")
                  .arg(Address));
}

TAddressOpener SetAddressOpener(TAddressOpener NewOpener) {
  TAddressOpener Old = std::move(Opener());
  Opener() = std::move(NewOpener);
  return Old;
}
