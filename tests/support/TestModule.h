#pragma once

#include "KovraModule.h"

/// The main data module of a test: a connection made by the test and the
/// installation's settings it chooses.
class TTestModule : public TKovraModule {
public:
  explicit TTestModule(TConnection* Connection, const TInstallSettings& Settings = {})
      : TKovraModule(Connection, Settings) {}
};
