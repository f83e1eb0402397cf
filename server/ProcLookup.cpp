// The pick lists behind the lookup boxes of the editors.
#include "ProcHelpers.h"

namespace {

// LookUpDocument: the incoming documents, newest first, named by kind,
// number, date and supplier; the date is spelled by the engine (%1).
const QList<TQueryColumn>& DocumentColumns() {
  static const QList<TQueryColumn> Columns = {
      {"ID", ftInteger, 0, R"(d."IdDocument")"},
      {"Name", ftString, 232,
       R"(substr(COALESCE(k."Name", d."DocKind") || COALESCE(' № ' || d."DocNumber", '') ||
          COALESCE(' от ' || %1, '') || COALESCE(', ' || c."DisplayName", ''), 1, 232))"},
      {"Date", ftDateTime, 0, R"(d."DocDate")"}};
  return Columns;
}

void LookUpDocument(TProcContext& X) {
  const QString Date = X.Connection().BackEnd().DayText(QStringLiteral(R"(d."DocDate")"));
  X.SetResult(X.Exec(SelectOf(DocumentColumns()).arg(Date) + QStringLiteral(R"(
      FROM "Document" d LEFT JOIN "DocKind" k ON k."ID" = d."DocKind"
      LEFT JOIN "Client" c ON c."IdClient" = d."DocClient"
      ORDER BY d."DocDate" DESC, d."IdDocument" DESC)")));
}

} // namespace

void RegisterLookupProcedures() {
  // LookKind: the kinds of a class in their order; the name carries the short
  // name when it says something the name does not.
  DefineQuery("LookKind", {In("@TP", ftFixedChar, 1)},
              {{"ID", ftSmallint, 0, R"("IdKind")"},
               {"Name", ftString, 52,
                R"("KindName" || CASE WHEN "ShortName" IS NULL OR "ShortName" = "KindName"
                   THEN '' ELSE ', ' || "ShortName" END)"},
               {"KindType", ftFixedChar, 1}},
              R"(FROM "Kind" WHERE "KindType" = ? ORDER BY COALESCE("KindOrder", 0), "IdKind")");
  // LookUpModel: the models of a kind in their user-defined order.
  DefineQuery("LookUpModel", {In("@KD", ftInteger)},
              {{"ID", ftInteger, 0, R"("IdModel")"},
               {"Name", ftString, 60, R"(COALESCE("ModlName", "ModlNumber"))"},
               {"Parameters", ftString, 203, R"("DisplayParameters")"}},
              R"(FROM "Model" WHERE "ModlKind" = ? ORDER BY COALESCE("ModlWeight", 0), "IdModel")");
  // LookUpClient: the firms by their display name.
  DefineQuery("LookUpClient", {},
              {{"ID", ftInteger, 0, R"("IdClient")"}, {"Name", ftString, 122, R"("DisplayName")"}},
              R"(FROM "Client" ORDER BY "DisplayName", "IdClient")");
  // LookUpSupplier: the firms a document may name as its supplier: those
  // that supplied before and those not known as a producer alone, with the
  // firm @ID (the document's own) in any case.
  DefineQuery("LookUpSupplier", {In("@ID", ftInteger)},
              {{"ID", ftInteger, 0, R"("IdClient")"}, {"Name", ftString, 122, R"("DisplayName")"}},
              R"(FROM "Client" WHERE "CountDoc" > 0 OR "CountModel" = 0 OR "IdClient" = ?
                 ORDER BY "DisplayName", "IdClient")");
  // LookUpTrademark: the trademarks by name.
  DefineQuery("LookUpTrademark", {}, {{"ID", ftSmallint}, {"Name", ftString, 122}},
              R"(FROM "Trademark" ORDER BY "Name", "ID")");
  Define("LookUpDocument", {}, ColumnsOf(DocumentColumns()), false, &LookUpDocument);
  // LookupDeviceAtDepartment: the devices of one department, named with their
  // workplace. With @R = 0 the department is that of the device at which
  // component @CS stands; with @R = 1 that of device @CS. The device itself is
  // always in the list; a component without a device gives an empty list.
  DefineQuery(
      "LookupDeviceAtDepartment", {In("@CS", ftInteger), In("@R", ftInteger)},
      {{"ID", ftInteger, 0, R"(v."IdDevice")"},
       {"Name", ftString, 150,
        R"(substr(COALESCE(k."KindName" || ' ', '') || COALESCE(v."DevcName", '') || ' — ' ||
           w."WrkpName", 1, 150))"}},
      R"(FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
         LEFT JOIN "Kind" k ON k."IdKind" = v."DevcIdKind"
         WHERE w."WrkpIdDepartment" = (
           SELECT w2."WrkpIdDepartment" FROM "DeviceUnit" v2
           JOIN "Workplace" w2 ON w2."IdWorkplace" = v2."DevcIdWorkplace"
           WHERE v2."IdDevice" = CASE WHEN ? = 0
             THEN (SELECT "CmplIdDevice" FROM "CompleteSet" WHERE "IdComponent" = ?) ELSE ? END)
         ORDER BY COALESCE(w."WrkpOrder", 0), w."IdWorkplace", v."DevcName", v."IdDevice")",
      [](TProcContext& X) {
        const int Key = X.ParamInt(QStringLiteral("@CS"));
        return QVariantList{X.ParamInt(QStringLiteral("@R")), Key, Key};
      });
}
