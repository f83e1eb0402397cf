/*
 * Prepares each dialog test with a module over the register's connection and a recording message
 * handler, then undoes this in reverse order.
 */
#include "DialogFixture.h"

#include "DialogRegistry.h"

void TDialogTest::SetUp() {
  TRegisterTest::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  Module = std::make_unique<TTestModule>(Db);
  FOld = SetMessageHandler([this](const TMessage& M) {
    Messages.append(M);
    return Answer;
  });
}

void TDialogTest::TearDown() {
  // The dialogs go first, while the module and the connection they work through still exist.
  DialogRegistry::DestroyAll();
  SetMessageHandler(FOld);
  Module.reset();
  TRegisterTest::TearDown();
}
