/*
 * Opens a database per test and closes it afterwards, skipping PostgreSQL where no server is
 * configured, except under CI, where that is a failure.
 */
#include "TestDatabase.h"

#include "Exceptions.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlQuery>

void TEngineTest::SetUp() {
  if (GetParam() == engPostgreSQL && !TTestDatabase::PostgresAvailable()) {
    if (qEnvironmentVariable("CI") == u"true")
      FAIL() << "CI=true but no PostgreSQL server is configured (VX_PGHOST)";
    GTEST_SKIP() << "no PostgreSQL server configured (VX_PGHOST)";
  }
  Database = std::make_unique<TTestDatabase>(GetParam(), Template());
  Db = Database->Connection();
}

void TEngineTest::TearDown() {
  // Db points into Database, so it is cleared first.
  Db = nullptr;
  Database.reset();
}

std::string EngineName(const ::testing::TestParamInfo<TEngine>& Info) {
  return Info.param == engSQLite ? "SQLite" : "Postgres";
}
