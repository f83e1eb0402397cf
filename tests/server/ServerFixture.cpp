#include "ServerFixture.h"

#include "Schema.h"
#include "ServerProcs.h"

void TServerTest::SetUp() {
  TEngineTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  Schema::Migrate(*Db);
  RegisterServerProcedures();
}

std::unique_ptr<TDataSet> TServerTest::Open(const char* Procedure, const TArgs& Args) {
  auto P = std::make_unique<TDataSet>();
  P->SetConnection(Db);
  P->SetCommandType(cmdStoredProc);
  P->SetCommandText(QString::fromLatin1(Procedure) + QStringLiteral(";1"));
  OpenWithParams(P.get(), Args);
  return P;
}

void TServerTest::Run(const char* Procedure, const TArgs& Args) {
  TDataSet P;
  P.SetConnection(Db);
  P.SetCommandType(cmdStoredProc);
  P.SetCommandText(QString::fromLatin1(Procedure) + QStringLiteral(";1"));
  for (int I = 0; I < Args.size() && I + 1 < P.Parameters().Count(); ++I)
    P.Parameters()[I + 1].SetValue(Args[I].Value());
  P.ExecProc();
}

QVariantList TServerTest::Column(const char* Procedure, const TArgs& Args, const char* Field) {
  auto P = Open(Procedure, Args);
  QVariantList R;
  for (P->First(); !P->Eof(); P->Next())
    R.append(P->FieldByName(QString::fromLatin1(Field))->Value());
  return R;
}

QVariant TServerTest::Value(const QString& Sql, const QVariantList& Binds) {
  QSqlQuery Q = Db->Execute(Sql, Binds);
  return Q.next() ? Q.value(0) : QVariant();
}

int TServerTest::Add(const char* Table, const char* Key, const QStringList& Columns,
                     const QVariantList& Values) {
  QStringList Names, Marks;
  for (const QString& C : Columns) {
    Names.append(Db->BackEnd().QuoteName(C));
    Marks.append(QStringLiteral("?"));
  }
  QSqlQuery Q = Db->Execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3) RETURNING \"%4\"")
                                .arg(QLatin1String(Table), Names.join(QStringLiteral(", ")),
                                     Marks.join(QStringLiteral(", ")), QLatin1String(Key)),
                            Values);
  Q.next();
  return Q.value(0).toInt();
}

int TServerTest::Kind(const QString& Name, const char* Type) {
  return Add("Kind", "IdKind", {"KindType", "KindName", "ShortName"},
             {QString::fromLatin1(Type), Name, Name});
}

int TServerTest::Department(const QString& Name, const QVariant& Higher) {
  return Add("Department", "IdDepartment", {"DprtName", "DprtIdHigher"}, {Name, Higher});
}

int TServerTest::Workplace(int Department, const QString& Name) {
  return Add("Workplace", "IdWorkplace", {"WrkpIdDepartment", "WrkpName"}, {Department, Name});
}

int TServerTest::Device(int Workplace, int Kind, const QString& Name) {
  return Add("DeviceUnit", "IdDevice", {"DevcIdWorkplace", "DevcIdKind", "DevcName"},
             {Workplace, Kind, Name});
}

int TServerTest::Model(int Kind, const QString& Name, const QVariant& Producer) {
  return Add("Model", "IdModel", {"ModlKind", "ModlName", "ModlNumber", "ModlIdProducer"},
             {Kind, Name, Name, Producer});
}

int TServerTest::Component(int Device, int Model) {
  return Add("CompleteSet", "IdComponent", {"CmplIdDevice", "CmplIdModel"}, {Device, Model});
}
