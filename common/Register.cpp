/*
 * Gets a connection from the settings file to an open register. LoadRegisterSettings reads the
 * settings and completes them, and OpenRegister then applies them to the connection and opens it;
 * settings problems come back as text.
 */
#include "Register.h"

#include "BackEnd.h"
#include "Connection.h"

namespace {

// How long a program waits for the server before it says it is unreachable.
const int ConnectSeconds = 5;

} // namespace

QString CompleteRegisterSettings(TInstallSettings& Settings) {
  if (!Settings.DataSource.isEmpty()) return {};
  // An empty server title marks an engine that works on a file; only such an engine gets a default
  // data source.
  const QString Server = TBackEnd::Create(Settings.Engine)->ServerTitle();
  if (!Server.isEmpty())
    return QStringLiteral("Не указан сервер %1: задайте DataSource в группе [Database] файла %2.")
        .arg(Server, Settings.FileName);
  Settings.DataSource = TInstallSettings::DefaultDatabase();
  return {};
}

QString LoadRegisterSettings(TInstallSettings& Settings) {
  Settings = TInstallSettings::Load(TInstallSettings::DefaultFileName());
  if (!Settings.Error.isEmpty()) return Settings.Error;
  return CompleteRegisterSettings(Settings);
}

void SetUpRegister(TConnection& Connection, const TInstallSettings& Settings) {
  Connection.SetEngine(Settings.Engine);
  Connection.SetDataSource(Settings.DataSource);
  // Without a name the connection keeps the database name it already has.
  if (!Settings.DatabaseName.isEmpty()) Connection.SetDatabaseName(Settings.DatabaseName);
  Connection.SetConnectionTimeout(ConnectSeconds);
}

void OpenRegister(TConnection& Connection, const TInstallSettings& Settings,
                  TRegisterOpening Opening) {
  // Must come first: the existence check and the creation below use the engine, data source and
  // database name set here.
  SetUpRegister(Connection, Settings);
  // A server's database is made when missing, so that it folds letter case.
  if (Opening == roCreate &&
      !Connection.BackEnd().DatabaseExists(Connection.DataSource(), Connection.DatabaseName()))
    Connection.BackEnd().CreateDatabase(Connection.DataSource(), Connection.DatabaseName());
  Connection.Open();
}
