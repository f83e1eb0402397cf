#include "InstallSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

bool TInstallSettings::ParseEngine(const QString& Text, TEngine& Engine) {
  const QString T = Text.trimmed().toLower();
  if (T == u"sqlite") {
    Engine = engSQLite;
    return true;
  }
  if (T == u"postgres" || T == u"postgresql") {
    Engine = engPostgreSQL;
    return true;
  }
  return false;
}

QString TInstallSettings::DefaultFileName() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/Vantorix.ini");
}

QString TInstallSettings::DefaultDatabase() {
  const QString Dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(Dir);
  return Dir + QStringLiteral("/Vantorix.db");
}

TInstallSettings TInstallSettings::Load(const QString& FileName) {
  TInstallSettings R;
  R.FileName = FileName;
  QSettings S(FileName, QSettings::IniFormat);
  ParseEngine(S.value(QStringLiteral("Database/Engine"), QStringLiteral("sqlite")).toString(),
              R.Engine);
  R.DataSource = S.value(QStringLiteral("Database/DataSource")).toString().trimmed();
  R.DatabaseName = S.value(QStringLiteral("Database/Name")).toString().trimmed();
  R.ReportHostInternal = S.value(QStringLiteral("Reports/InternalHost")).toString().trimmed();
  R.ReportHostExternal = S.value(QStringLiteral("Reports/ExternalHost")).toString().trimmed();
  R.Workstation = S.value(QStringLiteral("Reports/Workstation")).toString().trimmed();
  R.UpdatePublicKey = S.value(QStringLiteral("Update/PublicKey")).toString().trimmed();
  R.SecretKeyFile = S.value(QStringLiteral("Secrets/KeyFile")).toString().trimmed();
  return R;
}

QString TInstallSettings::SecretKeyPath() const {
  QString Path = SecretKeyFile;
  if (Path.isEmpty() && Engine == engSQLite) Path = DataSource + QStringLiteral(".key");
  if (!Path.isEmpty() && QFileInfo(Path).isRelative()) Path = QDir(Folder()).filePath(Path);
  return Path;
}
