#include "KovraReports.h"

#include "KovraModule.h"
#include "KovraSystem.h"

#include <QProcess>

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

QString ReportAddress(const QString& Report) {
  const TInstallSettings Settings =
      TKovraModule::Instance() ? TKovraModule::Instance()->Settings() : TInstallSettings();
  const bool Workstation = GetComputerNameText() == Settings.Workstation;
  return ReportBase(Workstation ? Settings.ReportHostExternal : Settings.ReportHostInternal) +
         Report;
}

void ViewReport(const QString& Report) {
  OpenAddress(ReportAddress(Report));
}

void OpenAddress(const QString& Address) {
  if (Opener()) {
    Opener()(Address);
    return;
  }
  // The desktop's own way of opening an address: the user's default browser.
  QProcess::startDetached(QStringLiteral("xdg-open"), {Address});
}

TAddressOpener SetAddressOpener(TAddressOpener NewOpener) {
  TAddressOpener Old = std::move(Opener());
  Opener() = std::move(NewOpener);
  return Old;
}
