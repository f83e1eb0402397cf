// The fields of an imported row and the words of its outcome.
#include "Import.h"

namespace Import {

// Holds the fixed vocabulary of an import: the fields a row can fill, the tables concerned, the
// words for a row's outcome and a tally of what was added. The field table is the base: each entry
// joins an internal name, a Russian caption and the headings known for it, and the caption lookup
// scans that same table, so a field added there gets its caption with no second list to update.
// The table is built on the first call and then shared by reference for the rest of the program.
// The tally stands apart: it gathers counts name by name and turns them into one line of text on
// request.
const QList<TField>& Fields() {
  // Headings are compared folded and without punctuation (ImportGuess).
  static const QList<TField> List{
      {"Object", "Объект", {"объект"}},
      {"Department", "Подразделение", {"подразделение", "отдел", "департамент", "служба"}},
      {"DepartmentSynonym", "Другие названия подразделения", {}},
      {"DepartmentOrder", "Порядок подразделения", {}},
      {"Workplace", "Рабочее место", {"рабочее место", "место", "кабинет", "помещение"}},
      {"WorkplaceSynonym", "Другие названия рабочего места", {}},
      {"WorkplaceOrder", "Порядок рабочего места", {}},
      {"User", "Пользователь", {"пользователь", "сотрудник", "фио", "ответственный"}},
      {"Login", "Логин пользователя", {"логин", "учетная запись"}},
      {"Phone", "Телефон", {"телефон", "тел"}},
      {"DeviceKind", "Тип устройства", {"тип устройства", "вид устройства"}},
      {"DeviceName",
       "Устройство",
       {"устройство", "наименование устройства", "название устройства"}},
      {"NetworkName", "Сетевое имя", {"сетевое имя", "имя компьютера", "доменное имя", "hostname"}},
      {"ItNumber", "Номер ОИТ", {"номер оит", "инвентарный номер", "инв номер", "инв"}},
      {"Depreciation", "Списание", {"списание", "амортизация"}},
      {"Used", "Используется", {}},
      {"PreventionNeed", "Нужна профилактика", {}},
      {"Prevention", "Профилактика проведена", {}},
      {"PreventionExpress", "Срочная профилактика", {}},
      {"Printing", "Печатать", {}},
      {"Description", "Описание устройства", {"описание"}},
      {"OnLine", "Доступно в сети", {}},
      {"ComponentKind",
       "Тип комплектующего",
       {"тип комплектующего", "вид комплектующего", "тип компонента"}},
      {"KindClass", "Класс типа", {}},
      {"KindShort", "Краткое название типа", {}},
      {"KindOrder", "Порядок типа", {}},
      {"KindImage", "Значок типа", {}},
      {"Model", "Модель", {"модель", "наименование модели"}},
      {"ModelNumber", "Номер модели", {}},
      {"Parameters", "Характеристики", {"характеристики", "параметры"}},
      {"ModelNote", "Примечание к модели", {}},
      {"ModelNameOnly", "Только наименование модели", {}},
      {"ModelWeight", "Порядок модели", {}},
      {"Producer", "Производитель", {"производитель", "изготовитель", "фирма производитель"}},
      {"ProducerShort", "Краткое название фирмы", {}},
      {"Trademark", "Торговая марка", {"торговая марка", "бренд"}},
      {"Serial", "Серийный номер", {"серийный номер", "серийный", "sn", "s n", "заводской номер"}},
      {"NumberSeller", "Номер продавца", {}},
      {"CmplNumber", "Дополнение номера от ОИТ", {}},
      {"DateManufact", "Дата изготовления", {"дата изготовления", "изготовлено"}},
      {"DateSeller", "Дата продажи", {}},
      {"Warranty", "Гарантия, мес.", {"гарантия", "гарантия мес"}},
      {"DateSet", "Дата установки", {"установлено"}},
      {"DocKind", "Вид документа", {"вид документа", "тип документа"}},
      {"DocKindCode", "Код вида документа", {}},
      {"DocNumber", "Номер документа", {"номер документа", "документ", "накладная"}},
      {"DocDate", "Дата документа", {"дата документа", "дата накладной", "дата поступления"}},
      {"Supplier", "Поставщик", {"поставщик", "продавец"}},
      {"DocNote", "Примечание к документу", {}},
      {"Position", "Позиция в документе", {"позиция", "поз"}},
      {"Price", "Цена", {"цена", "стоимость"}},
  };
  return List;
}

// The match is exact and case-sensitive: "ItNumber" gives "Номер ОИТ", while "itnumber" finds
// nothing and comes back as it was given.
QString CaptionOf(const QString& Name) {
  for (const TField& F : Fields())
    if (Name == QLatin1String(F.Name)) return QString::fromUtf8(F.Caption);
  return Name;
}

// The names carry no quotes. PostgreSQL folds unquoted names to lower case, so SQL built from them
// has to quote them, as in "DeviceUnit".
QStringList FilledTables() {
  return {QStringLiteral("Department"),  QStringLiteral("Workplace"), QStringLiteral("DeviceUnit"),
          QStringLiteral("CompleteSet"), QStringLiteral("Model"),     QStringLiteral("Client"),
          QStringLiteral("Trademark"),   QStringLiteral("Kind"),      QStringLiteral("DocKind"),
          QStringLiteral("Document"),    QStringLiteral("User")};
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
    // Leaves the switch for the shared return below, so a value outside the enumeration also reads
    // as a refusal. With no default branch, a compiler that checks switches can point out a newly
    // added outcome.
    break;
  }
  return QStringLiteral("отказ");
}

// Keeps one pair per distinct name, in the order the names first came; the search is linear, which
// suits a short list of kinds.
void TAdded::Add(const QString& What) {
  // Bound by reference, so the increment changes the stored pair and not a copy.
  for (auto& [Name, Count] : Counts)
    if (Name == What) {
      ++Count;
      // Leaving here keeps a name already counted from being appended a second time.
      return;
    }
  Counts.append({What, 1});
}

// Adding "Модель", "Вид" and "Модель" again gives "Модель: 2; Вид: 1". With nothing added the text
// is empty.
QString TAdded::Text() const {
  QStringList R;
  for (const auto& [Name, Count] : Counts)
    R.append(QStringLiteral("%1: %2").arg(Name).arg(Count));
  return R.join(QStringLiteral("; "));
}

} // namespace Import
