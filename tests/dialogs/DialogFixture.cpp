#include "DialogFixture.h"

#include "DialogRegistry.h"
#include "Schema.h"
#include "ServerProcs.h"

void TDialogTest::SetUp() {
  TEngineTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  Schema::Migrate(*Db);
  RegisterServerProcedures();
  Module = std::make_unique<TTestModule>(Db);
  FOld = SetMessageHandler([this](const TMessage& M) {
    Messages.append(M);
    return Answer;
  });
}

void TDialogTest::TearDown() {
  DialogRegistry::DestroyAll();
  SetMessageHandler(FOld);
  Module.reset();
  TEngineTest::TearDown();
}

QVariant TDialogTest::Value(const QString& Sql, const QVariantList& Binds) {
  QSqlQuery Q = Db->Execute(Sql, Binds);
  return Q.next() ? Q.value(0) : QVariant();
}

int TDialogTest::AddKind(const QString& Name, const char* Type, const QVariant& Short) {
  QSqlQuery Q =
      Db->Execute(QStringLiteral("INSERT INTO \"Kind\" (\"KindType\", \"KindName\", \"ShortName\") "
                                 "VALUES (?, ?, ?) RETURNING \"IdKind\""),
                  {QString::fromLatin1(Type), Name, Short});
  Q.next();
  return Q.value(0).toInt();
}
