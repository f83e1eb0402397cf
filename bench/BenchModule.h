#pragma once

#include "KovraModule.h"

/// The program's module over a benchmark's register, for the forms that
/// ask it for the connection.
class TBenchModule : public TKovraModule {
public:
  explicit TBenchModule(TConnection* C) : TKovraModule(C, {}) {}
};
