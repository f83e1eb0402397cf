#include "ScratchDatabase.h"

#include "Exceptions.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlQuery>

namespace {

QAtomicInt GDatabaseCount;

std::unique_ptr<TConnection> Maintenance() {
  auto C = TScratchDatabase::PostgresConnection(QStringLiteral("postgres"));
  C->Open();
  return C;
}

} // namespace

bool TScratchDatabase::PostgresAvailable() {
  return !qEnvironmentVariableIsEmpty("VX_PGHOST");
}

std::unique_ptr<TConnection> TScratchDatabase::PostgresConnection(const QString& Database) {
  auto C = std::make_unique<TConnection>();
  C->SetEngine(engPostgreSQL);
  C->SetDataSource(PostgresDataSource());
  C->SetDatabaseName(Database);
  return C;
}

QString TScratchDatabase::PostgresDataSource() {
  QString Host = qEnvironmentVariable("VX_PGHOST");
  const QString Port = qEnvironmentVariable("VX_PGPORT");
  if (!Port.isEmpty()) Host += QLatin1Char(':') + Port;
  return Host;
}

TScratchDatabase::TScratchDatabase(TEngine Engine) : FEngine(Engine) {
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

TScratchDatabase::~TScratchDatabase() {
  FConnection.reset();
  if (FEngine == engPostgreSQL && !FDatabaseName.isEmpty()) {
    try {
      Maintenance()->Execute(
          QStringLiteral(R"(DROP DATABASE IF EXISTS "%1" WITH (FORCE))").arg(FDatabaseName));
    } catch (const Exception&) {
      // The server goes away with the test run anyway.
    }
  }
}

std::unique_ptr<TConnection> TScratchDatabase::OpenAnother() const {
  auto C = std::make_unique<TConnection>();
  C->SetEngine(FEngine);
  C->SetDataSource(FDataSource);
  if (!FDatabaseName.isEmpty()) C->SetDatabaseName(FDatabaseName);
  C->Open();
  return C;
}
