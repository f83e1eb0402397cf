/*
 * Gives Russian month names and dates as month and year, without the day: 5 March 2024 becomes
 * "март 2024 года".
 */
#include "KovraDateTime.h"

QString MonthName(int Month) {
  static const char* const Names[] = {"январь",   "февраль", "март",   "апрель",
                                      "май",      "июнь",    "июль",   "август",
                                      "сентябрь", "октябрь", "ноябрь", "декабрь"};
  return Month >= 1 && Month <= 12 ? QString::fromUtf8(Names[Month - 1]) : QString();
}

QString DateInWords(const QDate& Date) {
  return MonthName(Date.month()) + QLatin1Char(' ') + QString::number(Date.year()) +
         QStringLiteral(" года");
}
