// The days the register foresees: warranties' ends and consumables' replacements.
#include "Forecast.h"

#include "FieldType.h"
#include "ProcHelpers.h"

#include <QDateTime>
#include <algorithm>
#include <map>

// The day of a date or time as the engine gives it back, read as a date
// column's value is (SQLite's ISO text by its date alone, without the time
// zone's arithmetic that making a local time of it costs).
QDate DayOf(const QVariant& Value) {
  QVariant Day;
  return !Value.isNull() && TryCoerceValue(ftDate, Value, Day) ? Day.toDate() : QDate();
}

// The day a warranty ends: the months of the warranty after the sale, or,
// without a sale date, after the document's date, or else after the
// installation. No end without a warranty or without any of those dates.
QVariant WarrantyEnd(const QVariant& Months, const QVariant& Sold, const QVariant& Documented,
                     const QVariant& Installed) {
  if (Months.isNull() || Months.toInt() <= 0) return QVariant();
  for (const QVariant& From : {Sold, Documented, Installed})
    if (const QDate Day = DayOf(From); Day.isValid()) return Day.addMonths(Months.toInt());
  return QVariant();
}

// The places where a consumable model is in use. A
// replacement is an entry of the model arriving at the device: one standing
// there (installed on its CmplDateSet), or one that stood there and was taken
// away since (its first move to the device in the history of places).
// DateLast is the installation of the latest entry standing there (its key
// is Element), and DateNext that day plus the typical interval between
// replacements of the model: the median of the intervals between arrivals
// at every device that had at least two. No forecast when none had two.
std::vector<TForecastPlace> ForecastPlaces(TProcContext& X, int Model) {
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
  std::vector<TForecastPlace> Places;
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
      Places.push_back({Device, Q.value(3).toString(), Q.value(4), Day, QDate(), Entry});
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
  if (Typical >= 0)
    for (TForecastPlace& P : Places)
      P.Next = P.Last.addDays(Typical);
  return Places;
}
