#include "BenchDatabase.h"

#include "Schema.h"
#include "ServerProcs.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <map>

namespace {

std::map<std::pair<std::string, int>, std::unique_ptr<TBenchDatabase>>& Shared() {
  static std::map<std::pair<std::string, int>, std::unique_ptr<TBenchDatabase>> Databases;
  return Databases;
}

// Filled once into a template and copied from it: a large register takes
// minutes to fill and seconds to copy. VX_BENCH_KEEP names a stamp under
// which the templates outlive a rebuild of the benchmarks, for measuring a
// change again and again; the one measuring changes it when the fill does.
std::unique_ptr<TBenchDatabase> CopyOf(const std::string& Key, TEngine Engine,
                                       const std::function<void(TConnection&)>& Fill) {
  const TScratchTemplate Template{
      QString::fromStdString(Key).replace(QRegularExpression(QStringLiteral("[^a-z0-9]")),
                                          QStringLiteral("_")),
      Fill, qEnvironmentVariable("VX_BENCH_KEEP")};
  auto R = std::make_unique<TBenchDatabase>(Engine, &Template);
  RegisterServerProcedures(); // the fill that would have has not run
  return R;
}

std::string ScaleKey(const DemoData::TScale& Scale) {
  return "scale/" + std::to_string(Scale.Departments) + "x" + std::to_string(Scale.Workplaces) +
         "x" + std::to_string(Scale.Devices) + "x" + std::to_string(Scale.Components) +
         (Scale.Summary ? "s" : "");
}

void MakeScale(TConnection& C, const DemoData::TScale& Scale) {
  Schema::Migrate(C);
  RegisterServerProcedures();
  DemoData::FillScale(C, Scale);
}

} // namespace

TConnection* SharedDatabase(const std::string& Key, TEngine Engine,
                            const std::function<void(TConnection&)>& Fill) {
  auto& Slot = Shared()[{Key, int(Engine)}];
  if (!Slot) Slot = CopyOf(Key, Engine, Fill);
  return Slot->Connection();
}

void ReleaseSharedDatabases() {
  Shared().clear();
}

TConnection* ScaleRegister(TEngine Engine, const DemoData::TScale& Scale) {
  return SharedDatabase(ScaleKey(Scale), Engine, [Scale](TConnection& C) { MakeScale(C, Scale); });
}

std::unique_ptr<TBenchDatabase> FreshScaleRegister(TEngine Engine, const DemoData::TScale& Scale) {
  return CopyOf(ScaleKey(Scale), Engine, [Scale](TConnection& C) { MakeScale(C, Scale); });
}

QVariantList NewEntryKeys(TConnection& C) {
  QSqlQuery Ids = C.Execute(QStringLiteral(R"(SELECT (SELECT MIN("IdDevice") FROM "DeviceUnit"),
      (SELECT MIN("IdModel") FROM "Model" WHERE "ModlKind" = (SELECT "IdKind" FROM "Kind" WHERE "KindType" = 'H')),
      (SELECT "IdKind" FROM "Kind" WHERE "KindType" = 'H'))"));
  Ids.next();
  return {Ids.value(0), Ids.value(1), Ids.value(2)};
}

QList<TEngine> BenchEngines() {
  QList<TEngine> R{engSQLite};
  if (TBenchDatabase::PostgresAvailable()) R.append(engPostgreSQL);
  return R;
}

QString EngineSuffix(TEngine Engine) {
  return Engine == engSQLite ? QString() : QStringLiteral("/postgres");
}
