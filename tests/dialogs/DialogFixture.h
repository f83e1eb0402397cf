#pragma once

#include "Connection.h"
#include "DataSet.h"
#include "KovraDialog.h"
#include "NextModal.h"
#include "RegisterTest.h"
#include "TestModule.h"

#include <QSqlQuery>

/// A fresh register on an engine, made the program's connection, with the
/// message boxes answered and recorded, and the dialogs made anew.
class TDialogTest : public TRegisterTest {
protected:
  void SetUp() override;
  void TearDown() override;


  std::unique_ptr<TTestModule> Module;
  QList<TMessage> Messages;
  bool Answer = true;

private:
  TMessageHandler FOld;
};
