#pragma once

#include <QString>
#include <functional>

/// Printable reports are pages of the report server, opened in the system's
/// default browser. The address is the viewer page of the program's report
/// folder followed by the report text ("device&rs:Command=Render&DV=125").

/// The base address on a host (the report server speaks only TLS, for the
/// cards and mailboxes carry passwords):
/// "https://host/ReportServer/Pages/ReportViewer.aspx?%2fVantorix%2f".
QString ReportBase(const QString& Host);
/// Opens the report in the default browser; whether it started is not examined.
/// FullHostName: on the external (domain-qualified) host from every computer.
void ViewReport(const QString& Report, bool FullHostName = false);
/// Opens an address in the default browser.
void OpenAddress(const QString& Address);

/// Replaces how addresses are opened (tests record them); returns the previous way.
using TAddressOpener = std::function<void(const QString& Address)>;
TAddressOpener SetAddressOpener(TAddressOpener Opener);
