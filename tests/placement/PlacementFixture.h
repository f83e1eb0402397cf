#pragma once

#include "Connection.h"
#include "DataSet.h"
#include "KovraDialog.h"
#include "NextModal.h"
#include "RegisterTest.h"
#include "TestModule.h"
#include "fmLayout.h"

#include <QSqlQuery>
#include <memory>

#include "dmChainData.h"
#include "dmLookUpData.h"

/// The placement tab over a fresh register on an engine, with the modules
/// of the program, the boxes answered and recorded and the opened report
/// addresses recorded.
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
  bool Answer = true;

private:
  TMessageHandler FOldHandler;
};
