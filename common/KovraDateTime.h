#pragma once

#include <QDate>
#include <QString>

/// The Russian name of the month in lower case ("январь"); empty outside 1..12.
QString MonthName(int Month);
/// The month's name, the year and " года": "июль 2015 года".
QString DateInWords(const QDate& Date);
