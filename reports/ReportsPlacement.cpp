// The reports of the placement tree: a device's card, a workplace, the last
// moves of components and the devices due for maintenance.
#include "ReportParts.h"

#include "Field.h"

using namespace Report;

// Card gives one row about the device itself and Items its contents, both by the same key. The
// second procedure runs only once the device is found.
QString DeviceReport(TConnection& C, const QString&, int Key) {
  auto Card = Procedure(C, "ReportDevice", {{"@DV", Key}});
  if (Card->IsEmpty())
    return Missing(QStringLiteral("Карточка устройства"),
                   QStringLiteral("Устройства с кодом %1 в реестре нет.").arg(Key));
  // Reads from the current row of Card, which must stay open until the title is built at the end.
  auto F = [&](const char* Name) { return Text(*Card, Name); };
  // The code is shown through HexCode here, while the refusal above gives the key in decimal. When
  // PreventionNeed is set, the word "требуется" takes the place of the Prevention text, so the two
  // are never shown together.
  QString Body = CardTable({
      {QStringLiteral("Код"), HexCode(Key)},
      {QStringLiteral("Подразделение"), F("Department")},
      {QStringLiteral("Рабочее место"), F("Workplace")},
      {QStringLiteral("Телефон"), F("Phone")},
      {QStringLiteral("Инвентарный номер"), F("Number")},
      {QStringLiteral("Амортизация"), F("Depreciation")},
      {QStringLiteral("Сетевое имя"), F("Domain")},
      {QStringLiteral("Профилактика"),
       Card->FieldByName(QStringLiteral("PreventionNeed"))->AsBoolean()
           ? QStringLiteral("требуется")
           : F("Prevention")},
      {QStringLiteral("Описание"), F("Description")}});
  auto Items = Procedure(C, "ReportDeviceItems", {{"@DV", Key}});
  Body += Heading(QStringLiteral("Состав"));
  // A device with no contents is still a full page: only the table gives way to a note. Each
  // column pairs a heading with a field name of Items, so renaming a field in the procedure has to
  // be matched here.
  Body += Items->IsEmpty()
              ? Note(QStringLiteral("Комплектующих, расходных материалов и программ нет."))
              : Table(*Items, {{"Вид", "Kind"},
                               {"Модель", "Model"},
                               {"Заводской номер", "NumberManufact"},
                               {"Инв. номер", "Number"},
                               {"Документ", "DocNumber"},
                               {"Дата", "DocDate"},
                               {"Гарантия, мес.", "Warranty"}});
  return Page(QStringLiteral("Карточка устройства: ") + F("Kind") + QLatin1Char(' ') + F("Name"),
              Body);
}

// Works like the device card: one row for the workplace, then a second set for its devices under
// the same key, with Missing only when the workplace itself isn't found.
QString WorkplaceReport(TConnection& C, const QString&, int Key) {
  auto Place = Procedure(C, "ReportWorkplace", {{"@WP", Key}});
  if (Place->IsEmpty())
    return Missing(QStringLiteral("Рабочее место"),
                   QStringLiteral("Рабочего места с кодом %1 в реестре нет.").arg(Key));
  auto F = [&](const char* Name) { return Text(*Place, Name); };
  // Shows whichever of the two is known: "Кладовщик" with login "sklad" gives "Кладовщик (sklad)",
  // one of them alone stands without brackets, and with neither the cell is empty.
  const QString User = F("User").isEmpty() ? F("Login")
                       : F("Login").isEmpty()
                           ? F("User")
                           : F("User") + QStringLiteral(" (") + F("Login") + QLatin1Char(')');
  QString Body = CardTable({{QStringLiteral("Подразделение"), F("Department")},
                            {QStringLiteral("Телефон"), F("Phone")},
                            {QStringLiteral("Пользователь"), User}});
  Body += Heading(QStringLiteral("Устройства"));
  auto Devices = Procedure(C, "ReportWorkplaceDevices", {{"@WP", Key}});
  // The code column is computed by a function over the current row instead of naming a field,
  // which gives it the same HexCode form as the code on the device's card, so that one can be
  // found by the other.
  Body += Devices->IsEmpty() ? Note(QStringLiteral("Устройств нет."))
                             : Table(*Devices, {{"Код",
                                                 [](TDataSet& D) {
                                                   return HexCode(
                                                       D.FieldByName(QStringLiteral("ID"))
                                                           ->AsInteger());
                                                 }},
                                                {"Вид", "Kind"},
                                                {"Наименование", "Name"},
                                                {"Инв. номер", "Number"},
                                                {"Сетевое имя", "Domain"}});
  return Page(QStringLiteral("Рабочее место: ") + F("Name"), Body);
}

// Covers the whole registry, so the text and key that come with the common signature are left
// unnamed and unused.
QString LastMoveReport(TConnection& C, const QString&, int) {
  auto Moves = Procedure(C, "ReportLastMove");
  const QString Title = QStringLiteral("Последние перемещения");
  if (Moves->IsEmpty()) return Missing(Title, QStringLiteral("Перемещений нет."));
  // Nothing here cuts the rows: the note assumes ReportLastMove returns 500 at most, so that
  // limit, this test and the wording have to change together. 499 rows give no note; exactly 500
  // give it even if no older moves exist.
  QString Body = Moves->RecordCount() >= 500
                     ? Note(QStringLiteral("Показаны 500 последних перемещений."))
                     : QString();
  Body += Table(*Moves, {{"Дата", "Moving"},
                         {"Вид", "Kind"},
                         {"Модель", "Model"},
                         {"Номера", "Number"},
                         {"Откуда",
                          [](TDataSet& D) {
                            // A move with no starting place is shown as an arrival ("поступление")
                            // and not as an empty cell.
                            const QString From = Text(D, "PlaceFrom");
                            return From.isEmpty() ? QStringLiteral("поступление") : From;
                          }},
                         {"Куда", "PlaceTo"}});
  return Page(Title, Body);
}

QString PreventionReport(TConnection& C, const QString&, int) {
  // ListPage gets the procedure's name, the title, the text for an empty list and the columns;
  // nothing is read here apart from the computed last cell.
  return ListPage(C, "ReportPrevention", QStringLiteral("Профилактика"),
                  QStringLiteral("Устройств, отмеченных для профилактики, нет."),
                  {{"Подразделение", "Department"},
                   {"Рабочее место", "Workplace"},
                   {"Вид", "Kind"},
                   {"Наименование", "Name"},
                   {"Инв. номер", "Number"},
                   {"Последняя", "Prevention"},
                   {"Срочно", [](TDataSet& D) {
                      // Rows that aren't urgent get an empty cell and not "нет", so the urgent
                      // ones stand out.
                      return D.FieldByName(QStringLiteral("Express"))->AsBoolean()
                                 ? QStringLiteral("да")
                                 : QString();
                    }}});
}
