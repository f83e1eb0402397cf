// The engines this program speaks: the one place that names them.
#include "BackEnd.h"
#include "postgres/PostgresBackEnd.h"
#include "sqlite/SqliteBackEnd.h"

std::unique_ptr<TBackEnd> TBackEnd::Create(TEngine Engine) {
  switch (Engine) {
  case engPostgreSQL:
    return std::make_unique<TPostgresBackEnd>();
  case engSQLite:
    break;
  }
  // Stands after the switch, so a value outside the named engines gets SQLite too and the result
  // is never null.
  return std::make_unique<TSqliteBackEnd>();
}

bool TBackEnd::ParseEngine(const QString& Text, TEngine& Engine) {
  // Engine is written only on a match; on false the caller's value stays.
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
