#pragma once

#include "DataSet.h"
#include "KovraADO.h"
#include "TestDatabase.h"

#include <QSqlQuery>

/// A fresh database of the current schema with the procedures registered.
class TServerTest : public TEngineTest {
protected:
  void SetUp() override;

  /// Opens a procedure with the arguments, as the program's forms do.
  std::unique_ptr<TDataSet> Open(const char* Procedure, const TArgs& Args = {});
  /// Runs a procedure that returns no rows.
  void Run(const char* Procedure, const TArgs& Args = {});
  /// The values of one column of a procedure's rows.
  QVariantList Column(const char* Procedure, const TArgs& Args, const char* Field);
  /// The first value of a query.
  QVariant Value(const QString& Sql, const QVariantList& Binds = {});
  /// Inserts a row and returns its key.
  int Add(const char* Table, const char* Key, const QStringList& Columns,
          const QVariantList& Values);

  // Small builders for the register.
  int Kind(const QString& Name, const char* Type = "D");
  int Department(const QString& Name, const QVariant& Higher = QVariant());
  int Workplace(int Department, const QString& Name);
  int Device(int Workplace, int Kind, const QString& Name);
  int Model(int Kind, const QString& Name, const QVariant& Producer = QVariant());
  int Component(int Device, int Model);
};
