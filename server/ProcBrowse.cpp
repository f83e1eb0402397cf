// The browsing tabs: models with their entries, the positions of a document,
// and the consumables with their replacements.
#include "BrowseSql.h"
#include "Forecast.h"
#include "ProcHelpers.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <map>

namespace {

const QList<TColumnDef>& ModelSetColumns() {
  static const QList<TColumnDef> C = {
      Col("IdComponent", ftInteger), Col("Numb", ftString, 103),    Col("DevName", ftString, 73),
      Col("WrkpName", ftString, 50), Col("DprtName", ftString, 50), Col("ClientName", ftString, 50),
      Col("Doc", ftString, 54),      Col("Warranty", ftDate),       Col("Device", ftInteger),
      Col("IdDocument", ftInteger)};
  return C;
}

const QList<TColumnDef>& PositionColumns() {
  static const QList<TColumnDef> C = {
      Col("ID", ftInteger),        Col("Position", ftSmallint),     Col("Kind", ftString, 20),
      Col("Model", ftString, 102), Col("Number", ftString, 103),    Col("Price", ftCurrency),
      Col("IDDevice", ftInteger),  Col("Department", ftString, 50), Col("Place", ftString, 50),
      Col("Device", ftString, 73), Col("Last", ftDateTime),         Col("Warranty", ftDate),
      Col("Manufact", ftDate)};
  return C;
}

const QList<TColumnDef>& ChangeDeviceColumns() {
  static const QList<TColumnDef> C = {Col("ID", ftInteger),        Col("Place", ftString, 204),
                                      Col("Number", ftString, 50), Col("DateLast", ftDate),
                                      Col("DateNext", ftDate),     Col("Element", ftInteger)};
  return C;
}

// The text of an entry's numbers: the serial number and the IT number.
const char* const EntryNumber =
    R"(substr(COALESCE(c."NumberManufact", '') || CASE WHEN c."CmplNumber" IS NULL THEN ''
       WHEN c."NumberManufact" IS NULL THEN c."CmplNumber" ELSE ' / ' || c."CmplNumber" END,
       1, 103))";

} // namespace

QString BrowseSql::ModelSet() {
  return QStringLiteral(R"(
      SELECT c."IdComponent", %1,
        substr(COALESCE(k."ShortName", k."KindName", '') || ' ' || COALESCE(v."DevcName", ''), 1, 73),
        substr(w."WrkpName", 1, 50), substr(d."DprtName", 1, 50), substr(f."DisplayName", 1, 50),
        substr(COALESCE(t."Name", o."DocKind") || COALESCE(' № ' || o."DocNumber", ''), 1, 54),
        c."Warranty", c."DateSeller", o."DocDate", c."CmplDateSet", c."CmplIdDevice", o."IdDocument"
      FROM "CompleteSet" c
      LEFT JOIN "DeviceUnit" v ON v."IdDevice" = c."CmplIdDevice"
      LEFT JOIN "Kind" k ON k."IdKind" = v."DevcIdKind"
      LEFT JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
      LEFT JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
      LEFT JOIN "Document" o ON o."IdDocument" = c."DocumentId"
      LEFT JOIN "DocKind" t ON t."ID" = o."DocKind"
      LEFT JOIN "Client" f ON f."IdClient" = o."DocClient"
      WHERE c."CmplIdModel" = ?
      ORDER BY COALESCE(d."DprtOrder", 0), d."IdDepartment", COALESCE(w."WrkpOrder", 0),
        w."IdWorkplace", v."DevcName", c."IdComponent")")
      .arg(QString::fromUtf8(EntryNumber));
}

namespace {

// GridModelSet: the entries of a model with their place, supplier, document
// and the day their warranty ends, in the order of their places; with @Count,
// a page of them from the @From-th (from 0), so that a grid reads a model of
// a million entries as the user scrolls.
void GridModelSet(TProcContext& X) {
  QString Sql = BrowseSql::ModelSet();
  QVariantList Binds{X.ParamInt(QStringLiteral("@IdModel"))};
  AddPage(X, Sql, Binds);
  QSqlQuery Q = X.Exec(Sql, Binds);
  TResultSet R;
  R.Columns = ModelSetColumns();
  while (Q.next())
    R.AddRowAs({Q.value(0), Q.value(1), Q.value(2), Q.value(3), Q.value(4), Q.value(5), Q.value(6),
                WarrantyEnd(Q.value(7), Q.value(8), Q.value(9), Q.value(10)), Q.value(11),
                Q.value(12)});
  X.SetResult(std::move(R));
}

// GridDocumentPosition: what a document brought, by position: kind, model,
// numbers, price, and where each item stands, when it last moved, when its
// warranty ends and when it was made.
void GridDocumentPosition(TProcContext& X) {
  QSqlQuery Q = X.Exec(QStringLiteral(R"(
      SELECT c."IdComponent", c."DocumentPosition",
        substr(COALESCE(k."ShortName", k."KindName"), 1, 20),
        substr(COALESCE(m."ModlName", '') || CASE WHEN m."ModlParametersValue" IS NULL THEN ''
          ELSE ', ' || m."ModlParametersValue" END, 1, 102),
        %1, c."Price", c."CmplIdDevice", d."DprtName", w."WrkpName",
        substr(COALESCE(dk."ShortName", dk."KindName", '') || ' ' || COALESCE(v."DevcName", ''), 1, 73),
        (SELECT MAX(h."Moving") FROM "ComponentMove" h WHERE h."IdComponent" = c."IdComponent"),
        c."Warranty", c."DateSeller", o."DocDate", c."CmplDateSet", c."DateManufact"
      FROM "CompleteSet" c JOIN "Model" m ON m."IdModel" = c."CmplIdModel"
      LEFT JOIN "Kind" k ON k."IdKind" = m."ModlKind"
      LEFT JOIN "Document" o ON o."IdDocument" = c."DocumentId"
      LEFT JOIN "DeviceUnit" v ON v."IdDevice" = c."CmplIdDevice"
      LEFT JOIN "Kind" dk ON dk."IdKind" = v."DevcIdKind"
      LEFT JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
      LEFT JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
      WHERE c."DocumentId" = ?
      ORDER BY c."DocumentPosition" IS NULL, c."DocumentPosition", c."IdComponent")")
                           .arg(QString::fromUtf8(EntryNumber)),
                       {X.ParamInt(QStringLiteral("@ID"))});
  TResultSet R;
  R.Columns = PositionColumns();
  while (Q.next())
    R.AddRowAs({Q.value(0), Q.value(1), Q.value(2), Q.value(3), Q.value(4), Q.value(5), Q.value(6),
                Q.value(7), Q.value(8), Q.value(9), Q.value(10),
                WarrantyEnd(Q.value(11), Q.value(12), Q.value(13), Q.value(14)),
                Q.value(15).isNull() ? QVariant() : QVariant(DayOf(Q.value(15)))});
  X.SetResult(std::move(R));
}

// GridChangeDevice: the places where a consumable model is in use, with the
// forecast of each place's next replacement.
void GridChangeDevice(TProcContext& X) {
  TResultSet R;
  R.Columns = ChangeDeviceColumns();
  for (const TForecastPlace& P : ForecastPlaces(X, X.ParamInt(QStringLiteral("@ID"))))
    R.AddRowAs({P.Device, P.Place, P.Number, P.Last,
                P.Next.isValid() ? QVariant(P.Next) : QVariant(), P.Element});
  X.SetResult(std::move(R));
}

} // namespace

void RegisterBrowseProcedures() {
  // GridModelKind: the kinds of a class in their order.
  DefineQuery("GridModelKind", {In("@KD", ftFixedChar, 1)},
              {{"ID", ftSmallint, 0, R"("IdKind")"},
               {"Name", ftString, 30, R"("KindName")"},
               {"KindType", ftFixedChar, 1}},
              R"(FROM "Kind" WHERE "KindType" = ? ORDER BY COALESCE("KindOrder", 0), "IdKind")");
  // GridModelList: the models of a kind in the user's order.
  DefineQuery("GridModelList", {In("@ID", ftInteger)},
              {{"IdModel", ftInteger},
               {"ModlWeight", ftInteger},
               {"ModlName", ftString, 60},
               {"ModlParametersValue", ftString, 40, R"(substr("ModlParametersValue", 1, 40))"},
               {"ModlNote", ftString, 50, R"(substr("ModlNote", 1, 50))"},
               {"ModlKind", ftSmallint}},
              R"(FROM "Model" WHERE "ModlKind" = ? ORDER BY COALESCE("ModlWeight", 0), "IdModel")");
  Define("GridModelSet",
         {In("@IdModel", ftInteger), In("@From", ftInteger), In("@Count", ftInteger)},
         ModelSetColumns(), false, &GridModelSet);
  Define("GridDocumentPosition", {In("@ID", ftInteger)}, PositionColumns(), false,
         &GridDocumentPosition);
  // GridChangeModel: the consumable models in use, by the order of their
  // kinds and models, named with their kind.
  DefineQuery("GridChangeModel", {},
              {{"ID", ftInteger, 0, R"(m."IdModel")"},
               {"Name", ftString, 162,
                R"(substr(k."KindName" || ': ' || COALESCE(m."ModlName", m."ModlNumber", '') ||
                   CASE WHEN m."ModlParametersValue" IS NULL THEN ''
                   ELSE ', ' || m."ModlParametersValue" END, 1, 162))"}},
              R"(FROM "Model" m JOIN "Kind" k ON k."IdKind" = m."ModlKind"
                 WHERE k."KindType" = 'M'
                   AND EXISTS (SELECT 1 FROM "CompleteSet" c WHERE c."CmplIdModel" = m."IdModel")
                 ORDER BY COALESCE(k."KindOrder", 0), k."IdKind", COALESCE(m."ModlWeight", 0),
                   m."IdModel")");
  Define("GridChangeDevice", {In("@ID", ftInteger)}, ChangeDeviceColumns(), false,
         &GridChangeDevice);
}
