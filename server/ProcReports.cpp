// The printable reports' data: one procedure per part of a page, each one
// SELECT by its key.
#include "ProcHelpers.h"

namespace {

// Where a move of alias M put its entry: its device's present path, or the
// text kept when the device is gone. The joins of the device, workplace,
// department and kind are M followed by v, w, d and k.
QByteArray PlaceOf(const char* M) {
  return QByteArray(R"(COALESCE(substr(@d."DprtName" || ' › ' || @w."WrkpName" || ' › ' ||
           COALESCE(@k."KindName" || ' ', '') || COALESCE(@v."DevcName", ''), 1, 500), @."Place"))")
      .replace("@", M);
}

// A user card with the first workplace that names it (by the workplaces'
// order) and its department.
const QByteArray UserWithPlace = R"(FROM "User" u
    LEFT JOIN "Workplace" w ON w."IdWorkplace" = (SELECT f."IdWorkplace"
      FROM "Workplace" f WHERE f."User" = u."ID"
      ORDER BY COALESCE(f."WrkpOrder", 0), f."IdWorkplace" LIMIT 1)
    LEFT JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment")";

} // namespace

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
  // ReportDocument: a document's heading with its supplier and total; no row
  // for an unknown key. Its positions come from GridDocumentPosition.
  DefineQuery("ReportDocument", {In("@DOC", ftInteger)},
              {{"ID", ftInteger, 0, R"(d."IdDocument")"},
               {"Kind", ftString, 20, R"(COALESCE(k."Name", d."DocKind"))"},
               {"Number", ftString, 20, R"(d."DocNumber")"},
               {"Date", ftDateTime, 0, R"(d."DocDate")"},
               {"Supplier", ftString, 100, R"(f."ClntNameFull")"},
               {"Note", ftString, 500, R"(d."Note")"},
               {"Sum", ftBCD, 0, DocumentSum}},
              R"(FROM "Document" d LEFT JOIN "DocKind" k ON k."ID" = d."DocKind"
                 LEFT JOIN "Client" f ON f."IdClient" = d."DocClient"
                 WHERE d."IdDocument" = ?)");
  // ReportLastMove: the 500 latest moves of components, newest first: the
  // entry, where it went and where it stood before (empty for an arrival).
  // A place is its device's present path, or the text kept when the device
  // is gone.
  DefineQuery("ReportLastMove", {},
              {{"Moving", ftDateTime, 0, R"(m."Moving")"},
               {"Kind", ftString, 50, R"(k."KindName")"},
               {"Model", ftString, 60, R"(o."ModlName")"},
               {"Number", ftString, 103,
                R"(substr(COALESCE(c."NumberManufact", '') || CASE WHEN c."CmplNumber" IS NULL
                   THEN '' WHEN c."NumberManufact" IS NULL THEN c."CmplNumber"
                   ELSE ' / ' || c."CmplNumber" END, 1, 103))"},
               {"PlaceFrom", ftString, 500,
                ("(SELECT " + PlaceOf("p") + R"(
                   FROM "ComponentMove" p
                   LEFT JOIN "DeviceUnit" pv ON pv."IdDevice" = p."IdDevice"
                   LEFT JOIN "Workplace" pw ON pw."IdWorkplace" = pv."DevcIdWorkplace"
                   LEFT JOIN "Department" pd ON pd."IdDepartment" = pw."WrkpIdDepartment"
                   LEFT JOIN "Kind" pk ON pk."IdKind" = pv."DevcIdKind"
                   WHERE p."IdComponent" = m."IdComponent"
                     AND (p."Moving" < m."Moving" OR (p."Moving" = m."Moving" AND p."ID" < m."ID"))
                   ORDER BY p."Moving" DESC, p."ID" DESC LIMIT 1))").constData()},
               {"PlaceTo", ftString, 500,
                PlaceOf("m").constData()}},
              R"(FROM "ComponentMove" m
                 JOIN "CompleteSet" c ON c."IdComponent" = m."IdComponent"
                 JOIN "Model" o ON o."IdModel" = c."CmplIdModel"
                 JOIN "Kind" k ON k."IdKind" = o."ModlKind"
                 LEFT JOIN "DeviceUnit" mv ON mv."IdDevice" = m."IdDevice"
                 LEFT JOIN "Workplace" mw ON mw."IdWorkplace" = mv."DevcIdWorkplace"
                 LEFT JOIN "Department" md ON md."IdDepartment" = mw."WrkpIdDepartment"
                 LEFT JOIN "Kind" mk ON mk."IdKind" = mv."DevcIdKind"
                 ORDER BY m."Moving" DESC, m."ID" DESC LIMIT 500)");
  // ReportPrevention: the devices marked for maintenance, by department and
  // workplace in the tree's order.
  DefineQuery("ReportPrevention", {},
              {{"ID", ftInteger, 0, R"(v."IdDevice")"},
               {"Department", ftString, 100, R"(d."DprtName")"},
               {"Workplace", ftString, 50, R"(w."WrkpName")"},
               {"Kind", ftString, 30, R"(k."KindName")"},
               {"Name", ftString, 50, R"(v."DevcName")"},
               {"Number", ftString, 25, R"(v."DevcNumber")"},
               {"Prevention", ftDateTime, 0, R"(v."Prevention")"},
               {"Express", ftBoolean, 0, R"(v."PreventionExpress")"}},
              R"(FROM "DeviceUnit" v JOIN "Kind" k ON k."IdKind" = v."DevcIdKind"
                 JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
                 JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
                 WHERE v."PreventionNeed"
                 ORDER BY COALESCE(d."DprtOrder", 0), d."IdDepartment", COALESCE(w."WrkpOrder", 0),
                   w."IdWorkplace", v."DevcSortKey", v."IdDevice")");
  // ReportComputerList: the devices with a network name and their last
  // availability (empty when never checked), by name.
  DefineQuery("ReportComputerList", {},
              {{"ID", ftInteger, 0, R"(v."IdDevice")"},
               {"Domain", ftString, 50, R"(v."Domain")"},
               {"Department", ftString, 100, R"(d."DprtName")"},
               {"Workplace", ftString, 50, R"(w."WrkpName")"},
               {"Phone", ftString, 15, R"(w."Phone")"},
               {"User", ftString, 100, R"(u."Name")"},
               {"OnLine", ftBoolean, 0, R"(v."OnLine")"}},
              R"(FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
                 JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
                 LEFT JOIN "User" u ON u."ID" = w."User"
                 WHERE v."Domain" IS NOT NULL ORDER BY v."Domain", v."IdDevice")");
  // ReportUser: a user's card with its passwords (sealed as stored) and the
  // first workplace that names it; no row for an unknown key.
  DefineQuery("ReportUser", {In("@ID", ftInteger)},
              {{"ID", ftInteger, 0, R"(u."ID")"},
               {"Login", ftString, 25, R"(u."Login")"},
               {"Domain", ftString, 20, R"(u."Domain")"},
               {"Name", ftString, 100, R"(u."Name")"},
               {"AddName", ftString, 150, R"(u."AddName")"},
               {"Pass", ftString, 200, R"(u."Pass")"},
               {"EMail", ftString, 50, R"(u."EMail")"},
               {"MailPass", ftString, 200, R"(u."MailPass")"},
               {"EMailGroup", ftString, 50, R"(u."EMailGroup")"},
               {"SkypeLogin", ftString, 50, R"(u."SkypeLogin")"},
               {"SkypePass", ftString, 200, R"(u."SkypePass")"},
               {"Ignored", ftBoolean, 0, R"(u."Ignored")"},
               {"Department", ftString, 100, R"(d."DprtName")"},
               {"Workplace", ftString, 50, R"(w."WrkpName")"},
               {"Phone", ftString, 15, R"(w."Phone")"}},
              (UserWithPlace + R"( WHERE u."ID" = ?)").constData());
  // ReportUserList: the cards not removed, by name, with their first
  // workplace.
  DefineQuery("ReportUserList", {},
              {{"ID", ftInteger, 0, R"(u."ID")"},
               {"Name", ftString, 100, R"(u."Name")"},
               {"Login", ftString, 25, R"(u."Login")"},
               {"Domain", ftString, 20, R"(u."Domain")"},
               {"Department", ftString, 100, R"(d."DprtName")"},
               {"Workplace", ftString, 50, R"(w."WrkpName")"},
               {"Phone", ftString, 15, R"(w."Phone")"},
               {"EMail", ftString, 50, R"(u."EMail")"}},
              (UserWithPlace + R"( WHERE NOT u."Ignored"
                 ORDER BY u."Name" IS NULL, u."Name", u."Login", u."ID")").constData());
  // ReportMailBox: the mailboxes of the cards not removed with their
  // passwords (sealed as stored), by address.
  DefineQuery("ReportMailBox", {},
              {{"ID", ftInteger, 0, R"(u."ID")"},
               {"EMail", ftString, 50, R"(u."EMail")"},
               {"MailPass", ftString, 200, R"(u."MailPass")"},
               {"EMailGroup", ftString, 50, R"(u."EMailGroup")"},
               {"Name", ftString, 100, R"(u."Name")"}},
              R"(FROM "User" u WHERE NOT u."Ignored" AND u."EMail" IS NOT NULL
                 ORDER BY u."EMail", u."ID")");
  // ReportLabels: the devices of a workplace (@WP), or of a department and
  // the departments below it (@DP), in the tree's order; the other key is 0.
  DefineQuery(
      "ReportLabels", {In("@WP", ftInteger), In("@DP", ftInteger)},
      {{"ID", ftInteger, 0, R"(v."IdDevice")"},
       {"Kind", ftString, 30, R"(k."KindName")"},
       {"Name", ftString, 50, R"(v."DevcName")"},
       {"Number", ftString, 25, R"(v."DevcNumber")"},
       {"Department", ftString, 100, R"(d."DprtName")"},
       {"Workplace", ftString, 50, R"(w."WrkpName")"}},
      R"(FROM "DeviceUnit" v JOIN "Kind" k ON k."IdKind" = v."DevcIdKind"
         JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
         JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
         WHERE w."IdWorkplace" = ? OR d."IdDepartment" IN (
           WITH RECURSIVE "Below"("Id") AS (
             SELECT "IdDepartment" FROM "Department" WHERE "IdDepartment" = ?
             UNION SELECT b."IdDepartment" FROM "Department" b
               JOIN "Below" ON b."DprtIdHigher" = "Below"."Id")
           SELECT "Id" FROM "Below")
         ORDER BY COALESCE(d."DprtOrder", 0), d."IdDepartment", COALESCE(w."WrkpOrder", 0),
           w."IdWorkplace", v."DevcSortKey", v."IdDevice")");
}
