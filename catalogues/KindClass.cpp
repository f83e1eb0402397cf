#include "KindClass.h"

QString KindClass::Letters() {
  return QStringLiteral("DHMS");
}

QStringList KindClass::PickerTexts() {
  return {QStringLiteral("D: Устройства"), QStringLiteral("H: Комплектующие"),
          QStringLiteral("M: Материалы"), QStringLiteral("S: Программы")};
}

int KindClass::PickerIndex(const QString& Letter) {
  return Letter.size() == 1 ? int(Letters().indexOf(Letter)) : -1;
}
