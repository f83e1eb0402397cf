#pragma once

#include "InstallSettings.h"

class TConnection;

// The installation's register, reached the same way by every program of it:
// the register itself, the updater, the uploader, the report server and the
// database tool.

/// Fills in what the settings leave out: with no data source, an engine that
/// works on a file of the program's own takes the user's embedded register.
/// Returns why the settings name no register (a server's engine with no
/// server named); empty when they name one.
QString CompleteRegisterSettings(TInstallSettings& Settings);

/// Reads the installation's settings from the file beside the program and
/// completes them as above; why they cannot be used (the program then
/// refuses to start), empty when they can.
QString LoadRegisterSettings(TInstallSettings& Settings);

/// Sets the connection up for the register the settings name (engine, data
/// source, database, and the time the programs wait for a server), without
/// opening it.
void SetUpRegister(TConnection& Connection, const TInstallSettings& Settings);

/// Whether a register the server does not have yet is created first.
enum TRegisterOpening { roExisting, roCreate };

/// Sets the connection up and opens it; throws as TConnection::Open does.
void OpenRegister(TConnection& Connection, const TInstallSettings& Settings,
                  TRegisterOpening Opening = roExisting);
