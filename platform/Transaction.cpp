#include "Transaction.h"

#include "Connection.h"

TTransaction::TTransaction(TConnection& Connection) : FConnection(Connection) {
  FConnection.BeginTrans();
}

TTransaction::~TTransaction() {
  if (FDone) return;
  try {
    FConnection.RollbackTrans();
  } catch (...) {
    // The error that brought us here is the one that matters.
  }
}

void TTransaction::Commit() {
  FConnection.CommitTrans();
  FDone = true;
}
