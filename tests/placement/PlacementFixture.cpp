#include "PlacementFixture.h"

#include "DialogRegistry.h"
#include "KovraReports.h"
#include "Schema.h"
#include "ServerProcs.h"
#include "dmChainData.h"
#include "dmLookUpData.h"

#include <QTreeView>

void TPlacementTest::SetUp() {
  TEngineTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  Schema::Migrate(*Db);
  RegisterServerProcedures();
  TInstallSettings Settings;
  Settings.ReportHostInternal = QStringLiteral("reports");
  Settings.ReportHostExternal = QStringLiteral("reports.smz.ru");
  Settings.Workstation = QStringLiteral("no-such-computer");
  Module = std::make_unique<TTestModule>(Db, Settings);
  Chain = std::make_unique<TdmChain>();
  LookUp = std::make_unique<TdmLookUp>();
  FOldHandler = SetMessageHandler([this](const TMessage& M) {
    Messages.append(M);
    return Answer;
  });
  SetAddressOpener([this](const QString& Address) { Opened.append(Address); });
}

void TPlacementTest::TearDown() {
  Layout.reset();
  DialogRegistry::DestroyAll();
  SetMessageHandler(FOldHandler);
  SetAddressOpener({});
  LookUp.reset();
  Chain.reset();
  Module.reset();
  TEngineTest::TearDown();
}

TLayoutMainFM* TPlacementTest::Form() {
  if (!Layout) {
    Layout = std::make_unique<TLayoutMainFM>();
    Layout->resize(1000, 700);
    Layout->show();
    Layout->UpdateActions();
  }
  return Layout.get();
}

QVariant TPlacementTest::Value(const QString& Sql, const QVariantList& Binds) {
  QSqlQuery Q = Db->Execute(Sql, Binds);
  return Q.next() ? Q.value(0) : QVariant();
}

int TPlacementTest::Insert(const QString& Sql, const QVariantList& Binds) {
  return Value(Sql, Binds).toInt();
}

void TPlacementTest::Select(const QString& Kind, int Id) {
  TLayoutMainFM* F = Form();
  const int Node = F->FTree->Find(Kind, Id);
  ASSERT_GE(Node, 0) << Kind.toStdString() << Id;
  F->tvPlace->setCurrentIndex(F->FTree->IndexOf(Node));
  F->UpdateActions();
}

QString TPlacementTest::SelectedKind() {
  return Form()->GetKind();
}

int TPlacementTest::SelectedId() {
  return Form()->GetID();
}

QString TPlacementTest::SelectedText() {
  return Form()->tvPlace->currentIndex().data().toString();
}

int TPlacementTest::Kind(const QString& Name, const char* Type) {
  return Insert(
      QStringLiteral(
          "INSERT INTO \"Kind\" (\"KindType\", \"KindName\") VALUES (?, ?) RETURNING \"IdKind\""),
      {QString::fromLatin1(Type), Name});
}

int TPlacementTest::Department(const QString& Name, const QVariant& Higher) {
  return Insert(
      QStringLiteral("INSERT INTO \"Department\" (\"DprtName\", \"DprtIdHigher\") VALUES (?, ?) "
                     "RETURNING \"IdDepartment\""),
      {Name, Higher});
}

int TPlacementTest::Workplace(int Department, const QString& Name) {
  return Insert(
      QStringLiteral("INSERT INTO \"Workplace\" (\"WrkpIdDepartment\", \"WrkpName\") VALUES (?, ?) "
                     "RETURNING \"IdWorkplace\""),
      {Department, Name});
}

int TPlacementTest::Device(int Workplace, int Kind, const QString& Name) {
  return Insert(
      QStringLiteral(
          "INSERT INTO \"DeviceUnit\" (\"DevcIdWorkplace\", \"DevcIdKind\", \"DevcName\") "
          "VALUES (?, ?, ?) RETURNING \"IdDevice\""),
      {Workplace, Kind, Name});
}

int TPlacementTest::Component(int Device, int Kind, const QString& Model) {
  const int M = Insert(
      QStringLiteral(
          "INSERT INTO \"Model\" (\"ModlKind\", \"ModlName\") VALUES (?, ?) RETURNING \"IdModel\""),
      {Kind, Model});
  return Insert(
      QStringLiteral(
          "INSERT INTO \"CompleteSet\" (\"CmplIdDevice\", \"ModelKind\", \"CmplIdModel\") "
          "VALUES (?, ?, ?) RETURNING \"IdComponent\""),
      {Device, Kind, M});
}
