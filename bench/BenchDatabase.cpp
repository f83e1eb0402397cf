#include "BenchDatabase.h"

QList<TEngine> BenchEngines() {
  QList<TEngine> R{engSQLite};
  if (TBenchDatabase::PostgresAvailable()) R.append(engPostgreSQL);
  return R;
}

QString EngineSuffix(TEngine Engine) {
  return Engine == engSQLite ? QString() : QStringLiteral("/postgres");
}
