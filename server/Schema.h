#pragma once

#include <QStringList>

class TConnection;

/// The database's tables, views and triggers, built by numbered migrations.
namespace Schema {

/// The schema version this program builds.
int LatestVersion();
/// The version a database holds: 0 for an empty one.
int Version(TConnection& Db);
/// Brings the database to the latest version, one migration per
/// transaction. A database newer than the program is refused with a
/// message and left as it is.
void Migrate(TConnection& Db);

} // namespace Schema

/// The statements of the first schema version for the connection's engine.
QStringList SchemaV1(TConnection& Db);
QStringList SchemaV2(TConnection& Db);
