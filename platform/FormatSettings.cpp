/*
 * Turns numbers, dates and keys into display text without keeping any state between calls. The two
 * pattern functions treat a pattern as a picture with plain text around it: FormatFloat works out
 * digit counts from the picture and builds the number itself, while FormatDateTime rewrites the
 * picture for Qt and lets QLocale do the work. The others have fixed layouts.
 */
#include "FormatSettings.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace FormatSettings {

// For -1234.5 under "#,##0.00" the digits are "1234.50", grouping splits the whole part into 1 and
// 234, and the result is -1 234,50. A pattern with no '#' or '0' comes back unchanged.
QString FormatFloat(const QString& Pattern, double Value) {
  // The picture is the first run of '#', '0', ',' and '.'; around it is text.
  qsizetype Start = -1;
  for (qsizetype I = 0; I < Pattern.size() && Start < 0; ++I)
    if (Pattern.at(I) == u'#' || Pattern.at(I) == u'0') Start = I;
  if (Start < 0) return Pattern;
  qsizetype End = Start;
  while (End < Pattern.size() && QStringView(u"#0,.").contains(Pattern.at(End)))
    ++End;
  // A closing '.' or ',' belongs to the surrounding text, as in a sentence ending with "0.".
  if (End > Start + 1 && (Pattern.at(End - 1) == u'.' || Pattern.at(End - 1) == u',')) --End;
  const QString Picture = Pattern.mid(Start, End - Start);
  const qsizetype Dot = Picture.indexOf(QLatin1Char('.'));
  const QString IntPart = Dot < 0 ? Picture : Picture.left(Dot);
  const QString FracPart = Dot < 0 ? QString() : Picture.mid(Dot + 1);
  const int MinFrac = int(FracPart.count(QLatin1Char('0')));
  const int MaxFrac = int(FracPart.count(QLatin1Char('0')) + FracPart.count(QLatin1Char('#')));
  const bool Group = IntPart.contains(QLatin1Char(','));
  const int MinInt = int(IntPart.count(QLatin1Char('0')));

  // Rounding happens here, once, and the sign is left for later.
  QString Digits = QString::number(std::fabs(Value), 'f', MaxFrac);
  QString Whole = Digits, Frac;
  if (const qsizetype P = Digits.indexOf(QLatin1Char('.')); P >= 0) {
    Whole = Digits.left(P);
    Frac = Digits.mid(P + 1);
  }
  // Only places marked '#' may vanish: 2.5 under "0.0#" goes from "2.50" to 2,5.
  while (Frac.size() > MinFrac && Frac.endsWith(QLatin1Char('0')))
    Frac.chop(1);
  if (Whole == u"0" && MinInt == 0) Whole.clear();
  while (Whole.size() < MinInt)
    Whole.prepend(QLatin1Char('0'));
  if (Group) {
    // Going from the right keeps the positions still to come unshifted.
    for (qsizetype I = Whole.size() - 3; I > 0; I -= 3)
      Whole.insert(I, ThousandSeparator);
  }
  QString Number = Whole;
  if (!Frac.isEmpty()) Number += DecimalSeparator + Frac;
  if (Number.isEmpty()) Number = QStringLiteral("0");
  // The sign is judged on the rounded digits, so -0.004 under "0.00" gives 0,00 without a minus.
  const bool Negative = Value < 0 && Number.contains(QRegularExpression(QStringLiteral("[1-9]")));
  return Pattern.left(Start) + (Negative ? QStringLiteral("-") : QString()) + Number +
         Pattern.mid(End);
}

// An 'm' run means minutes when the last field was an hour, else month: "dd.mm.yyyy hh:mm" becomes
// "dd.MM.yyyy HH:mm". Separators do not end that state. Other letters are quoted so that Qt does
// not read them as fields.
QString FormatDateTime(const QString& Pattern, const QDateTime& Value) {
  // Translate the picture letters to Qt's and leave everything else as text.
  QString Qt;
  bool LastWasHour = false;
  for (qsizetype I = 0; I < Pattern.size();) {
    const QChar C = Pattern.at(I).toLower();
    qsizetype J = I;
    while (J < Pattern.size() && Pattern.at(J).toLower() == C)
      ++J;
    const qsizetype Run = J - I;
    switch (C.unicode()) {
    case 'd':
      Qt += QString(Run, QLatin1Char('d'));
      LastWasHour = false;
      break;
    case 'm':
      Qt += QString(Run, LastWasHour ? QLatin1Char('m') : QLatin1Char('M'));
      LastWasHour = false;
      break;
    case 'y':
      Qt += Run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
      LastWasHour = false;
      break;
    case 'h':
      Qt += QString(Run, QLatin1Char('H'));
      LastWasHour = true;
      break;
    case 'n':
      Qt += QString(Run, QLatin1Char('m'));
      break;
    case 's':
      Qt += QString(Run, QLatin1Char('s'));
      break;
    default:
      if (C.isLetter())
        Qt += QLatin1Char('\'') + Pattern.mid(I, Run) + QLatin1Char('\'');
      else
        Qt += Pattern.mid(I, Run);
      break;
    }
    I = J;
  }
  return QLocale(QLocale::Russian).toString(Value, Qt);
}

QString FloatToStr(double Value) {
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives 0,3.
  QString S = QString::number(Value, 'g', 15);
  S.replace(QLatin1Char('.'), DecimalSeparator);
  return S;
}

QString DateToStr(const QDate& Value) {
  return Value.toString(QStringLiteral("dd.MM.yyyy"));
}

QString DateTimeToStr(const QDateTime& Value) {
  // Midnight counts as a date without a time.
  if (Value.time() == QTime(0, 0)) return DateToStr(Value.date());
  return Value.toString(QStringLiteral("dd.MM.yyyy H:mm:ss"));
}

QString MoneyText(double Value) {
  return QLocale(QLocale::Russian, QLocale::Russia).toCurrencyString(Value, QStringLiteral("₽"), 2);
}

} // namespace FormatSettings

QString HexCode(int Key) {
  return QStringLiteral("%1").arg(Key, 4, 16, QLatin1Char('0')).toUpper();
}
