// The summary: devices by kind per department, equipment by year of
// manufacture, computers answering at the last check, warranties ending and
// consumables' replacements due soon.
#include "Forecast.h"
#include "ProcHelpers.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>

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

// The days a warranty of Months may start on to end from Today to Last. A
// later start never ends earlier, so they are one interval, found around
// the days Months before: months of unequal length fold several starts onto
// one end (30 and 31 January, a month on, both end on 29 February), so
// each bound steps over the days that end alike. Null when no day can (or
// the days run out of the calendar).
std::optional<std::pair<QDate, QDate>> StartDays(int Months, const QDate& Today,
                                                 const QDate& Last) {
  const auto End = [Months](const QDate& Start) { return Start.addMonths(Months); };
  QDate Lo = Today.addMonths(-Months), Hi = Last.addMonths(-Months);
  for (int Step = 0; Step < 4 && Lo.isValid() && End(Lo) < Today; ++Step)
    Lo = Lo.addDays(1);
  for (int Step = 0; Step < 4 && Lo.isValid() && End(Lo.addDays(-1)) >= Today; ++Step)
    Lo = Lo.addDays(-1);
  for (int Step = 0; Step < 4 && Hi.isValid() && End(Hi.addDays(1)) <= Last; ++Step)
    Hi = Hi.addDays(1);
  for (int Step = 0; Step < 4 && Hi.isValid() && End(Hi) > Last; ++Step)
    Hi = Hi.addDays(-1);
  if (!Lo.isValid() || !Hi.isValid() || Lo > Hi || End(Lo) < Today || End(Hi) > Last)
    return std::nullopt;
  return std::pair{Lo, Hi};
}

// Calls Each with every length of warranty the register holds and the
// binds of the days its warranties must start on: each length the next
// above the last, a walk along the index of warranties, not through every
// row (the index holds the components whose length is not null, which every
// comparison with it implies).
void ForEachWarranty(TProcContext& X, const QDate& Today, const QDate& Last,
                     const std::function<void(int Months, const QVariantList& Range)>& Each) {
  for (int Above = 0;;) {
    QSqlQuery W = X.Exec(QStringLiteral(R"(SELECT MIN("Warranty") FROM "CompleteSet"
                                          WHERE "Warranty" > ?)"),
                         {Above});
    if (!W.next() || W.value(0).isNull()) break;
    const int Months = W.value(0).toInt();
    W.finish();
    if (const auto Days = StartDays(Months, Today, Last))
      Each(Months, {Months, DayStart(Days->first), DayStart(Days->second.addDays(1))});
    if (Months == std::numeric_limits<int>::max()) break;
    Above = Months;
  }
}

// The components of a length of warranty (the first bind) whose warranty
// starts within the range (the next two, the end excluded): sold then, or
// not sold and documented or installed then. %1 is what is selected.
QString WarrantyStarts(const QString& Sold, const QString& Unsold) {
  return QStringLiteral(R"(
      SELECT %1 FROM "CompleteSet" c
      WHERE c."Warranty" = ? AND c."DateSeller" >= ? AND c."DateSeller" < ?)")
             .arg(Sold) +
         QStringLiteral(R"( UNION ALL
      SELECT %1 FROM "CompleteSet" c
      WHERE c."Warranty" = ? AND c."DateSeller" IS NULL
        AND COALESCE(%2, c."CmplDateSet") >= ? AND COALESCE(%2, c."CmplDateSet") < ?)")
             .arg(Unsold, QLatin1String(DocumentDay));
}

// The components whose warranty ends from Today to Last, soonest first,
// the end reckoned as the lists reckon it.
struct TWarrantyEnd {
  QDate Ends;
  int Id;
};

std::vector<TWarrantyEnd> WarrantyEnds(TProcContext& X, const QDate& Today, const QDate& Last) {
  std::vector<TWarrantyEnd> Ends;
  const QString Sql =
      WarrantyStarts(QStringLiteral(R"(c."IdComponent", c."DateSeller", NULL, c."CmplDateSet")"),
                     QStringLiteral(R"(c."IdComponent", NULL, %1, c."CmplDateSet")")
                         .arg(QLatin1String(DocumentDay)));
  ForEachWarranty(X, Today, Last, [&](int Months, const QVariantList& Range) {
    QSqlQuery Q = X.Exec(Sql, Range + Range);
    while (Q.next()) {
      const QDate End = WarrantyEnd(Months, Q.value(1), Q.value(2), Q.value(3)).toDate();
      if (End.isValid() && End >= Today && End <= Last) Ends.push_back({End, Q.value(0).toInt()});
    }
  });
  std::sort(Ends.begin(), Ends.end(), [](const TWarrantyEnd& A, const TWarrantyEnd& B) {
    return A.Ends != B.Ends ? A.Ends < B.Ends : A.Id < B.Id;
  });
  return Ends;
}

// The warranty's window of the procedure's parameters.
std::pair<QDate, QDate> WarrantyWindow(TProcContext& X) {
  const QDate Today = X.Param(QStringLiteral("@Today")).toDate();
  return {Today, Today.addDays(std::clamp(X.ParamInt(QStringLiteral("@Days")), 0, 3660))};
}

// SummaryWarranty: the components whose warranty ends from @Today to @Days
// days after it, soonest first; a page of them when @Count is given. Only
// the page's components are read whole.
void SummaryWarranty(TProcContext& X) {
  const auto [Today, Last] = WarrantyWindow(X);
  std::vector<TWarrantyEnd> Ends = WarrantyEnds(X, Today, Last);
  if (!X.ParamIsNull(QStringLiteral("@Count"))) {
    const size_t From =
        std::min(Ends.size(), size_t(std::max(0, X.ParamInt(QStringLiteral("@From")))));
    const size_t Count =
        std::min(Ends.size() - From, size_t(std::max(0, X.ParamInt(QStringLiteral("@Count")))));
    Ends = std::vector<TWarrantyEnd>(Ends.begin() + qsizetype(From),
                                     Ends.begin() + qsizetype(From + Count));
  }
  TResultSet R;
  R.Columns = ListColumns();
  // The components' places and names, a few hundred keys at a time.
  constexpr size_t Chunk = 500;
  for (size_t At = 0; At < Ends.size(); At += Chunk) {
    const size_t N = std::min(Chunk, Ends.size() - At);
    QVariantList Keys;
    for (size_t I = At; I < At + N; ++I)
      Keys << Ends[I].Id;
    QSqlQuery Q = X.Exec(QStringLiteral(R"(
        SELECT c."IdComponent", %1, %2, COALESCE(c."NumberManufact", c."CmplNumber"), %4
        FROM "CompleteSet" c %3
        WHERE c."IdComponent" IN (%5))")
                             .arg(QString::fromUtf8(ComponentPlace), QLatin1String(ComponentName),
                                  QLatin1String(ComponentJoins), QLatin1String(ComponentClass),
                                  QStringList(N, QStringLiteral("?")).join(QLatin1Char(','))),
                         Keys);
    QHash<int, QVariantList> Found;
    while (Q.next())
      Found.insert(Q.value(0).toInt(), {Q.value(1), Q.value(2), Q.value(3), Q.value(4)});
    for (size_t I = At; I < At + N; ++I)
      if (const auto It = Found.constFind(Ends[I].Id); It != Found.constEnd())
        R.AddRowAs({Ends[I].Id, (*It)[0], (*It)[1], (*It)[2], Ends[I].Ends, (*It)[3]});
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
  // SummaryYears: the equipment (devices' and hardware kinds) by the year it
  // was made. The engine counts by day and model along the index of the days
  // (no sorting of every row by its year); the years are summed up here.
  Define("SummaryYears", {}, {Col("Year", ftInteger), Col("Items", ftInteger)}, false,
         [](TProcContext& X) {
           QSqlQuery M = X.Exec(QStringLiteral(R"(
               SELECT m."IdModel" FROM "Model" m JOIN "Kind" k ON k."IdKind" = m."ModlKind"
               WHERE k."KindType" IN ('D', 'H'))"));
           QSet<int> Equipment;
           while (M.next())
             Equipment.insert(M.value(0).toInt());
           QSqlQuery Q = X.Exec(QStringLiteral(R"(
               SELECT "DateManufact", "CmplIdModel", COUNT(*) FROM "CompleteSet"
               WHERE "DateManufact" IS NOT NULL GROUP BY "DateManufact", "CmplIdModel")"));
           std::map<int, qint64> Years;
           while (Q.next())
             if (const QDate Day = DayOf(Q.value(0));
                 Day.isValid() && Equipment.contains(Q.value(1).toInt()))
               Years[Day.year()] += Q.value(2).toLongLong();
           TResultSet R;
           R.Columns = {Col("Year", ftInteger), Col("Items", ftInteger)};
           for (const auto& [Year, Items] : Years)
             R.AddRowAs({Year, Items});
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
  Define("SummaryWarranty",
         {In("@Today", ftDate), In("@Days", ftInteger), In("@From", ftInteger),
          In("@Count", ftInteger)},
         ListColumns(), false, &SummaryWarranty);
  // SummaryWarrantyCount: how many warranties SummaryWarranty lists, counted
  // by the engine along the index.
  Define("SummaryWarrantyCount", {In("@Today", ftDate), In("@Days", ftInteger)},
         {Col("Items", ftInteger)}, false, [](TProcContext& X) {
           const auto [Today, Last] = WarrantyWindow(X);
           const QString Sql = QStringLiteral("SELECT COUNT(*) FROM (%1) s")
                                   .arg(WarrantyStarts(QStringLiteral("1"), QStringLiteral("1")));
           qint64 Items = 0;
           ForEachWarranty(X, Today, Last, [&](int, const QVariantList& Range) {
             QSqlQuery Q = X.Exec(Sql, Range + Range);
             if (Q.next()) Items += Q.value(0).toLongLong();
           });
           TResultSet R;
           R.Columns = {Col("Items", ftInteger)};
           R.AddRowAs({Items});
           X.SetResult(std::move(R));
         });
  Define("SummaryReplace", {In("@Today", ftDate), In("@Days", ftInteger)}, ListColumns(), false,
         &SummaryReplace);
  Define("SummaryYearList",
         {In("@Year", ftInteger), In("@From", ftInteger), In("@Count", ftInteger)}, ListColumns(),
         false, &SummaryYearList);
}
