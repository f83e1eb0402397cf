#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

/// How the program writes numbers and dates: the Russian conventions (a
/// comma before decimals, a non-breaking space between thousands, day.month.year).
namespace FormatSettings {

inline constexpr QChar DecimalSeparator = u',';
inline constexpr QChar ThousandSeparator = u'\u00A0';

/// Formats a number by a pattern of '#', '0', ',' (grouping) and '.' (the
/// decimal point), with literal text around it: "#,##0.00", "0.0", "0".
QString FormatFloat(const QString& Pattern, double Value);
/// Formats a date by a pattern of d, m, y, h, n (minutes) and s: "dd.mm.yyyy hh:nn".
QString FormatDateTime(const QString& Pattern, const QDateTime& Value);
/// The default text of a number: no grouping, comma, no trailing zeros.
QString FloatToStr(double Value);
QString DateToStr(const QDate& Value);
QString DateTimeToStr(const QDateTime& Value);

/// Money as the register writes it in grids and reports: Russian digits
/// and the rouble sign ("257 501,00 ₽").
QString MoneyText(double Value);

} // namespace FormatSettings

/// An item's code as the register shows it everywhere (grids, cards,
/// labels): its key in upper-case hexadecimal, at least four digits (255 is
/// 00FF, 70000 is 11170).
QString HexCode(int Key);
