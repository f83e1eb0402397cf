#pragma once

/// Registers the procedures over the stored program versions
/// (CheckVersionMax, CheckVersionFile, CheckVersionProg, CheckVersionChange):
/// all that the updater asks of the database. Safe to call more than once.
void RegisterVersionProcedures();
