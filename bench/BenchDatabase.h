#pragma once

#include "Connection.h"
#include "ScratchDatabase.h"

/// A database for one benchmark family: a scratch database, as the tests use.
using TBenchDatabase = TScratchDatabase;

/// The engines to measure: SQLite always, PostgreSQL when configured.
QList<TEngine> BenchEngines();
/// "" for SQLite, "/postgres" for PostgreSQL: the suffix of a case's name.
QString EngineSuffix(TEngine Engine);
