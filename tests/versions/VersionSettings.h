#pragma once

#include "KovraUpdate.h"
#include "ScratchDatabase.h"

#include <QSettings>

/// The installation settings beside a program a test runs (Vantorix.ini in
/// Folder): the test's database and the public key the stored programs
/// were signed with.
inline void WriteVersionSettings(const QString& Folder, const TScratchDatabase& Database,
                                 const QByteArray& PrivateKey) {
  QSettings Ini(Folder + QStringLiteral("/Vantorix.ini"), QSettings::IniFormat);
  Ini.setValue(QStringLiteral("Database/Engine"), Database.Engine() == engSQLite
                                                      ? QStringLiteral("sqlite")
                                                      : QStringLiteral("postgres"));
  Ini.setValue(QStringLiteral("Database/DataSource"), Database.DataSource());
  if (Database.Engine() == engPostgreSQL)
    Ini.setValue(QStringLiteral("Database/Name"), Database.DatabaseName());
  Ini.setValue(QStringLiteral("Update/PublicKey"), PublicKeyOf(PrivateKey));
}
