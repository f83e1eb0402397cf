// The browsing tabs: models with their entries, the positions of a document,
// and the consumables with their replacements.
#include "BrowseSql.h"
#include "ProcHelpers.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <map>

namespace {

// The day a warranty ends: the months of the warranty after the sale, or,
// without a sale date, after the document's date, or else after the
// installation. No end without a warranty or without any of those dates.
QVariant WarrantyEnd(const QVariant& Months, const QVariant& Sold, const QVariant& Documented,
                     const QVariant& Installed) {
  if (Months.isNull() || Months.toInt() <= 0) return QVariant();
  for (const QVariant& From : {Sold, Documented, Installed})
    if (!From.isNull() && From.toDateTime().isValid())
      return From.toDateTime().date().addMonths(Months.toInt());
  return QVariant();
}

QDate DayOf(const QVariant& Value) {
  return Value.isNull() ? QDate() : Value.toDateTime().date();
}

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

// GridChangeDevice: the places where a consumable model is in use. A
// replacement is an entry of the model arriving at the device: one standing
// there (installed on its CmplDateSet), or one that stood there and was taken
// away since (its first move to the device in the history of places).
// DateLast is the installation of the latest entry standing there (its key
// is Element), and DateNext that day plus the typical interval between
// replacements of the model: the median of the intervals between arrivals
// at every device that had at least two. No forecast when none had two.
void GridChangeDevice(TProcContext& X) {
  const int Model = X.ParamInt(QStringLiteral("@ID"));
  QSqlQuery Q = X.Exec(QStringLiteral(R"(
      SELECT c."CmplIdDevice", c."IdComponent", c."CmplDateSet",
        substr(d."DprtName" || ' › ' || w."WrkpName" || ' › ' ||
          COALESCE(k."ShortName", k."KindName", '') || ' ' || COALESCE(v."DevcName", ''), 1, 204),
        v."DevcNumber"
      FROM "CompleteSet" c JOIN "DeviceUnit" v ON v."IdDevice" = c."CmplIdDevice"
      JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
      JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
      LEFT JOIN "Kind" k ON k."IdKind" = v."DevcIdKind"
      WHERE c."CmplIdModel" = ? AND c."CmplDateSet" IS NOT NULL
      ORDER BY COALESCE(d."DprtOrder", 0), d."IdDepartment", COALESCE(w."WrkpOrder", 0),
        w."IdWorkplace", v."DevcName", v."IdDevice", c."CmplDateSet", c."IdComponent")"),
                       {Model});
  struct TPlace {
    int Device;
    QString Place;
    QVariant Number;
    QDate Last;
    int Element;
  };
  std::vector<TPlace> Places;
  // The day each entry arrived at each device it stood at.
  std::map<std::pair<int, int>, QDate> Arrivals; // (device, entry) → day
  while (Q.next()) {
    const int Device = Q.value(0).toInt(), Entry = Q.value(1).toInt();
    const QDate Day = DayOf(Q.value(2));
    Arrivals[{Device, Entry}] = Day;
    if (!Places.empty() && Places.back().Device == Device) {
      Places.back().Last = Day;
      Places.back().Element = Entry;
    } else {
      Places.push_back({Device, Q.value(3).toString(), Q.value(4), Day, Entry});
    }
  }
  Q.finish();
  QSqlQuery H = X.Exec(QStringLiteral(R"(
      SELECT h."IdDevice", h."IdComponent", MIN(h."Moving") FROM "ComponentMove" h
      JOIN "CompleteSet" c ON c."IdComponent" = h."IdComponent"
      WHERE c."CmplIdModel" = ? AND h."IdDevice" IS NOT NULL
      GROUP BY h."IdDevice", h."IdComponent")"),
                       {Model});
  while (H.next()) // an entry standing there keeps its installation day
    Arrivals.emplace(std::pair{H.value(0).toInt(), H.value(1).toInt()}, DayOf(H.value(2)));
  std::map<int, std::vector<QDate>> ByDevice;
  for (const auto& [Key, Day] : Arrivals)
    if (Day.isValid()) ByDevice[Key.first].push_back(Day);
  std::vector<qint64> Intervals;
  for (auto& [Device, Days] : ByDevice) {
    std::sort(Days.begin(), Days.end());
    for (size_t I = 1; I < Days.size(); ++I)
      if (const qint64 N = Days[I - 1].daysTo(Days[I]); N > 0) Intervals.push_back(N);
  }
  qint64 Typical = -1;
  if (!Intervals.empty()) {
    std::sort(Intervals.begin(), Intervals.end());
    Typical = Intervals[Intervals.size() / 2];
  }
  TResultSet R;
  R.Columns = ChangeDeviceColumns();
  for (const TPlace& P : Places)
    R.AddRowAs({P.Device, P.Place, P.Number, P.Last,
                Typical < 0 ? QVariant() : QVariant(P.Last.addDays(Typical)), P.Element});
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
