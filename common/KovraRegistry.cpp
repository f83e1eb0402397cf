/*
 * Keeps the program's entry among the installed programs, in system-wide settings. Reading and
 * writing both go through OpenEntry, which gives nothing when the settings are not writable, so an
 * ordinary user's run changes nothing and reports no error.
 */
#include "KovraRegistry.h"

#include "KovraVersionInfo.h"

#include <QCoreApplication>
#include <QDate>
#include <QSettings>

namespace {

// The fixed name serves until the application name is set; the entry's path depends on it, so the
// name should be set before the first use.
QString Title() {
  return QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Vantorix")
                                                       : QCoreApplication::applicationName();
}

// The entry, when it may be written: a machine-wide setting needs the right
// to write it. Its path is the one of installed programs, under the title.
std::unique_ptr<QSettings> OpenEntry() {
  auto S = std::make_unique<QSettings>(QSettings::SystemScope, QStringLiteral("Quillon Studio"),
                                       QStringLiteral("Vantorix"));
  if (!S->isWritable()) return nullptr;
  S->beginGroup(UninstallKeyPath());
  return S;
}

} // namespace

QString UninstallKeyPath() {
  return QStringLiteral("SOFTWARE/Microsoft/Windows/CurrentVersion/Uninstall/") + Title();
}

QVariant GetUninstallValue(quint8 Which) {
  auto S = OpenEntry();
  if (!S || Which > 1) return QVariant();
  return S
      ->value(Which == 0 ? QStringLiteral("InstallDate") : QStringLiteral("DisplayVersion"),
              QString())
      .toString();
}

void RegisterUninstallInfo() {
  auto S = OpenEntry();
  if (!S) return;
  const QString Stored = S->value(QStringLiteral("DisplayVersion"), QString()).toString();
  const QString Key = GetFileVersionText(true);
  // Compared as text, so the key's text order has to be its version order. A missing entry reads
  // as empty and sorts before any other key.
  if (QString::compare(Stored, Key, Qt::CaseSensitive) >= 0) return;
  S->setValue(QStringLiteral("Publisher"), QStringLiteral("Quillon Studio"));
  S->setValue(QStringLiteral("DisplayName"), Title());
  S->setValue(QStringLiteral("DisplayVersion"), Key);
  // Reached only for a newer version, so this is the day that version first registered itself.
  S->setValue(QStringLiteral("InstallDate"),
              QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
  S->sync();
}
