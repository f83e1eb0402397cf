/*
 * Gives each register test a database copied from one migrated template, and reads single values
 * back from it.
 */
#include "RegisterTest.h"

#include "Schema.h"
#include "ServerProcs.h"

#include <QSqlQuery>

void TRegisterTest::SetUp() {
  TEngineTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  RegisterServerProcedures();
}

const TScratchTemplate& RegisterTemplate() {
  // Built on the first call; the empty stamp ties the template to the program file.
  static const TScratchTemplate Register{
      QStringLiteral("register"), [](TConnection& C) { Schema::Migrate(C); }, {}};
  return Register;
}

const TScratchTemplate* TRegisterTest::Template() const {
  return &RegisterTemplate();
}

QVariant TRegisterTest::Value(const QString& Sql, const QVariantList& Binds) {
  QSqlQuery Q = Db->Execute(Sql, Binds);
  return Q.next() ? Q.value(0) : QVariant();
}

int TRegisterTest::Insert(const QString& Sql, const QVariantList& Binds) {
  // No row gives an invalid QVariant, hence 0.
  return Value(Sql, Binds).toInt();
}
