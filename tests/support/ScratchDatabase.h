#pragma once

#include "Connection.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

/// What a database starts with when empty will not do: Fill is run once per
/// program and engine into a template that each database is then copied
/// from (a file copy on SQLite, CREATE DATABASE … TEMPLATE on PostgreSQL).
/// Name tells templates apart; the test program's file stamp is added, so a
/// rebuilt program makes its template anew, unless Stamp is given: then a
/// template of that stamp is kept across builds (Stamp must then change
/// whenever what Fill makes does).
struct TScratchTemplate {
  QString Name;
  std::function<void(TConnection&)> Fill;
  QString Stamp;
};

/// A fresh database for one test or benchmark, empty or copied from a
/// template: a SQLite file in a temporary folder, or a new database on the
/// throwaway PostgreSQL server that the test command started (VX_PGHOST,
/// VX_PGPORT), dropped afterwards. Nothing it does on the way out throws.
class TScratchDatabase {
public:
  /// Whether the PostgreSQL server of the tests is configured.
  static bool PostgresAvailable();
  /// "host:port" of that server.
  static QString PostgresDataSource();
  /// A connection to a database of that server, not yet open.
  static std::unique_ptr<TConnection> PostgresConnection(const QString& Database);

  explicit TScratchDatabase(TEngine Engine, const TScratchTemplate* Template = nullptr);
  ~TScratchDatabase();
  TScratchDatabase(const TScratchDatabase&) = delete;
  TScratchDatabase& operator=(const TScratchDatabase&) = delete;

  TConnection* Connection() const { return FConnection.get(); }
  /// A second, independent connection to the same database (another user).
  std::unique_ptr<TConnection> OpenAnother() const;
  TEngine Engine() const { return FEngine; }
  /// The SQLite file, or the PostgreSQL server's "host:port".
  const QString& DataSource() const { return FDataSource; }
  /// The PostgreSQL database's name (empty on SQLite).
  const QString& DatabaseName() const { return FDatabaseName; }

private:
  TEngine FEngine;
  QTemporaryDir FDir;
  QString FDataSource;
  QString FDatabaseName;
  std::unique_ptr<TConnection> FConnection;
};
