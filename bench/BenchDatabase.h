#pragma once

#include "Connection.h"
#include "DemoData.h"
#include "ScratchDatabase.h"

#include <functional>
#include <string>

/// A database for one benchmark family: a scratch database, as the tests use.
using TBenchDatabase = TScratchDatabase;

/// The database of one benchmark family on an engine, filled by Fill on first
/// use and kept for the family's other cases (Key names the family and size).
TConnection* SharedDatabase(const std::string& Key, TEngine Engine,
                            const std::function<void(TConnection&)>& Fill);
/// Drops the shared databases: before the application ends, which their
/// connections need.
void ReleaseSharedDatabases();
/// A register of the current schema with the procedures, filled by FillScale.
TConnection* ScaleRegister(TEngine Engine, const DemoData::TScale& Scale);
/// A copy of that register of its own, for a round that must not meet what
/// the rounds before it changed.
std::unique_ptr<TBenchDatabase> FreshScaleRegister(TEngine Engine, const DemoData::TScale& Scale);

/// Where the benchmarks add entries to a scale register: a device, a model
/// of a component kind, and that kind.
QVariantList NewEntryKeys(TConnection& C);

/// The engines to measure: SQLite always, PostgreSQL when configured.
QList<TEngine> BenchEngines();
/// "" for SQLite, "/postgres" for PostgreSQL: the suffix of a case's name.
QString EngineSuffix(TEngine Engine);

namespace benchmark {
class State;
}
/// The sizes of the entries' text index and of their table as counters
/// (IndexMiB, TableMiB) of the case.
void ReportTextIndexSize(benchmark::State& State, TConnection& C);
