#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

class TProcContext;

/// The day of a date or time column's value; invalid when null.
QDate DayOf(const QVariant& Value);

/// The day a warranty of Months ends: after the sale, or, without a sale
/// date, after the document's date, or else after the installation; Null
/// without a warranty or any of those dates.
QVariant WarrantyEnd(const QVariant& Months, const QVariant& Sold, const QVariant& Documented,
                     const QVariant& Installed);

/// A place where a consumable model is in use: its last replacement and the
/// forecast of the next.
struct TForecastPlace {
  int Device;
  QString Place; // "Отдел › Место › Вид Название"
  QVariant Number;
  QDate Last;
  QDate Next;  // invalid: no forecast
  int Element; // the entry standing there since Last
};

/// The places of a consumable model in the register's order. A replacement
/// is an entry of the model arriving at the device; the next is expected
/// after the typical interval between replacements of the model (the median
/// over every device that had two).
std::vector<TForecastPlace> ForecastPlaces(TProcContext& X, int Model);
