#include "TestDatabase.h"

#include "Exceptions.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlQuery>

namespace {

QAtomicInt GDatabaseCount;

std::unique_ptr<TConnection> Maintenance() {
  auto C = std::make_unique<TConnection>();
  C->SetEngine(engPostgreSQL);
  C->SetDataSource(TTestDatabase::PostgresDataSource());
  C->SetDatabaseName(QStringLiteral("postgres"));
  C->Open();
  return C;
}

} // namespace

bool TTestDatabase::PostgresAvailable() {
  return !qEnvironmentVariableIsEmpty("VX_PGHOST");
}

QString TTestDatabase::PostgresDataSource() {
  QString Host = qEnvironmentVariable("VX_PGHOST");
  const QString Port = qEnvironmentVariable("VX_PGPORT");
  if (!Port.isEmpty()) Host += QLatin1Char(':') + Port;
  return Host;
}

TTestDatabase::TTestDatabase(TEngine Engine) : FEngine(Engine) {
  if (Engine == engSQLite) {
    FDataSource = FDir.filePath(QStringLiteral("Vantorix.db"));
  } else {
    FDataSource = PostgresDataSource();
    FDatabaseName = QStringLiteral("vx_test_%1_%2")
                        .arg(QCoreApplication::applicationPid())
                        .arg(GDatabaseCount.fetchAndAddRelaxed(1));
    TBackEnd::Create(engPostgreSQL)->CreateDatabase(FDataSource, FDatabaseName);
  }
  FConnection = OpenAnother();
}

TTestDatabase::~TTestDatabase() {
  FConnection.reset();
  if (FEngine == engPostgreSQL && !FDatabaseName.isEmpty()) {
    try {
      Maintenance()->Execute(
          QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(FDatabaseName));
    } catch (const Exception&) {
      // The server goes away with the test run anyway.
    }
  }
}

std::unique_ptr<TConnection> TTestDatabase::OpenAnother() const {
  auto C = std::make_unique<TConnection>();
  C->SetEngine(FEngine);
  C->SetDataSource(FDataSource);
  if (!FDatabaseName.isEmpty()) C->SetDatabaseName(FDatabaseName);
  C->Open();
  return C;
}

void TEngineTest::SetUp() {
  if (GetParam() == engPostgreSQL && !TTestDatabase::PostgresAvailable()) {
    if (qEnvironmentVariable("CI") == u"true")
      FAIL() << "CI=true but no PostgreSQL server is configured (VX_PGHOST)";
    GTEST_SKIP() << "no PostgreSQL server configured (VX_PGHOST)";
  }
  Database = std::make_unique<TTestDatabase>(GetParam());
  Db = Database->Connection();
}

void TEngineTest::TearDown() {
  Db = nullptr;
  Database.reset();
}

std::string EngineName(const ::testing::TestParamInfo<TEngine>& Info) {
  return Info.param == engSQLite ? "SQLite" : "Postgres";
}
