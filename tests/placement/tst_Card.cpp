// The details pane under the tree: the selected node's card, read anew
// after an edit, with its links leading to the other tabs.
#include "PlacementFixture.h"
#include "frNodeCard.h"

#include <QFormLayout>
#include <QLabel>
#include <QTest>

namespace {

using NodeCard = TPlacementTest;
VX_INSTANTIATE_ENGINES(NodeCard);

// Clicks the link of the card's line with that caption, as the user would.
void ClickLine(TNodeCardFR* Card, const QString& Caption) {
  for (int Row = 0; Row < Card->loCard->rowCount(); ++Row) {
    // A cast that gives null, for a label that is no QLabel, skips the row, as does a different
    // caption; the card shows each caption with a colon after it.
    auto* Label =
        qobject_cast<QLabel*>(Card->loCard->itemAt(Row, QFormLayout::LabelRole)->widget());
    if (!Label || Label->text() != Caption + QLatin1Char(':')) continue;
    QWidget* Value = Card->loCard->itemAt(Row, QFormLayout::FieldRole)->widget();
    // A click near the left edge hits even a short link, while the middle of a wide label might
    // lie beyond its words.
    QTest::mouseClick(Value, Qt::LeftButton, {}, QPoint(4, Value->height() / 2));
    // Leaves at once, because the click may select another node and refill the card, after which
    // Row no longer means the same line.
    return;
  }
  ADD_FAILURE() << "no line " << Caption.toStdString();
}

TEST_P(NodeCard, ShowsTheSelectedNodeAndLeadsOn) {
  const int Pc = Kind(QStringLiteral("Системный блок"), "D", QStringLiteral("ПК"));
  const int Monitor = Kind(QStringLiteral("Монитор"));
  const int Top = Department(QStringLiteral("Бухгалтерия"));
  // Касса lies inside Бухгалтерия, so counts for the upper department have to reach into the lower
  // one: the workplaces are Chief and Desk, the devices two at Chief and one at Desk.
  const int Cash = Department(QStringLiteral("Касса"), Top);
  const int Chief = Workplace(Top, QStringLiteral("Главный бухгалтер"));
  const int Desk = Workplace(Cash, QStringLiteral("Кассир"));
  const int User = Add("User", "ID", {"Login", "Name"},
                       {QStringLiteral("ivanova"), QStringLiteral("Иванова А. П.")});
  Db->Execute(QStringLiteral(
                  R"(UPDATE "Workplace" SET "User" = ?, "Phone" = '2-14' WHERE "IdWorkplace" = ?)"),
              {User, Chief});
  const int Computer = Device(Chief, Pc, QStringLiteral("HP ProDesk"));
  Device(Chief, Monitor, QStringLiteral("Samsung S24"));
  Device(Desk, Monitor, QStringLiteral("HP P24"));
  Db->Execute(
      QStringLiteral(
          R"(UPDATE "DeviceUnit" SET "Domain" = 'PC-101', "OnLine" = ?, "DevcNumber" = '10407'
                                WHERE "IdDevice" = ?)"),
      {false, Computer});
  const int Doc = Add("Document", "IdDocument", {"DocKind", "DocNumber", "DocDate"},
                      {"N", QStringLiteral("17"), QDate(2024, 3, 5).startOfDay()});
  // This component has the computer's own kind, and its model is what the card gives as the
  // device's model. It also carries the document that the card names; the memory added next has
  // none.
  const int Case = Component(Computer, Model(Pc, QStringLiteral("ProDesk 400 G7")));
  Component(Computer, Model(Kind(QStringLiteral("Память"), "H"), QStringLiteral("8 ГБ")));
  Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "DocumentId" = ?, "DocumentPosition" = 2
                                WHERE "IdComponent" = ?)"),
              {Doc, Case});
  TNodeCardFR* Card = Form()->frCard;

  Select(QStringLiteral("D"), Top);
  EXPECT_EQ(Card->Lines(),
            (QStringList{QStringLiteral("Подразделение: Бухгалтерия"),
                         QStringLiteral("Подразделений внутри: 1"),
                         QStringLiteral("Рабочих мест: 2"), QStringLiteral("Устройств: 3")}));

  Select(QStringLiteral("W"), Chief);
  const QStringList Place = Card->Lines();
  EXPECT_EQ(Place.mid(0, 5),
            (QStringList{QStringLiteral("Рабочее место: Главный бухгалтер"),
                         QStringLiteral("Подразделение: Бухгалтерия"),
                         QStringLiteral("Пользователь: ivanova — Иванова А. П."),
                         QStringLiteral("Телефон: 2-14"), QStringLiteral("Устройств: 2")}));
  // Five lines about the workplace and one for each of its two devices.
  EXPECT_EQ(Place.size(), 7) << "and each device";
  ClickLine(Card, QStringLiteral("Пользователь"));
  // value(0) gives an empty string when no jump was recorded, so the check fails instead of
  // reading out of range.
  EXPECT_EQ(Navigator->Jumps.value(0), QStringLiteral("user workplace %1").arg(Chief));

  Select(QStringLiteral("V"), Computer);
  EXPECT_EQ(Card->Lines(),
            (QStringList{
                QStringLiteral("Вид: Системный блок"), QStringLiteral("Название: HP ProDesk"),
                QStringLiteral("Модель: ProDesk 400 G7"), QStringLiteral("Номер ОИТ: 10407"),
                QStringLiteral("Сетевое имя: PC-101"),
                QStringLiteral("Доступность: не отвечал при последней проверке"),
                QStringLiteral("Рабочее место: Бухгалтерия › Главный бухгалтер"),
                QStringLiteral("Комплектующих: 2"),
                QStringLiteral("Приходный документ: %1 № 17 от 05.03.2024")
                    .arg(Value(QStringLiteral(R"(SELECT "Name" FROM "DocKind" WHERE "ID" = 'N')"))
                             .toString())}));
  Navigator->Jumps.clear();
  ClickLine(Card, QStringLiteral("Сетевое имя"));
  ClickLine(Card, QStringLiteral("Приходный документ"));
  // Must come last, because this jump is carried out: the navigator passes it to the tab, which
  // selects the workplace, and the device's lines are gone. The net device and document jumps are
  // only recorded.
  ClickLine(Card, QStringLiteral("Рабочее место"));
  EXPECT_EQ(Navigator->Jumps, (QStringList{QStringLiteral("net device %1").arg(Computer),
                                           QStringLiteral("document %1 2").arg(Doc),
                                           QStringLiteral("place W %1").arg(Chief)}));
  EXPECT_EQ(SelectedKind(), QStringLiteral("W")) << "the workplace's link selects it";

  // Another user's change shows when the tree is read again.
  Db->Execute(QStringLiteral(R"(UPDATE "Workplace" SET "Phone" = '2-15' WHERE "IdWorkplace" = ?)"),
              {Chief});
  // The update went past the program straight to the database, so the card can show it only after
  // a reload; the workplace selected by the link is still the current node.
  Form()->acRefresh->trigger();
  EXPECT_TRUE(Card->Lines().contains(QStringLiteral("Телефон: 2-15")));
}

} // namespace
