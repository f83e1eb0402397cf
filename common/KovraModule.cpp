/*
 * Keeps track of the module made last.
 */
#include "KovraModule.h"

#include "Connection.h"

namespace {
TKovraModule* GInstance = nullptr;
}

TKovraModule::TKovraModule(TConnection* Connection, const TInstallSettings& Settings)
    : FConnection(Connection), FSettings(Settings) {
  GInstance = this;
  TConnection::SetDefault(Connection);
}

TKovraModule::~TKovraModule() {
  // A module already replaced by a newer one must leave the newer one in place.
  if (GInstance == this) GInstance = nullptr;
}

TKovraModule* TKovraModule::Instance() {
  return GInstance;
}
