/*
 * Reads the INI file into TInstallSettings and works out the paths that depend on it. Load reports
 * a problem in Error rather than by throwing, and goes on reading after a bad value, so Error must
 * be tested before the result is used. FileName is filled in first because InFolder resolves
 * relative paths against its folder.
 */
#include "InstallSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

QString TInstallSettings::DefaultFileName() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/Vantorix.ini");
}

// Vantorix's own folder of the user's data, whichever program of the
// installation asks (the updater and the uploader run under names of their own).
QString TInstallSettings::DefaultDatabase() {
  const QString Dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                      QStringLiteral("/Quillon Studio/Vantorix");
  // SQLite creates a missing database file but not a missing folder, so the folder is made here.
  QDir().mkpath(Dir);
  return Dir + QStringLiteral("/Vantorix.db");
}

TInstallSettings TInstallSettings::Load(const QString& FileName, bool Named) {
  TInstallSettings R;
  R.FileName = FileName;
  if (Named && !QFileInfo(FileName).isFile()) {
    R.Error = QStringLiteral("Нет файла настроек «%1».").arg(FileName);
    return R;
  }
  QSettings S(FileName, QSettings::IniFormat);
  const QString Engine =
      S.value(QStringLiteral("Database/Engine"), QStringLiteral("sqlite")).toString();
  if (!TBackEnd::ParseEngine(Engine, R.Engine))
    R.Error = QStringLiteral("Неизвестный сервер базы данных «%1» в [Database] Engine файла %2: "
                             "укажите sqlite или postgres.")
                  .arg(Engine.trimmed(), FileName);
  R.DataSource = S.value(QStringLiteral("Database/DataSource")).toString().trimmed();
  // Only a file source is resolved against the folder; a host such as "db1:5433" has to stay as
  // written.
  if (TBackEnd::Create(R.Engine)->FileDataSource()) R.DataSource = R.InFolder(R.DataSource);
  R.DatabaseName = S.value(QStringLiteral("Database/Name")).toString().trimmed();
  R.ReportHostInternal = S.value(QStringLiteral("Reports/InternalHost")).toString().trimmed();
  R.ReportHostExternal = S.value(QStringLiteral("Reports/ExternalHost")).toString().trimmed();
  R.Workstation = S.value(QStringLiteral("Reports/Workstation")).toString().trimmed();
  R.UpdatePublicKey = S.value(QStringLiteral("Update/PublicKey")).toString().trimmed();
  R.SecretKeyFile = R.InFolder(S.value(QStringLiteral("Secrets/KeyFile")).toString().trimmed());
  const QString Keep = S.value(QStringLiteral("History/KeepDays")).toString().trimmed();
  if (!Keep.isEmpty()) {
    bool Ok = false;
    R.HistoryKeepDays = Keep.toInt(&Ok);
    // "30d" fails to parse and "0" parses but fails the range test; both fall back to 90 days. An
    // engine error found earlier is kept, as it is reported first.
    if (!Ok || R.HistoryKeepDays < 1) {
      R.HistoryKeepDays = 90;
      if (R.Error.isEmpty())
        R.Error = QStringLiteral("Неверный срок хранения истории «%1» в [History] KeepDays файла "
                                 "%2: укажите число дней, не меньше одного.")
                      .arg(Keep, FileName);
    }
  }
  return R;
}

QString TInstallSettings::SecretKeyPath() const {
  QString Path = SecretKeyFile;
  // Without a KeyFile the key lies beside a file database: "/data/v.db" gives "/data/v.db.key".
  // For a server database the path stays empty.
  if (Path.isEmpty() && TBackEnd::Create(Engine)->FileDataSource())
    Path = DataSource + QStringLiteral(".key");
  return Path.isEmpty() ? Path : QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
}

// A relative path in the file means the file's folder, not wherever the
// program happens to be started.
QString TInstallSettings::InFolder(const QString& Path) const {
  // An empty path stays empty, so that "not set" does not turn into the settings folder itself.
  // With the file in /opt/v, "../data/v.db" becomes /opt/data/v.db.
  if (Path.isEmpty() || QFileInfo(Path).isAbsolute()) return Path;
  return QDir::cleanPath(QFileInfo(FileName).absoluteDir().filePath(Path));
}
