// Schema version 3: on PostgreSQL a count trigger that moves a row from one
// parent to another locks both parents in key order first, so that two users
// moving rows in opposite directions wait for each other instead of
// deadlocking. SQLite writes one transaction at a time and needs nothing.
#include "Schema.h"

#include "Connection.h"

QStringList SchemaV3(TConnection& Db) {
  if (Db.Dialect().IsSQLite()) return {};
  QStringList R;
  for (const TCount& C : Counts) {
    const QString Ref = QLatin1String(C.Reference);
    R.append(
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION \"%1\"() RETURNS trigger LANGUAGE plpgsql AS $$\n"
            "BEGIN\n"
            "  IF TG_OP = 'UPDATE' THEN\n"
            "    IF NEW.\"%2\" IS NOT DISTINCT FROM OLD.\"%2\" THEN RETURN NULL; END IF;\n"
            "    PERFORM 1 FROM \"%3\" WHERE \"%4\" IN (OLD.\"%2\", NEW.\"%2\") ORDER BY \"%4\" "
            "FOR NO KEY UPDATE;\n"
            "  END IF;\n"
            "  IF TG_OP IN ('UPDATE', 'DELETE') THEN %5 END IF;\n"
            "  IF TG_OP IN ('UPDATE', 'INSERT') THEN %6 END IF;\n"
            "  RETURN NULL;\n"
            "END $$")
            .arg(C.Name(), Ref, QLatin1String(C.Parent), QLatin1String(C.Key), C.Step(false),
                 C.Step(true)));
  }
  return R;
}
