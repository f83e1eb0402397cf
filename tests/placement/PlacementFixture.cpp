/*
 * Builds a placement tab for a test on top of the base register and takes it down again in a fixed
 * order. Messages, report addresses and jumps go to handlers that record them, so nothing waits
 * for a user; a message gets the test's Answer as its reply. The tab itself is made on the first
 * call of Form, and the selection helpers go through it, so rows a test adds before that call are
 * there when the tree loads. A place jump is recorded and also passed on to the tab.
 */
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
  Navigator = std::make_unique<TTestNavigator>(
      [this](const QString& Kind, int ID) { Form()->FindAny(Kind, ID); });
  SetNavigator(Navigator.get());
}

void TPlacementTest::TearDown() {
  // The navigator and the handlers were registered outside the fixture with a raw pointer or a
  // captured this, so they are withdrawn while their targets still exist. The tab goes before the
  // data modules.
  SetNavigator(nullptr);
  Navigator.reset();
  Layout.reset();
  DialogRegistry::DestroyAll();
  SetMessageHandler(FOldHandler);
  SetAddressOpener({});
  LookUp.reset();
  Chain.reset();
  Module.reset();
  TRegisterTest::TearDown();
}

void TTestNavigator::ShowPlace(const QString& Kind, int ID) {
  Jumps.append(QStringLiteral("place %1 %2").arg(Kind).arg(ID));
  FPlace(Kind, ID);
}

void TTestNavigator::ShowDocument(int ID, int Position) {
  Jumps.append(QStringLiteral("document %1 %2").arg(ID).arg(Position));
}

void TTestNavigator::ShowComponentDocument(int Component) {
  Jumps.append(QStringLiteral("component document %1").arg(Component));
}

void TTestNavigator::ShowModelEntry(int Component) {
  Jumps.append(QStringLiteral("model entry %1").arg(Component));
}

void TTestNavigator::ShowNetDevice(int Device) {
  Jumps.append(QStringLiteral("net device %1").arg(Device));
}

void TTestNavigator::ShowNetWorkplace(int Workplace) {
  Jumps.append(QStringLiteral("net workplace %1").arg(Workplace));
}

void TTestNavigator::ShowUserWorkplace(int Workplace) {
  Jumps.append(QStringLiteral("user workplace %1").arg(Workplace));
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
  // A fatal assertion leaves only Select, not the test that called it.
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
  // The parameter Model hides the base method of that name, so the call must be qualified.
  return TRegisterTest::Component(Device, TRegisterTest::Model(Kind, Model));
}
