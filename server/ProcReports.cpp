// The printable reports' data: one procedure per part of a page, each one
// SELECT by its key.
#include "ProcHelpers.h"

void RegisterReportProcedures() {
  // ReportDevice: a device's card with its place; no row for an unknown key.
  DefineQuery("ReportDevice", {In("@DV", ftInteger)},
              {{"ID", ftInteger, 0, R"(v."IdDevice")"},
               {"Kind", ftString, 50, R"(k."KindName")"},
               {"Name", ftString, 50, R"(v."DevcName")"},
               {"Number", ftString, 25, R"(v."DevcNumber")"},
               {"Depreciation", ftString, 25, R"(v."Depreciation")"},
               {"Domain", ftString, 50, R"(v."Domain")"},
               {"Used", ftSmallint, 0, R"(v."Used")"},
               {"PreventionNeed", ftBoolean, 0, R"(v."PreventionNeed")"},
               {"Prevention", ftDateTime, 0, R"(v."Prevention")"},
               {"Description", ftMemo, 0, R"(v."DevcDescription")"},
               {"Department", ftString, 100, R"(d."DprtName")"},
               {"Workplace", ftString, 100, R"(w."WrkpName")"},
               {"Phone", ftString, 15, R"(w."Phone")"}},
              R"(FROM "DeviceUnit" v JOIN "Kind" k ON k."IdKind" = v."DevcIdKind"
                 JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
                 JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
                 WHERE v."IdDevice" = ?)");
  // ReportWorkplace: a workplace with its department, telephone and user; no
  // row for an unknown key.
  DefineQuery("ReportWorkplace", {In("@WP", ftInteger)},
              {{"ID", ftInteger, 0, R"(w."IdWorkplace")"},
               {"Name", ftString, 100, R"(w."WrkpName")"},
               {"Department", ftString, 100, R"(d."DprtName")"},
               {"Phone", ftString, 15, R"(w."Phone")"},
               {"User", ftString, 100, R"(u."Name")"},
               {"Login", ftString, 25, R"(u."Login")"}},
              R"(FROM "Workplace" w JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
                 LEFT JOIN "User" u ON u."ID" = w."User"
                 WHERE w."IdWorkplace" = ?)");
  // ReportWorkplaceDevices: the workplace's devices in display order.
  DefineQuery("ReportWorkplaceDevices", {In("@WP", ftInteger)},
              {{"ID", ftInteger, 0, R"(v."IdDevice")"},
               {"Kind", ftString, 50, R"(k."KindName")"},
               {"Name", ftString, 50, R"(v."DevcName")"},
               {"Number", ftString, 25, R"(v."DevcNumber")"},
               {"Domain", ftString, 50, R"(v."Domain")"}},
              R"(FROM "DeviceUnit" v JOIN "Kind" k ON k."IdKind" = v."DevcIdKind"
                 WHERE v."DevcIdWorkplace" = ?
                 ORDER BY v."DevcSortKey", v."IdDevice")");
  // ReportDeviceItems: the device's entries (components, consumables,
  // software) by class and kind, with their documents and warranty.
  DefineQuery("ReportDeviceItems", {In("@DV", ftInteger)},
              {{"Class", ftFixedChar, 1, R"(k."KindType")"},
               {"Kind", ftString, 50, R"(k."KindName")"},
               {"Model", ftString, 100, R"(m."ModlName")"},
               {"NumberManufact", ftString, 50, R"(c."NumberManufact")"},
               {"Number", ftString, 50, R"(c."CmplNumber")"},
               {"Warranty", ftSmallint, 0, R"(c."Warranty")"},
               {"DateSeller", ftDateTime, 0, R"(c."DateSeller")"},
               {"DocNumber", ftString, 20, R"(t."DocNumber")"},
               {"DocDate", ftDateTime, 0, R"(t."DocDate")"}},
              R"(FROM "CompleteSet" c JOIN "Model" m ON m."IdModel" = c."CmplIdModel"
                 JOIN "Kind" k ON k."IdKind" = m."ModlKind"
                 LEFT JOIN "Document" t ON t."IdDocument" = c."DocumentId"
                 WHERE c."CmplIdDevice" = ?
                 ORDER BY k."KindType", k."KindName", m."ModlName", c."IdComponent")");
}
