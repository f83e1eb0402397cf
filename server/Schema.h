#pragma once

#include "BackEnd.h"

#include <QStringList>

class TConnection;

/// The database's tables, views and triggers, built by numbered migrations.
namespace Schema {

/// The schema version this program builds.
int LatestVersion();
/// The version a database holds: 0 for an empty one.
int Version(TConnection& Db);
/// Brings the database to the latest version (or to UpTo, for the tests of
/// a migration), one migration per transaction. A database newer than the
/// program is refused with a message and left as it is.
void Migrate(TConnection& Db, int UpTo = -1);

} // namespace Schema

/// The statements of each schema version for the connection's engine.
QStringList SchemaV1(TConnection& Db);
QStringList SchemaV2(TConnection& Db);
QStringList SchemaV3(TConnection& Db);
QStringList SchemaV4(TConnection& Db);
QStringList SchemaV5(TConnection& Db);
QStringList SchemaV6(TConnection& Db);
QStringList SchemaV7(TConnection& Db);
QStringList SchemaV8(TConnection& Db);
QStringList SchemaV9(TConnection& Db);
QStringList SchemaV10(TConnection& Db);
QStringList SchemaV11(TConnection& Db);
QStringList SchemaV12(TConnection& Db);
QStringList SchemaV13(TConnection& Db);
QStringList SchemaV14(TConnection& Db);
QStringList SchemaV15(TConnection& Db);
QStringList SchemaV16(TConnection& Db);
QStringList SchemaV17(TConnection& Db);
QStringList SchemaV18(TConnection& Db);

/// A count the database keeps: Parent.Count is the number of Child rows whose
/// Reference names the parent's Key.
struct TCount {
  const char* Child;
  const char* Reference;
  const char* Parent;
  const char* Key;
  const char* Count;

  /// The name of its triggers.
  QString Name() const;
  /// The trigger that keeps the count.
  TTrigger Trigger(const TBackEnd& D, bool LockParents) const;
  /// The statement that adds one to the count of NEW's parent, or takes one
  /// from OLD's.
  QString Step(bool Plus) const;
};
extern const TCount Counts[6];
