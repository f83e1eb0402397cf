#pragma once

#include "Connection.h"
#include "QtPrinters.h"
#include "ScratchDatabase.h"

#include <gtest/gtest.h>
#include <memory>

/// Each test's database: see TScratchDatabase.
using TTestDatabase = TScratchDatabase;

/// Base of the tests that run on both engines: Db is open on a fresh database.
class TEngineTest : public ::testing::TestWithParam<TEngine> {
protected:
  void SetUp() override;
  void TearDown() override;
  /// What the database is copied from; nullptr: it starts empty.
  virtual const TScratchTemplate* Template() const { return nullptr; }

  TConnection* Db = nullptr;
  std::unique_ptr<TTestDatabase> Database;
};

/// "SQLite" and "Postgres", for the names of parameterised cases.
std::string EngineName(const ::testing::TestParamInfo<TEngine>& Info);

#define VX_INSTANTIATE_ENGINES(Suite)                                                              \
  INSTANTIATE_TEST_SUITE_P(Engines, Suite, ::testing::Values(engSQLite, engPostgreSQL), EngineName)
