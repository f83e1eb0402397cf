// The journal of changes: filters typed and chosen as the user does, the
// grid's rows, and the jump to an object that is still there or is gone.
#include "DBGrid.h"
#include "DataSet.h"
#include "PlacementFixture.h"
#include "fmJournal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

using JournalTab = TPlacementTest;
VX_INSTANTIATE_ENGINES(JournalTab);

namespace {

QStringList Objects(TJournalFM& F) {
  QStringList R;
  for (F.taJournal->First(); !F.taJournal->Eof(); F.taJournal->Next())
    R << F.taJournal->FieldByName(QStringLiteral("ChgObject"))->AsString();
  return R;
}

} // namespace

TEST_P(JournalTab, FiltersSelectTheEntriesAndTheJumpFindsTheObjectOrSaysItIsGone) {
  const int Sales = Department(QStringLiteral("Отдел продаж"));
  const int Elkin = Workplace(Sales, QStringLiteral("Ёлкин"));
  const int Gone = Workplace(Sales, QStringLiteral("Петров"));
  Db->Execute(QStringLiteral(R"(DELETE FROM "Workplace" WHERE "IdWorkplace" = ?)"), {Gone});
  Form();
  TJournalFM F;
  EXPECT_EQ(
      Objects(F),
      QStringList({QStringLiteral("Отдел продаж › Петров"), QStringLiteral("Отдел продаж › Петров"),
                   QStringLiteral("Отдел продаж › Ёлкин"), QStringLiteral("Отдел продаж")}))
      << "newest first, the delete on top";
  F.taJournal->First();
  EXPECT_EQ(F.taJournal->FieldByName(QStringLiteral("Action"))->AsString(),
            QStringLiteral("Удалено"));

  // Text, "ё" as "е", Enter to find.
  F.edText->setFocus();
  TypeText(F.edText, QStringLiteral("елкин"));
  QTest::keyClick(F.edText, Qt::Key_Return);
  EXPECT_EQ(Objects(F), QStringList{QStringLiteral("Отдел продаж › Ёлкин")});
  ASSERT_TRUE(F.acGoObject->isEnabled());
  F.acGoObject->trigger();
  EXPECT_EQ(Navigator->Jumps, QStringList{QStringLiteral("place W %1").arg(Elkin)});

  // The kind chosen from the list, the text cleared: both workplaces' entries.
  F.edText->clear();
  F.cbKind->setCurrentText(QStringLiteral("Рабочее место"));
  Q_EMIT F.cbKind->activated(F.cbKind->currentIndex());
  EXPECT_EQ(Objects(F).size(), 3);
  // The deleted one cannot be shown: said so, and no jump.
  F.taJournal->First();
  F.acGoObject->trigger();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(Messages[0].Text,
            QStringLiteral("Объекта «Отдел продаж › Петров» больше нет в реестре."));
  EXPECT_EQ(Navigator->Jumps.size(), 1);

  // A period in the past holds nothing; one that ends before it starts is refused.
  F.cbTo->setChecked(true);
  F.edTo->setDate(QDate::currentDate().addDays(-1));
  F.acFind->trigger();
  EXPECT_TRUE(Objects(F).isEmpty());
  F.cbFrom->setChecked(true);
  F.edFrom->setDate(QDate::currentDate());
  F.acFind->trigger();
  ASSERT_EQ(Messages.size(), 2);
  EXPECT_EQ(Messages[1].Text, QStringLiteral("Начало периода позже его конца: исправьте даты."));
}
