#pragma once

#include "InstallSettings.h"

class TConnection;

/// What every form of the program shares through its main data module: the
/// installation's settings, and the one database connection, which it makes
/// the default of every data set and command (TConnection::Default(), the
/// one way to it). The program sets it up at start; tests set up their own.
class TKovraModule {
public:
  virtual ~TKovraModule();

  /// The module in use; nullptr before the program (or a test) made one.
  static TKovraModule* Instance();

  const TInstallSettings& Settings() const { return FSettings; }

protected:
  /// Makes this module the one in use.
  TKovraModule(TConnection* Connection, const TInstallSettings& Settings);

  TConnection* FConnection;
  TInstallSettings FSettings;
};
