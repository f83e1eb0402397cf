#pragma once

#include <QStringList>
#include <QVariant>

class TConnection;

/// Adds rows to the register one at a time, each returning the key the
/// database gave it. The demo organisation and the tests' registers are
/// built with it; the large registers of the benchmarks go in by batches.
class TRegisterBuilder {
public:
  explicit TRegisterBuilder(TConnection& Db) : FDb(Db) {}

  /// One row of any table; `Key` names its generated key column.
  int Insert(const char* Table, const char* Key, const QStringList& Columns,
             const QVariantList& Values);

  int Kind(const QString& Name, const char* Type = "D", const QVariant& Short = QVariant());
  int Department(const QString& Name, const QVariant& Higher = QVariant());
  int Workplace(int Department, const QString& Name);
  int Device(int Workplace, int Kind, const QString& Name);
  int Model(int Kind, const QString& Name, const QVariant& Producer = QVariant());
  /// A component of the model at the device, of the model's kind.
  int Component(int Device, int Model);

private:
  TConnection& FDb;
};
