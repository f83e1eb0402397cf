#include "BenchDatabase.h"

#include <QCoreApplication>

namespace {

QString PgSource() {
  QString S = qEnvironmentVariable("VX_PGHOST");
  if (!qEnvironmentVariableIsEmpty("VX_PGPORT"))
    S += QLatin1Char(':') + qEnvironmentVariable("VX_PGPORT");
  return S;
}

std::unique_ptr<TConnection> PgConnection(const QString& Database) {
  auto C = std::make_unique<TConnection>();
  C->SetEngine(engPostgreSQL);
  C->SetDataSource(PgSource());
  C->SetDatabaseName(Database);
  C->Open();
  return C;
}

int GCount = 0;

} // namespace

bool TBenchDatabase::PostgresAvailable() {
  return !qEnvironmentVariableIsEmpty("VX_PGHOST");
}

TBenchDatabase::TBenchDatabase(TEngine Engine) : FEngine(Engine) {
  FConnection = std::make_unique<TConnection>();
  if (Engine == engSQLite) {
    FConnection->SetEngine(engSQLite);
    FConnection->SetDataSource(FDir.filePath(QStringLiteral("bench.db")));
    FConnection->Open();
    return;
  }
  FName = QStringLiteral("vx_bench_%1_%2").arg(QCoreApplication::applicationPid()).arg(GCount++);
  PgConnection(QStringLiteral("postgres"))
      ->Execute(
          QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE template0 ENCODING 'UTF8'").arg(FName));
  FConnection = PgConnection(FName);
}

TBenchDatabase::~TBenchDatabase() {
  FConnection.reset();
  if (FEngine == engPostgreSQL)
    PgConnection(QStringLiteral("postgres"))
        ->Execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(FName));
}

QList<TEngine> BenchEngines() {
  QList<TEngine> R{engSQLite};
  if (TBenchDatabase::PostgresAvailable()) R.append(engPostgreSQL);
  return R;
}

QString EngineSuffix(TEngine Engine) {
  return Engine == engSQLite ? QString() : QStringLiteral("/postgres");
}
