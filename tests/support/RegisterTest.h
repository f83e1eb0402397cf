#pragma once

#include "RegisterBuilder.h"
#include "TestDatabase.h"

/// The register of the current schema, migrated once per test program and
/// engine and copied for each database made from it.
const TScratchTemplate& RegisterTemplate();

/// A fresh register of the current schema on an engine, with the database's
/// procedures registered and small builders for its rows.
class TRegisterTest : public TEngineTest {
protected:
  void SetUp() override;
  /// The migrated register, made once per test program and engine.
  const TScratchTemplate* Template() const override;

  /// The first value of a query; invalid without rows.
  QVariant Value(const QString& Sql, const QVariantList& Binds = {});
  /// The first value of a statement as a key ("INSERT ... RETURNING").
  int Insert(const QString& Sql, const QVariantList& Binds = {});
  TRegisterBuilder Register() { return TRegisterBuilder(*Db); }

  int Add(const char* Table, const char* Key, const QStringList& Columns,
          const QVariantList& Values) {
    return Register().Insert(Table, Key, Columns, Values);
  }
  int Kind(const QString& Name, const char* Type = "D", const QVariant& Short = QVariant()) {
    return Register().Kind(Name, Type, Short);
  }
  int Department(const QString& Name, const QVariant& Higher = QVariant()) {
    return Register().Department(Name, Higher);
  }
  int Workplace(int Department, const QString& Name) {
    return Register().Workplace(Department, Name);
  }
  int Device(int Workplace, int Kind, const QString& Name) {
    return Register().Device(Workplace, Kind, Name);
  }
  int Model(int Kind, const QString& Name, const QVariant& Producer = QVariant()) {
    return Register().Model(Kind, Name, Producer);
  }
  int Component(int Device, int Model) { return Register().Component(Device, Model); }
};
