/*
 * Links class letters and picker entries by position alone, so the letters and the texts must keep
 * one order.
 */
#include "KindClass.h"

QString KindClass::Letters() {
  return QStringLiteral("DHMS");
}

QStringList KindClass::PickerTexts() {
  return {QStringLiteral("Устройства"), QStringLiteral("Комплектующие"),
          QStringLiteral("Материалы"), QStringLiteral("Программы")};
}

// The length test comes first because indexOf would find an empty string at 0 and "HM" at 1, both
// passing for real entries.
int KindClass::PickerIndex(const QString& Letter) {
  return Letter.size() == 1 ? int(Letters().indexOf(Letter)) : -1;
}

QVariantList KindClass::PickerValues() {
  QVariantList R;
  for (const QChar C : Letters())
    R.append(QString(C));
  return R;
}

QString KindClass::LetterAt(int Index) {
  return Index >= 0 && Index < Letters().size() ? QString(Letters().at(Index)) : QString();
}
