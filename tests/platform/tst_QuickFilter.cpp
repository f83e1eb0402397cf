// The quick filter above a grid: typed words narrow the rows read, over the
// shown columns as they are shown, case and ё ignored, without reading
// again; the count beside it, Escape, the current record, rows added and
// read later, and a jump to a row the filter hides.
#include "DBGrid.h"
#include "DataSource.h"
#include "ItemTable.h"
#include "NextModal.h"
#include "QuickFilter.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

class QuickFilter : public TItemTest {
protected:
  void SetUp() override {
    TItemTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Db->Execute(
        QStringLiteral(R"(INSERT INTO "Item" ("Name", "Note") VALUES ('Счётчик', 'Ёмкий'))"));
    Q = MakeQuery(Db, QStringLiteral(R"(SELECT * FROM "Item" ORDER BY "ID")"));
    Q->SetUpdateTable(QStringLiteral("Item"), QStringLiteral("ID"));
    Source.SetDataSet(Q.get());
    Grid = new TDBGrid(&Window);
    Grid->setObjectName(QStringLiteral("grItem"));
    Grid->SetDataSource(&Source);
    Grid->SetColumns({{QStringLiteral("Name")},
                      {QStringLiteral("Price")},
                      {QStringLiteral("Made")},
                      {QStringLiteral("Note")},
                      {QStringLiteral("Flag"), QString(), 0}});
    auto* L = new QVBoxLayout(&Window);
    L->addWidget(Grid);
    Filter = AddQuickFilter(Grid);
    Window.show();
    Q->Open();
  }

  void Type(const QString& Text) {
    Filter->edFilter->setFocus();
    Filter->edFilter->selectAll();
    QTest::keyClick(Filter->edFilter, Qt::Key_Backspace);
    TypeText(Filter->edFilter, Text);
  }
  QStringList Names() const {
    QStringList R;
    for (int Row = 0; Row < Grid->Model()->rowCount(); ++Row)
      R << Grid->Model()->index(Row, 0).data().toString();
    return R;
  }
  QString Count() const { return Filter->laCount->text(); }

  QWidget Window;
  std::unique_ptr<TDataSet> Q;
  TDataSource Source;
  TDBGrid* Grid = nullptr;
  TQuickFilter* Filter = nullptr;
};

VX_INSTANTIATE_ENGINES(QuickFilter);

TEST_P(QuickFilter, NarrowsTheRowsByWhatTheColumnsShow) {
  ASSERT_EQ(Filter->parentWidget()->objectName(), QStringLiteral("grItemBox"))
      << "the filter stands above the grid, where the grid stood";
  EXPECT_EQ(Count(), QStringLiteral("5 из 5"));
  const struct {
    const char* Typed;
    QStringList Shown;
  } Cases[] = {
      {"мон", {QStringLiteral("Монитор")}},           // letter case
      {"СЧЕТ", {QStringLiteral("Счётчик")}},          // ё typed as е
      {"ёмк", {QStringLiteral("Счётчик")}},           // and ё found as ё
      {"1 234,56", {QStringLiteral("Монитор")}},      // money as the grid shows it
      {"01.12.2023", {QStringLiteral("Клавиатура")}}, // a date as shown
      {"заметка", {QStringLiteral("Монитор")}},       // any shown column
      {"к 2023", {QStringLiteral("Клавиатура")}},     // every word, each anywhere
      {"H", {}},                                      // a column not shown
      {"  ",
       {QStringLiteral("Монитор"), QStringLiteral("мышь"), QStringLiteral("Клавиатура"),
        QStringLiteral("Accumulator"), QStringLiteral("Счётчик")}},
  };
  for (const auto& C : Cases) {
    Type(QString::fromUtf8(C.Typed));
    EXPECT_EQ(Names(), C.Shown) << C.Typed;
    EXPECT_EQ(Count(), QStringLiteral("%1 из 5").arg(C.Shown.size())) << C.Typed;
  }
}

TEST_P(QuickFilter, KeepsTheCurrentRecordAndClearsWithEscape) {
  ASSERT_TRUE(Q->Locate(QStringLiteral("Name"), QStringLiteral("Клавиатура")));
  Type(QStringLiteral("к")); // the monitor's note holds one too
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("Монитор"), QStringLiteral("Клавиатура"),
                                  QStringLiteral("Счётчик")}));
  EXPECT_EQ(Q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Клавиатура"));
  EXPECT_EQ(Grid->currentIndex().row(), 1) << "the grid's row follows the record";

  // A record the filter hides is no longer current: the first shown one is.
  Type(QStringLiteral("мышь"));
  EXPECT_EQ(Q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("мышь"));

  QTest::keyClick(Filter->edFilter, Qt::Key_Escape);
  EXPECT_TRUE(Filter->edFilter->text().isEmpty());
  EXPECT_EQ(Count(), QStringLiteral("5 из 5"));
  EXPECT_EQ(Q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("мышь"));
  EXPECT_EQ(Names().size(), 5);
}

TEST_P(QuickFilter, HoldsThroughChangesAndReadingAgain) {
  Type(QStringLiteral("мон"));
  // A row added while filtered shows until the filter is typed again.
  Q->Append();
  Q->FieldByName(QStringLiteral("Name"))->SetValue(QStringLiteral("Сканер"));
  Q->Post();
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("Монитор"), QStringLiteral("Сканер")}));
  EXPECT_EQ(Count(), QStringLiteral("2 из 6"));
  Q->Delete();
  EXPECT_EQ(Count(), QStringLiteral("1 из 5"));

  // Read again: the filter stays and applies to what was read, without a word typed.
  Db->Execute(QStringLiteral(R"(INSERT INTO "Item" ("Name") VALUES ('Монитор 27'))"));
  Q->Close();
  Q->Open();
  EXPECT_EQ(Filter->edFilter->text(), QStringLiteral("мон"));
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("Монитор"), QStringLiteral("Монитор 27")}));
  EXPECT_EQ(Count(), QStringLiteral("2 из 6"));

  // Sorting sorts the shown rows.
  Q->SetIndexFieldNames(QStringLiteral("Name DESC"));
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("Монитор 27"), QStringLiteral("Монитор")}));
}

TEST_P(QuickFilter, GivesWayToAJumpToARowItHides) {
  Type(QStringLiteral("мон"));
  ASSERT_TRUE(Q->Locate(QStringLiteral("Name"), QStringLiteral("мышь")))
      << "another tab's jump reaches the row";
  EXPECT_EQ(Q->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("мышь"));
  EXPECT_TRUE(Filter->edFilter->text().isEmpty()) << "the box says the filter is gone";
  EXPECT_EQ(Count(), QStringLiteral("5 из 5"));
  Type(QStringLiteral("мон"));
  EXPECT_FALSE(Q->Locate(QStringLiteral("Name"), QStringLiteral("Нет такого")));
  EXPECT_EQ(Filter->edFilter->text(), QStringLiteral("мон"))
      << "a row that is nowhere changes nothing";
}

} // namespace

namespace {

// Pages read later are filtered as they come.
TEST_P(QuickFilter, FiltersThePagesReadLater) {
  auto Paged = MakeQuery(
      Db, QStringLiteral(R"(SELECT * FROM "Item" ORDER BY "ID" LIMIT :Count OFFSET :From)"));
  Paged->SetPaging(2);
  Source.SetDataSet(Paged.get());
  Type(QStringLiteral("к"));
  Paged->Open();
  EXPECT_EQ(Names().value(0), QStringLiteral("Монитор")) << "the first page: the monitor's note";
  Paged->Last(); // reads every page
  EXPECT_EQ(Names(), (QStringList{QStringLiteral("Монитор"), QStringLiteral("Клавиатура"),
                                  QStringLiteral("Счётчик")}));
  EXPECT_EQ(Count(), QStringLiteral("3 из 5"));
  EXPECT_EQ(Paged->FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("Счётчик"));
}

} // namespace
