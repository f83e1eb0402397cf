#pragma once

#include "DataSet.h"
#include "KovraADO.h"
#include "RegisterTest.h"

#include <QSqlQuery>

/// A fresh register with procedures to open and run as the program's forms do.
class TServerTest : public TRegisterTest {
protected:
  /// Opens a procedure with the arguments, as the program's forms do.
  std::unique_ptr<TDataSet> Open(const char* Procedure, const TArgs& Args = {});
  /// Runs a procedure that returns no rows.
  void Run(const char* Procedure, const TArgs& Args = {});
  /// Runs a procedure that returns no rows; its parameters' values after it
  /// ran, by name ("@Count").
  QVariantMap Call(const char* Procedure, const TArgs& Args = {});
  /// The values of one column of a procedure's rows.
  QVariantList Column(const char* Procedure, const TArgs& Args, const char* Field);
};

/// A role of this test process's own, given every right on every table and
/// sequence of the register, as an administrator might give a group of
/// ordinary logins; dropped, with whatever it came to own, on the way out.
/// PostgreSQL only.
class TGrantedRole {
public:
  TGrantedRole(TConnection& Db, const QString& Prefix);
  ~TGrantedRole();
  const QString& Name() const { return FName; }

private:
  TConnection& FDb;
  QString FName;
};
