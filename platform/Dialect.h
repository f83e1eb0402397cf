#pragma once

#include "FieldType.h"

#include <QSqlError>
#include <QString>
#include <QVariant>

class QSqlQuery;

enum TEngine { engSQLite, engPostgreSQL };

/// Everything that differs between the two database engines, in one place:
/// quoting, null-safe comparison, how values are bound and read back, how
/// column types are described, transaction start and the user's messages for
/// the engines' errors. The schema uses it for its type names as well.
class TDialect {
public:
  explicit TDialect(TEngine Engine) : FEngine(Engine) {}

  TEngine Engine() const { return FEngine; }
  bool IsSQLite() const { return FEngine == engSQLite; }
  bool IsPostgreSQL() const { return FEngine == engPostgreSQL; }

  /// "Name" quoted for both engines (mixed case and reserved words survive).
  QString QuoteName(const QString& Name) const;
  /// A comparison that holds when both sides are Null or equal.
  QString NullSafeEquals(const QString& Column, const QString& Value, TFieldType Type) const;
  /// Upper case of a text expression that folds Cyrillic as well as Latin.
  QString Upper(const QString& Expression) const;
  /// The statement that opens a transaction that will write.
  QString BeginTransaction() const;

  /// The refusal of a text holding the character of code 0, which neither
  /// engine stores faithfully; names the field when one is given.
  static QString NulRefusal(const QString& Field = QString());
  /// The value as the driver should receive it; a text holding the character
  /// of code 0 is refused (EDatabaseError).
  QVariant ToDriver(const QVariant& Value) const;
  /// The field type and size of result column `Column` of an executed query.
  void DescribeColumn(const QSqlQuery& Query, int Column, TFieldType& Type, int& Size) const;
  /// Type and size from a declared column type ("VARCHAR(30)", "character(1)", "numeric(19,4)").
  static TFieldType TypeFromDeclared(const QString& Declared, int& Size);

  // Column types of the schema.
  QString IdentityKey(TFieldType Type) const;
  QString TypeName(TFieldType Type, int Size = 0) const;
  QString BooleanLiteral(bool Value) const;

  /// Whether another transaction got in the way (deadlock, serialization
  /// failure, a lock not granted in time): the work can be tried again.
  bool IsConflict(const QSqlError& Error) const;
  /// The message for the user: conflicts and constraint failures in Russian, followed by
  /// the engine's own text; other errors as the engine put them.
  QString ErrorMessage(const QSqlError& Error) const;

private:
  TEngine FEngine;
};
