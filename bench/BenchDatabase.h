#pragma once

#include "Connection.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

/// A database for one benchmark family: a SQLite file in a temporary folder,
/// or a fresh database on the PostgreSQL server named by VX_PGHOST/VX_PGPORT.
class TBenchDatabase {
public:
  static bool PostgresAvailable();
  explicit TBenchDatabase(TEngine Engine);
  ~TBenchDatabase();
  TConnection* Connection() const { return FConnection.get(); }

private:
  TEngine FEngine;
  QTemporaryDir FDir;
  QString FName;
  std::unique_ptr<TConnection> FConnection;
};

/// The engines to measure: SQLite always, PostgreSQL when configured.
QList<TEngine> BenchEngines();
/// "" for SQLite, "/postgres" for PostgreSQL: the suffix of a case's name.
QString EngineSuffix(TEngine Engine);
