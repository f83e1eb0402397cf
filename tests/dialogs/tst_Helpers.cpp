// Text, date and grid helpers.
#include "DBGrid.h"
#include "DataSource.h"
#include "DialogFixture.h"
#include "Exceptions.h"
#include "GridFitSort.h"
#include "KovraDateTime.h"
#include "KovraString.h"

#include <QHeaderView>
#include <QVBoxLayout>

TEST(KovraString, TextRoutines) {
  // Every quote mark of any style becomes a blank, the ends are trimmed and one pair of «» goes
  // around the rest. In the first case the mark before Ромашка joins the blank already there,
  // which gives two, and the closing one is trimmed away.
  const struct {
    const char* In;
    const char* Out;
  } Quotes[] = {
      {"ООО \"Ромашка\"", "«ООО  Ромашка»"},
      {"'АО «Техно»'", "«АО  Техно»"},
      {"  Иванов  ", "«Иванов»"},
      {"“Север” ‘юг’ „запад“", "«Север   юг   запад»"},
      {"", "«»"},
  };
  for (const auto& Q : Quotes)
    EXPECT_EQ(QuoteName(QString::fromUtf8(Q.In)), QString::fromUtf8(Q.Out)) << Q.In;
  // Cutting more characters than there are leaves an empty string.
  EXPECT_EQ(CutRight(QStringLiteral("abc"), 5), QString());
  EXPECT_EQ(CutRight(QStringLiteral("abc"), 1), QStringLiteral("ab"));
  EXPECT_EQ(CutLeft(QStringLiteral("abc"), 1), QStringLiteral("bc"));
  EXPECT_EQ(ReplaceChars(QStringLiteral("a-b_c"), QStringLiteral("-_"), u' '),
            QStringLiteral("a b c"));
  EXPECT_EQ(AppendInt(QStringLiteral("W"), 57), QStringLiteral("W57"));
  EXPECT_EQ(FirstLetter(QString()), QString());
  // The first character is skipped whatever it is and the rest must be a number, so V125 gives 125
  // and Vx throws instead of reading as 0.
  EXPECT_EQ(IntAfterFirst(QStringLiteral("V125")), 125);
  EXPECT_THROW(IntAfterFirst(QStringLiteral("Vx")), EConvertError);
}

TEST(KovraDateTime, MonthsAndDatesInWords) {
  EXPECT_EQ(MonthName(3), QStringLiteral("март"));
  // Months run from 1 to 12; a number on either side gives an empty name and no error.
  EXPECT_EQ(MonthName(13), QString());
  EXPECT_EQ(MonthName(0), QString());
  EXPECT_EQ(DateInWords(QDate(2016, 1, 1)), QStringLiteral("январь 2016 года"));
  // The day plays no part: the 15th reads the same as any other day of March.
  EXPECT_EQ(DateInWords(QDate(2010, 3, 15)), QStringLiteral("март 2010 года"));
}

using GridHelpers = TDialogTest;
VX_INSTANTIATE_ENGINES(GridHelpers);

TEST_P(GridHelpers, SortMarkersBecomeTheDataSetsOrder) {
  for (const char* Name : {"Бета", "альфа", "Гамма"})
    Kind(QString::fromUtf8(Name), "D");
  auto D = std::make_unique<TDataSet>();
  D->SetCommandText(QStringLiteral(R"(SELECT * FROM "Kind")"));
  D->Open();
  TDataSource Source;
  Source.SetDataSet(D.get());
  // Declared after the source and the data set, so it is destroyed before both of them.
  TDBGrid Grid;
  Grid.SetDataSource(&Source);
  TDBGridColumn Weighted(QStringLiteral("KindName"));
  // This column shows the name but sorts by KindOrder, which tells a sort by SortField from one by
  // the shown field.
  Weighted.SortField = QStringLiteral("KindOrder");
  Grid.SetColumns({{QStringLiteral("KindName")}, Weighted});
  // Each pair is a column index and whether it sorts descending. Column 0 gives "KindName DESC;"
  // and column 1, through its SortField, "KindOrder;".
  Grid.SetSortMarkers({{0, true}, {1, false}});
  ApplyGridSort(&Grid);
  EXPECT_EQ(D->IndexFieldNames(), QStringLiteral("KindName DESC;KindOrder;"));
  D->First();
  EXPECT_EQ(D->FieldByName(QStringLiteral("KindName"))->AsString(), QStringLiteral("Гамма"));
  // No markers must clear the order set before, not leave it in place.
  Grid.SetSortMarkers({});
  ApplyGridSort(&Grid);
  EXPECT_EQ(D->IndexFieldNames(), QString());

  // Fitting a holder around the grid leaves the grid's data area ending
  // with the bottom of a whole row, whatever height it starts from.
  for (int I = 0; I < 40; ++I)
    Kind(QStringLiteral("Вид %1").arg(I), "H");
  // The rows above were inserted by separate statements, so the set is read again to hold them.
  // With 43 rows the grid has more than fits into the heights tried below.
  D->Close();
  D->Open();
  QWidget Holder;
  auto* Layout = new QVBoxLayout(&Holder);
  Layout->setContentsMargins(0, 0, 0, 0);
  auto* Fitted = new TDBGrid(&Holder);
  Fitted->SetDataSource(&Source);
  Layout->addWidget(Fitted);
  Holder.show();
  // Fourteen heights from 150 to 189, so that the space left under the last whole row varies.
  for (int Height = 150; Height < 190; Height += 3) {
    Holder.resize(300, Height);
    // Applies the new size at once instead of waiting for the event loop. It is done again after
    // the fitting, so that the grid is measured at its final size.
    Layout->activate();
    FitGridRows(Fitted, &Holder);
    Layout->activate();
    const int Shown = Fitted->viewport()->height();
    // The row under the lowest visible pixel, or -1 if there is none. With rows of 24 pixels and
    // an area of 144, pixel 143 lies in row 5, which starts at 120 and ends at exactly 144.
    const int Last = Fitted->rowAt(Shown - 1);
    ASSERT_GE(Last, 0);
    EXPECT_EQ(Fitted->rowViewportPosition(Last) + Fitted->rowHeight(Last), Shown)
        << "from " << Height << ": the last row ends where the data area does";
    EXPECT_EQ(GridSpareHeight(Fitted), 0);
  }
}
