#pragma once

#include "Connection.h"
#include "QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

/// A fresh, empty database for one test: a SQLite file in a temporary
/// folder, or a new database on the throwaway PostgreSQL server that the test
/// command started (VX_PGHOST, VX_PGPORT), dropped afterwards.
class TTestDatabase {
public:
  /// Whether the PostgreSQL server of the tests is configured.
  static bool PostgresAvailable();
  /// "host:port" of that server.
  static QString PostgresDataSource();

  explicit TTestDatabase(TEngine Engine);
  ~TTestDatabase();

  TConnection* Connection() const { return FConnection.get(); }
  /// A second, independent connection to the same database (another user).
  std::unique_ptr<TConnection> OpenAnother() const;
  TEngine Engine() const { return FEngine; }

private:
  TEngine FEngine;
  QTemporaryDir FDir;
  QString FDataSource;
  QString FDatabaseName;
  std::unique_ptr<TConnection> FConnection;
};

/// Base of the tests that run on both engines: Db is open on a fresh database.
class TEngineTest : public ::testing::TestWithParam<TEngine> {
protected:
  void SetUp() override;
  void TearDown() override;

  TConnection* Db = nullptr;
  std::unique_ptr<TTestDatabase> Database;
};

/// "SQLite" and "Postgres", for the names of parameterised cases.
std::string EngineName(const ::testing::TestParamInfo<TEngine>& Info);

#define VX_INSTANTIATE_ENGINES(Suite)                                                              \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(engSQLite, engPostgreSQL), EngineName)
