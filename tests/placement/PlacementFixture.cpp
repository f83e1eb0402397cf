#include "PlacementFixture.h"

#include <QCoreApplication>

#include "DialogRegistry.h"
#include "KovraReports.h"
#include "dmChainData.h"
#include "dmLookUpData.h"

#include <QTreeView>

void TPlacementTest::SetUp() {
  TRegisterTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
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
  TRegisterTest::TearDown();
}

TLayoutMainFM* TPlacementTest::Form() {
  if (!Layout) {
    Layout = std::make_unique<TLayoutMainFM>();
    Layout->resize(1000, 700);
    Layout->show();
    QCoreApplication::processEvents(); // the rules follow when the program is idle
  }
  return Layout.get();
}

void TPlacementTest::Select(const QString& Kind, int Id) {
  TLayoutMainFM* F = Form();
  const int Node = F->FTree->Find(Kind, Id);
  ASSERT_GE(Node, 0) << Kind.toStdString() << Id;
  F->tvPlace->setCurrentIndex(F->FTree->IndexOf(Node));
  QCoreApplication::processEvents(); // the rules follow when the program is idle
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

int TPlacementTest::Component(int Device, int Kind, const QString& Model) {
  return TRegisterTest::Component(Device, TRegisterTest::Model(Kind, Model));
}
