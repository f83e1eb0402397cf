// A document by which items came: its heading, positions and total.
#include "ReportParts.h"

#include "Field.h"

using namespace Report;

// ReportDocument supplies the heading fields and GridDocumentPosition the rows. An unknown key
// returns before the second call.
QString DocumentReport(TConnection& C, const QString&, int Key) {
  auto Doc = Procedure(C, "ReportDocument", {{"@DOC", Key}});
  if (Doc->IsEmpty())
    return Missing(QStringLiteral("Документ"),
                   QStringLiteral("Документа с кодом %1 в реестре нет.").arg(Key));
  auto F = [&](const char* Name) { return Text(*Doc, Name); };
  QString Title = F("Kind");
  // Each part brings its own prefix, so kind "Накладная" with number 17 and no date gives
  // "Накладная № 17" with no dangling "от".
  if (!F("Number").isEmpty()) Title += QStringLiteral(" № ") + F("Number");
  if (!F("Date").isEmpty()) Title += QStringLiteral(" от ") + F("Date");
  QString Body = CardTable({{QStringLiteral("Код"), QString::number(Key)},
                            {QStringLiteral("Поставщик"), F("Supplier")},
                            {QStringLiteral("Примечание"), F("Note")},
                            {QStringLiteral("Сумма"), Money(Doc->FieldByName(QStringLiteral("Sum")))}});
  auto Items = Procedure(C, "GridDocumentPosition", {{"@ID", Key}});
  Body += Heading(QStringLiteral("Позиции"));
  // Without positions the page ends here, before the closing total; the sum is already in the card
  // above.
  if (Items->IsEmpty()) return Page(Title, Body + Note(QStringLiteral("Позиций нет.")));
  Body += Table(*Items, {{"№", "Position"},
                         {"Вид", "Kind"},
                         {"Модель", "Model"},
                         {"Номера", "Number"},
                         {"Где стоит",
                          [](TDataSet& D) {
                            // Blank levels are skipped so that no separator stands alone: "Склад",
                            // an empty place and "Принтер" give "Склад › Принтер".
                            QStringList Place;
                            for (const char* Part : {"Department", "Place", "Device"})
                              if (!Text(D, Part).trimmed().isEmpty()) Place << Text(D, Part).trimmed();
                            return Place.join(QStringLiteral(" › "));
                          }},
                         {"Гарантия до", "Warranty"},
                         {"Цена", [](TDataSet& D) {
                            // A missing price leaves the cell blank, while a price of 0 still goes
                            // through Money.
                            TField* P = D.FieldByName(QStringLiteral("Price"));
                            return P->IsNull() ? QString() : Money(P);
                          }, "sum"}});
  // The total is the document's own Sum field, the same as in the card; it isn't added up from the
  // rows above.
  Body += QStringLiteral("<table class=\"card\"><tbody><tr><th>Итого</th><td class=\"sum\">%1</td>"
                         "</tr></tbody></table>")
              .arg(Escape(Money(Doc->FieldByName(QStringLiteral("Sum")))));
  return Page(Title, Body);
}
