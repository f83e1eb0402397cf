// The fields of an imported row and the words of its outcome.
#include "Import.h"

namespace Import {

const QList<TField>& Fields() {
  // Headings are compared folded and without punctuation (ImportGuess).
  static const QList<TField> List{
      {"Department", "Подразделение", {"подразделение", "отдел", "департамент", "служба"}},
      {"Workplace", "Рабочее место", {"рабочее место", "место", "кабинет", "помещение"}},
      {"User", "Пользователь", {"пользователь", "сотрудник", "фио", "ответственный"}},
      {"Phone", "Телефон", {"телефон", "тел"}},
      {"DeviceKind", "Тип устройства", {"тип устройства", "вид устройства"}},
      {"DeviceName",
       "Устройство",
       {"устройство", "наименование устройства", "название устройства"}},
      {"NetworkName", "Сетевое имя", {"сетевое имя", "имя компьютера", "доменное имя", "hostname"}},
      {"ItNumber", "Номер ОИТ", {"номер оит", "инвентарный номер", "инв номер", "инв"}},
      {"ComponentKind",
       "Тип комплектующего",
       {"тип комплектующего", "вид комплектующего", "тип компонента"}},
      {"Model", "Модель", {"модель", "наименование модели"}},
      {"Parameters", "Характеристики", {"характеристики", "параметры"}},
      {"Producer", "Производитель", {"производитель", "изготовитель", "фирма производитель"}},
      {"Serial", "Серийный номер", {"серийный номер", "серийный", "sn", "s n", "заводской номер"}},
      {"DateManufact", "Дата изготовления", {"дата изготовления", "изготовлено"}},
      {"Warranty", "Гарантия, мес.", {"гарантия", "гарантия мес"}},
      {"DocKind", "Вид документа", {"вид документа", "тип документа"}},
      {"DocNumber", "Номер документа", {"номер документа", "документ", "накладная"}},
      {"DocDate", "Дата документа", {"дата документа", "дата накладной", "дата поступления"}},
      {"Supplier", "Поставщик", {"поставщик", "продавец"}},
      {"Price", "Цена", {"цена", "стоимость"}},
  };
  return List;
}

QString CaptionOf(const QString& Name) {
  for (const TField& F : Fields())
    if (Name == QLatin1String(F.Name)) return QString::fromUtf8(F.Caption);
  return Name;
}

QString OutcomeText(TOutcome Outcome) {
  switch (Outcome) {
  case oAdded:
    return QStringLiteral("добавлено");
  case oMatched:
    return QStringLiteral("совпало");
  case oSkipped:
    return QStringLiteral("пропущено");
  case oRefused:
    break;
  }
  return QStringLiteral("отказ");
}

void TAdded::Add(const QString& What) {
  for (auto& [Name, Count] : Counts)
    if (Name == What) {
      ++Count;
      return;
    }
  Counts.append({What, 1});
}

QString TAdded::Text() const {
  QStringList R;
  for (const auto& [Name, Count] : Counts)
    R.append(QStringLiteral("%1: %2").arg(Name).arg(Count));
  return R.join(QStringLiteral("; "));
}

} // namespace Import
