#include "ScratchDatabase.h"

#include "Exceptions.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <unistd.h>

namespace {

QAtomicInt GDatabaseCount;

std::unique_ptr<TConnection> Maintenance() {
  auto C = TScratchDatabase::PostgresConnection(QStringLiteral("postgres"));
  C->Open();
  return C;
}

QString Hex8(const QByteArray& Bytes) {
  return QString::fromLatin1(
      QCryptographicHash::hash(Bytes, QCryptographicHash::Sha1).toHex().left(8));
}

// The template's name: its own, this program's path and the program file's
// stamp (or the template's own), so that a rebuilt program makes its
// template anew. The first two parts are the prefix that templates of older
// builds share.
struct TTemplateName {
  QString Prefix;
  QString Full;
};

TTemplateName TemplateName(const TScratchTemplate& Template) {
  const QFileInfo Program(QCoreApplication::applicationFilePath());
  const QString Prefix = QStringLiteral("vx_tmpl_%1_%2_")
                             .arg(Template.Name, Hex8(Program.absoluteFilePath().toUtf8()));
  const QByteArray Stamp = !Template.Stamp.isEmpty()
                               ? Template.Stamp.toUtf8()
                               : QByteArray::number(Program.lastModified().toMSecsSinceEpoch()) +
                                     '/' + QByteArray::number(Program.size());
  return {Prefix, Prefix + Hex8(Stamp)};
}

// The SQLite template: made under a name of its own and renamed into place
// when complete, so a program that runs beside this one, or a run killed
// half-way, never copies half a template. Templates of older builds go.
QString SqliteTemplate(const TScratchTemplate& Template) {
  const TTemplateName Name = TemplateName(Template);
  QDir Dir(QDir::temp().filePath(QStringLiteral("vx-templates-%1").arg(getuid())));
  const QString File = Dir.filePath(Name.Full + QStringLiteral(".db"));
  if (QFileInfo::exists(File)) return File;
  Dir.mkpath(QStringLiteral("."));
  // Templates of older builds go; so do parts that a killed program left
  // (a part being made now is younger than any run of the fill). A part
  // comes with the engine's own files beside it ("….part-journal", "-wal"):
  // they are the part's, and go only with it.
  const QDateTime Abandoned = QDateTime::currentDateTime().addSecs(-600);
  for (const QFileInfo& Old : Dir.entryInfoList({Name.Prefix + QLatin1Char('*')}, QDir::Files))
    if (Old.fileName().contains(QLatin1String(".part")) ? Old.lastModified() < Abandoned
                                                        : !Old.fileName().startsWith(Name.Full))
      QFile::remove(Old.filePath());
  const QString Part = File + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
  {
    TConnection C;
    C.SetEngine(engSQLite);
    C.SetDataSource(Part);
    C.Open();
    Template.Fill(C);
  }
  if (!QFile::rename(Part, File)) QFile::remove(Part); // another program was first
  return File;
}

// The PostgreSQL template: one maker at a time across the programs that run
// side by side (an advisory lock), complete once marked as a template.
QString PostgresTemplate(const TScratchTemplate& Template) {
  const TTemplateName Name = TemplateName(Template);
  auto M = Maintenance();
  M->Execute(QStringLiteral("SELECT pg_advisory_lock(hashtext(?))"), {Name.Full});
  auto Unlock = [&] {
    M->Execute(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?))"), {Name.Full});
  };
  try {
    QSqlQuery Ready = M->Execute(
        QStringLiteral("SELECT datistemplate FROM pg_database WHERE datname = ?"), {Name.Full});
    if (!(Ready.next() && Ready.value(0).toBool())) {
      QStringList Stale;
      for (QSqlQuery Q = M->Execute(
               QStringLiteral("SELECT datname FROM pg_database WHERE starts_with(datname, ?)"),
               {Name.Prefix});
           Q.next();)
        Stale << Q.value(0).toString();
      for (const QString& Old : Stale) {
        M->Execute(QStringLiteral(R"(ALTER DATABASE "%1" IS_TEMPLATE false)").arg(Old));
        M->Execute(QStringLiteral(R"(DROP DATABASE "%1" WITH (FORCE))").arg(Old));
      }
      TBackEnd::Create(engPostgreSQL)
          ->CreateDatabase(TScratchDatabase::PostgresDataSource(), Name.Full);
      {
        auto C = TScratchDatabase::PostgresConnection(Name.Full);
        C->Open();
        Template.Fill(*C);
      }
      M->Execute(QStringLiteral(R"(ALTER DATABASE "%1" IS_TEMPLATE true)").arg(Name.Full));
    }
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
  return Name.Full;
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

TScratchDatabase::TScratchDatabase(TEngine Engine, const TScratchTemplate* Template)
    : FEngine(Engine) {
  if (Engine == engSQLite) {
    FDataSource = FDir.filePath(QStringLiteral("Vantorix.db"));
    if (Template && !QFile::copy(SqliteTemplate(*Template), FDataSource))
      throw EDatabaseError(QStringLiteral("Не удалось скопировать шаблон базы в ") + FDataSource);
  } else {
    FDataSource = PostgresDataSource();
    FDatabaseName = QStringLiteral("vx_test_%1_%2")
                        .arg(QCoreApplication::applicationPid())
                        .arg(GDatabaseCount.fetchAndAddRelaxed(1));
    // A database of this name is a leftover of a killed program whose
    // process number this one now has.
    auto M = Maintenance();
    M->Execute(QStringLiteral(R"(DROP DATABASE IF EXISTS "%1" WITH (FORCE))").arg(FDatabaseName));
    if (Template) {
      const QString From = PostgresTemplate(*Template);
      // Copying the files is quicker than logging every page of a small
      // database, where the server can do it.
      QSqlQuery Version = M->Execute(QStringLiteral("SHOW server_version_num"));
      const bool FileCopy = Version.next() && Version.value(0).toInt() >= 150000;
      M->Execute(QStringLiteral(R"(CREATE DATABASE "%1" TEMPLATE "%2"%3)")
                     .arg(FDatabaseName, From,
                          FileCopy ? QStringLiteral(" STRATEGY FILE_COPY") : QString()));
    } else {
      TBackEnd::Create(engPostgreSQL)->CreateDatabase(FDataSource, FDatabaseName);
    }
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
