#include "CsvText.h"

namespace {

bool FormulaStart(QChar C) {
  switch (C.unicode()) {
  case '=':
  case '+':
  case '-':
  case '@':
  case '\t':
  case '\r':
    return true;
  default:
    return false;
  }
}

} // namespace

// Any register user may type a text that a spreadsheet would run as a
// formula in the hands of whoever exports it ("=HYPERLINK(…)", "=cmd|…",
// "@SUM(…)", "+7 (495)…").
QString CsvCell(const QString& Text, bool Number, QChar Separator) {
  QString T =
      !Text.isEmpty() && !Number && FormulaStart(Text.front()) ? QLatin1Char('\'') + Text : Text;
  if (T.contains(Separator) || T.contains(QLatin1Char('"')) || T.contains(QLatin1Char('\n')) ||
      T.contains(QLatin1Char('\r'))) {
    T.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + T + QLatin1Char('"');
  }
  return T;
}

QString CsvPlain(const QString& Cell) {
  return Cell.size() > 1 && Cell.front() == u'\'' && FormulaStart(Cell.at(1)) ? Cell.mid(1) : Cell;
}
