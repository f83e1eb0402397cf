// The summary: devices by kind per department, equipment by year of
// manufacture, computers answering at the last check, warranties ending and
// consumables' replacements due soon.
#include "Forecast.h"
#include "ProcHelpers.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <map>

namespace {

// Where a component stands, as the lists of the summary show it (the
// component as c, with its device v, workplace w, department d and the
// device's kind dk, all joined on the left).
const char* const ComponentPlace =
    R"(COALESCE(substr(d."DprtName" || ' › ' || w."WrkpName" || ' › ' ||
         COALESCE(dk."ShortName", dk."KindName", '') || ' ' || COALESCE(v."DevcName", ''), 1, 204),
         'не установлено'))";
const char* const ComponentJoins =
    R"(LEFT JOIN "DeviceUnit" v ON v."IdDevice" = c."CmplIdDevice"
       LEFT JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
       LEFT JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
       LEFT JOIN "Kind" dk ON dk."IdKind" = v."DevcIdKind"
       JOIN "Model" m ON m."IdModel" = c."CmplIdModel"
       JOIN "Kind" k ON k."IdKind" = m."ModlKind")";
// The day of the component's document, read only where the sale's day is
// missing (COALESCE stops at the first value).
const char* const DocumentDay =
    R"((SELECT o."DocDate" FROM "Document" o WHERE o."IdDocument" = c."DocumentId"))";
// The class letter of the component's list at its device.
const char* const ComponentClass =
    R"(CASE k."KindType" WHEN 'M' THEN 'M' WHEN 'S' THEN 'S' ELSE 'H' END)";
const char* const ComponentName =
    R"(substr(k."KindName" || ': ' || COALESCE(m."ModlName", m."ModlNumber", ''), 1, 100))";

// The lists' columns: the component, where it stands, what it is, its
// numbers and the day the list is about.
QList<TColumnDef> ListColumns() {
  return {Col("ID", ftInteger),        Col("Place", ftString, 204), Col("Name", ftString, 100),
          Col("Number", ftString, 50), Col("Day", ftDate),          Col("Class", ftFixedChar, 1)};
}

QList<TColumnDef> KindsColumns() {
  return {Col("Department", ftInteger), Col("DepartmentName", ftString, 100),
          Col("Kind", ftSmallint), Col("KindName", ftString, 30), Col("Devices", ftInteger)};
}

QDateTime DayStart(const QDate& Day) {
  return Day.startOfDay();
}

// The departments a chart shows: the top ones, or the ones under the top
// when the organisation is one department at the top. Each department's
// entry in the chart is the shown one above it (itself when shown).
struct TShownDepartments {
  std::vector<std::pair<int, QString>> Shown; // in the tree's order
  QHash<int, int> EntryOf;
};

TShownDepartments ShownDepartments(TProcContext& X) {
  QSqlQuery Q = X.Exec(QStringLiteral(R"(
      SELECT "IdDepartment", "DprtIdHigher", "DprtName" FROM "Department"
      ORDER BY COALESCE("DprtOrder", 0), "IdDepartment")"));
  struct TDept {
    int Id;
    QVariant Higher;
    QString Name;
  };
  std::vector<TDept> All;
  QHash<int, QVariant> Higher;
  std::vector<int> Roots;
  while (Q.next()) {
    All.push_back({Q.value(0).toInt(), Q.value(1), Q.value(2).toString()});
    Higher.insert(All.back().Id, Q.value(1));
    if (Q.value(1).isNull()) Roots.push_back(All.back().Id);
  }
  // One department at the top with others under it: the ones under it, and
  // after them the top one for what stands in it directly.
  const bool Under = Roots.size() == 1 && All.size() > 1;
  TShownDepartments R;
  QHash<int, bool> IsShown;
  for (const TDept& D : All)
    if (Under ? !D.Higher.isNull() && D.Higher.toInt() == Roots.front() : D.Higher.isNull()) {
      R.Shown.emplace_back(D.Id, D.Name);
      IsShown.insert(D.Id, true);
    }
  if (Under)
    for (const TDept& D : All)
      if (D.Id == Roots.front()) {
        R.Shown.emplace_back(D.Id, D.Name);
        IsShown.insert(D.Id, true);
      }
  for (const TDept& D : All) {
    int At = D.Id;
    // Up to the shown department; a loop in the stored tree stops the walk.
    for (int Step = 0; !IsShown.contains(At) && Step < int(All.size()); ++Step) {
      const QVariant Up = Higher.value(At);
      if (Up.isNull()) break;
      At = Up.toInt();
    }
    if (IsShown.contains(At)) R.EntryOf.insert(D.Id, At);
  }
  return R;
}

// SummaryKinds: the devices of each kind in each shown department.
void SummaryKinds(TProcContext& X) {
  const TShownDepartments Departments = ShownDepartments(X);
  QSqlQuery Q = X.Exec(QStringLiteral(R"(
      SELECT w."WrkpIdDepartment", v."DevcIdKind", COUNT(*)
      FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
      GROUP BY w."WrkpIdDepartment", v."DevcIdKind")"));
  std::map<std::pair<int, int>, int> Counts; // (shown department, kind) → devices
  while (Q.next()) {
    const auto It = Departments.EntryOf.constFind(Q.value(0).toInt());
    if (It != Departments.EntryOf.constEnd())
      Counts[{*It, Q.value(1).toInt()}] += Q.value(2).toInt();
  }
  QSqlQuery K = X.Exec(QStringLiteral(
      R"(SELECT "IdKind", "KindName" FROM "Kind" ORDER BY COALESCE("KindOrder", 0), "IdKind")"));
  std::vector<std::pair<int, QString>> Kinds;
  while (K.next())
    Kinds.emplace_back(K.value(0).toInt(), K.value(1).toString());
  TResultSet R;
  R.Columns = KindsColumns();
  for (const auto& [Department, Name] : Departments.Shown)
    for (const auto& [Kind, KindName] : Kinds)
      if (const auto It = Counts.find({Department, Kind}); It != Counts.end())
        R.AddRowAs({Department, Name, Kind, KindName, It->second});
  X.SetResult(std::move(R));
}

// SummaryWarranty: the components whose warranty ends from @Today to @Days
// days after it, soonest first. The engine picks the candidates by the day
// the warranty starts, for each length of warranty the register holds (a
// few days' margin for months of unequal length); the end is then reckoned
// exactly as the lists reckon it.
void SummaryWarranty(TProcContext& X) {
  const QDate Today = X.Param(QStringLiteral("@Today")).toDate();
  const int Days = std::clamp(X.ParamInt(QStringLiteral("@Days")), 0, 3660);
  const QDate Last = Today.addDays(Days);
  QSqlQuery W = X.Exec(
      QStringLiteral(R"(SELECT DISTINCT "Warranty" FROM "CompleteSet" WHERE "Warranty" > 0)"));
  QStringList Ranges;
  QVariantList Binds;
  while (W.next()) {
    const int Months = W.value(0).toInt();
    const QDate Earliest = std::max(QDate(1900, 1, 1), Today.addMonths(-Months).addDays(-3));
    const QDate Latest = std::max(QDate(1900, 1, 1), Last.addMonths(-Months).addDays(3));
    Ranges << QStringLiteral(R"((c."Warranty" = ? AND COALESCE(c."DateSeller", %1, c."CmplDateSet")
                                BETWEEN ? AND ?))")
                  .arg(QLatin1String(DocumentDay));
    Binds << Months << DayStart(Earliest) << DayStart(Latest);
  }
  TResultSet R;
  R.Columns = ListColumns();
  if (Ranges.isEmpty()) {
    X.SetResult(std::move(R));
    return;
  }
  QSqlQuery Q = X.Exec(QStringLiteral(R"(
      SELECT c."IdComponent", %1, %2, COALESCE(c."NumberManufact", c."CmplNumber"),
        c."Warranty", c."DateSeller", %6, c."CmplDateSet", %5
      FROM "CompleteSet" c %3
      WHERE %4)")
                           .arg(QString::fromUtf8(ComponentPlace), QLatin1String(ComponentName),
                                QLatin1String(ComponentJoins), Ranges.join(QStringLiteral(" OR ")),
                                QLatin1String(ComponentClass), QLatin1String(DocumentDay)),
                       Binds);
  struct TRow {
    QDate Ends;
    QVariantList Values;
  };
  std::vector<TRow> Rows;
  while (Q.next()) {
    const QDate Ends = WarrantyEnd(Q.value(4), Q.value(5), Q.value(6), Q.value(7)).toDate();
    if (Ends.isValid() && Ends >= Today && Ends <= Last)
      Rows.push_back({Ends, {Q.value(0), Q.value(1), Q.value(2), Q.value(3), Ends, Q.value(8)}});
  }
  std::stable_sort(Rows.begin(), Rows.end(), [](const TRow& A, const TRow& B) {
    return A.Ends != B.Ends ? A.Ends < B.Ends : A.Values[0].toInt() < B.Values[0].toInt();
  });
  for (const TRow& Row : Rows) {
    const QVariantList& V = Row.Values;
    R.AddRowAs({V[0], V[1], V[2], V[3], V[4], V[5]});
  }
  X.SetResult(std::move(R));
}

// SummaryReplace: the consumables' places whose next replacement the
// forecast puts before @Days days after @Today (overdue ones too), soonest first.
void SummaryReplace(TProcContext& X) {
  const QDate Today = X.Param(QStringLiteral("@Today")).toDate();
  const QDate Last = Today.addDays(std::clamp(X.ParamInt(QStringLiteral("@Days")), 0, 3660));
  QSqlQuery M = X.Exec(QStringLiteral(R"(
      SELECT m."IdModel", substr(k."KindName" || ': ' || COALESCE(m."ModlName", m."ModlNumber", ''), 1, 100)
      FROM "Model" m JOIN "Kind" k ON k."IdKind" = m."ModlKind"
      WHERE k."KindType" = 'M'
        AND EXISTS (SELECT 1 FROM "CompleteSet" c WHERE c."CmplIdModel" = m."IdModel"))"));
  std::vector<std::pair<int, QString>> Models;
  while (M.next())
    Models.emplace_back(M.value(0).toInt(), M.value(1).toString());
  struct TRow {
    QDate Next;
    TForecastPlace Place;
    QString Name;
  };
  std::vector<TRow> Rows;
  for (const auto& [Model, Name] : Models)
    for (TForecastPlace& P : ForecastPlaces(X, Model))
      if (P.Next.isValid() && P.Next <= Last) Rows.push_back({P.Next, std::move(P), Name});
  std::stable_sort(Rows.begin(), Rows.end(),
                   [](const TRow& A, const TRow& B) { return A.Next < B.Next; });
  TResultSet R;
  R.Columns = ListColumns();
  for (const TRow& Row : Rows)
    R.AddRowAs({Row.Place.Element, Row.Place.Place, Row.Name, Row.Place.Number, Row.Next,
                QStringLiteral("M")});
  X.SetResult(std::move(R));
}

// SummaryYearList: a page of the equipment made in @Year.
void SummaryYearList(TProcContext& X) {
  const int Year = X.ParamInt(QStringLiteral("@Year"));
  QString Sql = QStringLiteral(R"(
      SELECT c."IdComponent", %1, %2, COALESCE(c."NumberManufact", c."CmplNumber"), c."DateManufact",
        %4
      FROM "CompleteSet" c %3
      WHERE k."KindType" IN ('D', 'H') AND c."DateManufact" >= ? AND c."DateManufact" < ?
      ORDER BY c."IdComponent")")
                    .arg(QString::fromUtf8(ComponentPlace), QLatin1String(ComponentName),
                         QLatin1String(ComponentJoins), QLatin1String(ComponentClass));
  QVariantList Binds{DayStart(QDate(Year, 1, 1)), DayStart(QDate(Year + 1, 1, 1))};
  AddPage(X, Sql, Binds);
  X.SetResult(X.Exec(Sql, Binds));
}

} // namespace

void RegisterSummaryProcedures() {
  Define("SummaryKinds", {}, KindsColumns(), false, &SummaryKinds);
  // SummaryYears: the equipment (devices' and hardware kinds) by the year it was made.
  Define("SummaryYears", {}, {Col("Year", ftInteger), Col("Items", ftInteger)}, false,
         [](TProcContext& X) {
           const QString Year =
               X.Connection().BackEnd().YearOf(QStringLiteral(R"(c."DateManufact")"));
           QSqlQuery Q = X.Exec(QStringLiteral(R"(
               SELECT %1, COUNT(*) FROM "CompleteSet" c
               WHERE c."DateManufact" IS NOT NULL AND c."CmplIdModel" IN (
                 SELECT m."IdModel" FROM "Model" m JOIN "Kind" k ON k."IdKind" = m."ModlKind"
                 WHERE k."KindType" IN ('D', 'H'))
               GROUP BY %1 ORDER BY %1)")
                                    .arg(Year));
           TResultSet R;
           R.Columns = {Col("Year", ftInteger), Col("Items", ftInteger)};
           while (Q.next())
             R.AddRowAs({Q.value(0).toInt(), Q.value(1).toInt()});
           X.SetResult(std::move(R));
         });
  // SummaryOnline: the network computers by their answer at the last check
  // ("Y", "N", or "?" never checked), with the first of each.
  Define("SummaryOnline", {},
         {Col("State", ftFixedChar, 1), Col("Computers", ftInteger), Col("First", ftInteger)},
         false, [](TProcContext& X) {
           QSqlQuery Q = X.Exec(QStringLiteral(R"(
               SELECT "OnLine", COUNT(*), MIN("IdDevice") FROM "DeviceUnit"
               WHERE "Domain" IS NOT NULL GROUP BY "OnLine")"));
           std::map<QString, std::pair<int, int>> States;
           while (Q.next())
             States[Q.value(0).isNull()
                        ? QStringLiteral("?")
                        : (Q.value(0).toBool() ? QStringLiteral("Y") : QStringLiteral("N"))] = {
                 Q.value(1).toInt(), Q.value(2).toInt()};
           TResultSet R;
           R.Columns = {Col("State", ftFixedChar, 1), Col("Computers", ftInteger),
                        Col("First", ftInteger)};
           for (const char* S : {"Y", "N", "?"})
             if (const auto It = States.find(QLatin1String(S)); It != States.end())
               R.AddRowAs({QLatin1String(S), It->second.first, It->second.second});
           X.SetResult(std::move(R));
         });
  Define("SummaryWarranty", {In("@Today", ftDate), In("@Days", ftInteger)}, ListColumns(), false,
         &SummaryWarranty);
  Define("SummaryReplace", {In("@Today", ftDate), In("@Days", ftInteger)}, ListColumns(), false,
         &SummaryReplace);
  Define("SummaryYearList",
         {In("@Year", ftInteger), In("@From", ftInteger), In("@Count", ftInteger)}, ListColumns(),
         false, &SummaryYearList);
}
