/*
 * Upgrades a database's schema step by step, using an ordered list of migrations and a version
 * number stored in the database itself. The stored number decides where the run starts, and the
 * list's length is the newest version known.
 */
#include "Schema.h"

#include "Connection.h"
#include "Exceptions.h"
#include "Transaction.h"

#include <QSqlQuery>
#include <QStringList>
#include <functional>

namespace {

using TMigration = std::function<QStringList(TConnection&)>;

// Migration N brings a database of version N-1 to version N.
const QList<TMigration>& Migrations() {
  // Position is the version number, so new steps go at the end; inserting or removing one would
  // renumber those after it.
  static const QList<TMigration> List{&SchemaV1,  &SchemaV2,  &SchemaV3,  &SchemaV4,  &SchemaV5,
                                      &SchemaV6,  &SchemaV7,  &SchemaV8,  &SchemaV9,  &SchemaV10,
                                      &SchemaV11, &SchemaV12, &SchemaV13, &SchemaV14, &SchemaV15,
                                      &SchemaV16, &SchemaV17, &SchemaV18};
  return List;
}

bool HasVersionTable(TConnection& Db) {
  return Db.BackEnd().TableExists(Db, QStringLiteral("SchemaVersion"));
}

} // namespace

int Schema::LatestVersion() {
  return int(Migrations().size());
}

int Schema::Version(TConnection& Db) {
  // Step 1 creates the table, so its absence means version 0.
  if (!HasVersionTable(Db)) return 0;
  QSqlQuery Q = Db.Execute(QStringLiteral(R"(SELECT MAX("Version") FROM "SchemaVersion")"));
  return Q.next() ? Q.value(0).toInt() : 0;
}

void Schema::Migrate(TConnection& Db, int UpTo) {
  // Negative means the latest; a target at or below the current version runs no step.
  const int Last = UpTo < 0 ? LatestVersion() : std::min(UpTo, LatestVersion());
  const int Current = Version(Db);
  if (Current > LatestVersion())
    throw EDatabaseError(
        QStringLiteral("База данных создана более новой версией программы (версия схемы %1, "
                       "эта программа знает версии до %2). Обновите программу; база данных "
                       "не изменена.")
            .arg(Current)
            .arg(LatestVersion()));
  Db.ApplyStorageOptions();
  // From 16 to 18, this runs entries 16 and 17 of the list.
  for (int V = Current + 1; V <= Last; ++V) {
    TTransaction T(Db);
    if (V == 1)
      Db.Execute(QStringLiteral(R"(CREATE TABLE "SchemaVersion" ("Version" INTEGER NOT NULL))"));
    // The step's whole list is built before its first statement runs.
    for (const QString& Statement : Migrations()[V - 1](Db))
      Db.Execute(Statement);
    // Replaced in the step's own transaction, so number and schema are committed together.
    Db.Execute(QStringLiteral(R"(DELETE FROM "SchemaVersion")"));
    Db.Execute(QStringLiteral(R"(INSERT INTO "SchemaVersion" ("Version") VALUES (%1))").arg(V));
    T.Commit();
  }
  Db.ForgetTableInfo();
}
