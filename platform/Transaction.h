#pragma once

class TConnection;

/// A transaction that rolls back unless committed: the guard of every
/// procedure that writes. Nested guards become savepoints.
class TTransaction {
public:
  explicit TTransaction(TConnection& Connection);
  ~TTransaction();
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;

  void Commit();

private:
  TConnection& FConnection;
  bool FDone = false;
};
