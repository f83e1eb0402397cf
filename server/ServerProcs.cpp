/*
 * Fills the procedure catalogue by calling the registration function of one subject after another,
 * and names the secret fields before any of them.
 */
#include "ServerProcs.h"

#include "ProcHelpers.h"
#include "Secrets.h"
#include "VersionProcs.h"

void RegisterServerProcedures() {
  // The initialiser of a static local runs once, even when several threads arrive together, so
  // later calls do nothing. If a registration throws, the next call starts again from the top.
  static const bool Done = [] {
    // The cards' passwords, whatever reads them.
    Secrets::SetSecretFields(
        {QStringLiteral("Pass"), QStringLiteral("MailPass"), QStringLiteral("SkypePass")});
    RegisterTreeProcedures();
    RegisterFavoriteProcedures();
    RegisterFindProcedures();
    RegisterLookupProcedures();
    RegisterChainProcedures();
    RegisterVersionProcedures();
    RegisterCatalogueProcedures();
    RegisterComponentProcedures();
    RegisterBrowseProcedures();
    RegisterSearchProcedures();
    RegisterNetworkProcedures();
    RegisterReportProcedures();
    RegisterHistoryProcedures();
    RegisterTrashProcedures();
    RegisterImportProcedures();
    RegisterExportProcedures();
    RegisterHardwareProcedures();
    RegisterSummaryProcedures();
    RegisterCardProcedures();
    return true;
  }();
  (void)Done;
}
