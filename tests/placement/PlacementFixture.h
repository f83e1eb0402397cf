#pragma once

#include "Connection.h"
#include "DataSet.h"
#include "KovraDialog.h"
#include "NextModal.h"
#include "TestDatabase.h"
#include "TestModule.h"
#include "fmLayout.h"

#include <QSqlQuery>
#include <memory>

#include "dmChainData.h"
#include "dmLookUpData.h"

/// The placement tab over a fresh register on an engine, with the modules
/// of the program, the boxes answered and recorded and the opened report
/// addresses recorded.
class TPlacementTest : public TEngineTest {
protected:
  void SetUp() override;
  void TearDown() override;

  /// Makes the tab and brings its actions up to date (which loads the tree).
  TLayoutMainFM* Form();
  QVariant Value(const QString& Sql, const QVariantList& Binds = {});
  int Insert(const QString& Sql, const QVariantList& Binds = {});
  /// Selects a node as the user would.
  void Select(const QString& Kind, int Id);
  QString SelectedKind();
  int SelectedId();
  /// The text of the selected node.
  QString SelectedText();

  int Kind(const QString& Name, const char* Type);
  int Department(const QString& Name, const QVariant& Higher = QVariant());
  int Workplace(int Department, const QString& Name);
  int Device(int Workplace, int Kind, const QString& Name);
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
