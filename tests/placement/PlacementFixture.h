#pragma once

#include "Connection.h"
#include "DataSet.h"
#include "KovraDialog.h"
#include "Navigator.h"
#include "NextModal.h"
#include "RegisterTest.h"
#include "TestModule.h"
#include "fmLayout.h"
#include "frComponentList.h"

#include <QSqlQuery>
#include <memory>

#include "dmChainData.h"
#include "dmLookUpData.h"

/// Answers the tabs' jumps in place of the main window: records each one
/// asked ("place V 12", "document 3 -1", "model entry 7" ...) and takes the
/// jumps to a place to the test's placement tab.
class TTestNavigator final : public TNavigator {
public:
  explicit TTestNavigator(std::function<void(const QString&, int)> Place) : FPlace(std::move(Place)) {}
  void ShowPlace(const QString& Kind, int ID) override;
  void ShowDocument(int ID, int Position) override;
  void ShowComponentDocument(int Component) override;
  void ShowModelEntry(int Component) override;
  void ShowNetDevice(int Device) override;
  void ShowNetWorkplace(int Workplace) override;
  void ShowUserWorkplace(int Workplace) override;
  QStringList Jumps;

private:
  std::function<void(const QString&, int)> FPlace;
};

/// The placement tab over a fresh register on an engine, with the modules
/// of the program, the boxes answered and recorded, the opened report
/// addresses recorded and the tabs' jumps answered by a test navigator.
class TPlacementTest : public TRegisterTest {
protected:
  void SetUp() override;
  void TearDown() override;

  /// Makes the tab and brings its actions up to date (which loads the tree).
  TLayoutMainFM* Form();
  /// Selects a node as the user would.
  void Select(const QString& Kind, int Id);
  QString SelectedKind();
  int SelectedId();
  /// The text of the selected node.
  QString SelectedText();

  using TRegisterTest::Component;
  /// A component of a new model of the kind, named `Model`.
  int Component(int Device, int Kind, const QString& Model);

  std::unique_ptr<TTestModule> Module;
  std::unique_ptr<TdmChain> Chain;
  std::unique_ptr<TdmLookUp> LookUp;
  std::unique_ptr<TLayoutMainFM> Layout;
  QList<TMessage> Messages;
  QStringList Opened;
  std::unique_ptr<TTestNavigator> Navigator;
  bool Answer = true;

private:
  TMessageHandler FOldHandler;
};
