#pragma once
// A PostgreSQL primary and its streaming standby, both started by a test on
// free loopback ports (tests/support/pg_standby.sh) and stopped with it.
#include "Connection.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

class TStandbyPair : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  /// Stops the primary at once and promotes the standby.
  void Fail();
  /// A connection to a database of the pair, open.
  std::unique_ptr<TConnection> Connect(const QString& Source,
                                       const QString& Database = QStringLiteral("postgres"));
  /// Waits until the standby has replayed everything the primary wrote so far.
  void WaitForStandby(TConnection& OnPrimary);
  /// "primary,standby" as a data source names them, in that order or the other.
  QString BothServers(bool StandbyFirst = false) const;

  QString Dir;
  int Primary = 0, Second = 0;
};

/// The port of the server a connection reached.
int ServerPort(TConnection& C);
