/*
 * Calls stored procedures over the register's connection and gives tests their rows, one column or
 * their parameters' values. Open serves procedures that return rows and feeds Column, while Call
 * executes the rest and feeds Run. TGrantedRole makes a role and clears it away again.
 */
#include "ServerFixture.h"

#include <QCoreApplication>

std::unique_ptr<TDataSet> TServerTest::Open(const char* Procedure, const TArgs& Args) {
  auto P = std::make_unique<TDataSet>();
  P->SetConnection(Db);
  P->SetCommandType(cmdStoredProc);
  P->SetCommandText(QString::fromLatin1(Procedure) + QStringLiteral(";1"));
  OpenWithParams(P.get(), Args);
  return P;
}

void TServerTest::Run(const char* Procedure, const TArgs& Args) {
  Call(Procedure, Args);
}

QVariantMap TServerTest::Call(const char* Procedure, const TArgs& Args) {
  TDataSet P;
  P.SetConnection(Db);
  P.SetCommandType(cmdStoredProc);
  P.SetCommandText(QString::fromLatin1(Procedure) + QStringLiteral(";1"));
  // Arguments fill the parameters from index 1 and leave index 0 alone. Surplus arguments are
  // dropped silently, and missing ones leave their parameters untouched.
  for (int I = 0; I < Args.size() && I + 1 < P.Parameters().Count(); ++I)
    P.Parameters()[I + 1].SetValue(Args[I].Value());
  P.ExecProc();
  QVariantMap Out;
  for (int I = 0; I < P.Parameters().Count(); ++I)
    Out.insert(P.Parameters()[I].Name(), P.Parameters()[I].Value());
  return Out;
}

QVariantList TServerTest::Column(const char* Procedure, const TArgs& Args, const char* Field) {
  auto P = Open(Procedure, Args);
  QVariantList R;
  for (P->First(); !P->Eof(); P->Next())
    R.append(P->FieldByName(QString::fromLatin1(Field))->Value());
  return R;
}

TGrantedRole::TGrantedRole(TConnection& Db, const QString& Prefix)
    : FDb(Db), FName(QStringLiteral("%1_%2").arg(Prefix).arg(QCoreApplication::applicationPid())) {
  Db.Execute(QStringLiteral(R"(DROP ROLE IF EXISTS "%1")").arg(FName));
  Db.Execute(QStringLiteral(R"(CREATE ROLE "%1" NOLOGIN)").arg(FName));
  Db.Execute(QStringLiteral(R"(GRANT ALL ON ALL TABLES IN SCHEMA public TO "%1")").arg(FName));
  Db.Execute(QStringLiteral(R"(GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO "%1")").arg(FName));
}

// The order matters: the test may still be acting as the role, and PostgreSQL refuses to drop a
// role that owns objects or holds rights, which DROP OWNED removes first. Errors stop here because
// a destructor must not throw.
TGrantedRole::~TGrantedRole() {
  try {
    FDb.Execute(QStringLiteral("RESET ROLE"));
    FDb.Execute(QStringLiteral(R"(DROP OWNED BY "%1")").arg(FName));
    FDb.Execute(QStringLiteral(R"(DROP ROLE "%1")").arg(FName));
  } catch (...) {
    // A role left behind goes with the throwaway server it was made on.
  }
}
