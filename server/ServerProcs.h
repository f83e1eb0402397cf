#pragma once

/// Registers every named procedure of the database side with the data-access
/// layer's catalogue. Safe to call more than once.
void RegisterServerProcedures();
