// Data-aware controls over a real table: an edit box keeps to its field's
// size in whole characters, so what it shows is what gets stored.
#include "DBControls.h"
#include "DBGrid.h"
#include "DataSource.h"
#include "ItemTable.h"
#include "NextModal.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QTest>
#include <QTemporaryDir>

using DataControls = TItemTest;
VX_INSTANTIATE_ENGINES(DataControls);

TEST_P(DataControls, AnEditBoxNeverSplitsACharacter) {
  auto Q = MakeQuery(Db, QStringLiteral(R"(SELECT * FROM "Item" WHERE "ID" = 1)"));
  Q->SetUpdateTable(QStringLiteral("Item"), QStringLiteral("ID"));
  Q->Open();
  TDataSource Source;
  Source.SetDataSet(Q.get());
  TDBEdit Edit;
  Edit.SetDataSource(&Source);
  Edit.SetDataField(QStringLiteral("Name"));
  // The stored name is removed first, or it would use up part of the allowed length.
  Edit.clear();
  // This character lies outside the basic plane and takes two UTF-16 units. The 31 typed make 62
  // units, and left(60) is exactly 30 of them; a cut at an odd place would leave half a pair.
  const QString Emoji = QString::fromUtf8("\xF0\x9F\x96\xA5");
  QString Typed;
  for (int I = 0; I < 31; ++I)
    Typed += Emoji;
  TypeText(&Edit, Typed);
  EXPECT_EQ(Edit.text(), Typed.left(60)) << "30 whole characters of 31";
  // setText brings the whole text in one go, 63 units, instead of key by key, and must be cut in
  // the same way.
  Edit.setText(Typed + QStringLiteral("ж"));
  EXPECT_EQ(Edit.text(), Typed.left(60)) << "pasted text is cut at a character's end";
  Q->Post();
  QSqlQuery Row = Db->Execute(QStringLiteral(R"(SELECT "Name" FROM "Item" WHERE "ID" = 1)"));
  ASSERT_TRUE(Row.next());
  EXPECT_EQ(Row.value(0).toString(), Edit.text());
}

namespace {

// A reader of the CSV the grid writes (RFC 4180, semicolons): quoted cells
// may hold the separator, doubled quotes and line breaks.
QList<QStringList> ReadCsv(const QString& Text, QChar Separator) {
  // Reading starts with one empty row. A cell is stored when a separator or CR LF follows it, so
  // the text has to end with CR LF for its last cell to count.
  QList<QStringList> Rows{{}};
  QString Cell;
  bool Quoted = false;
  for (int I = 0; I < Text.size(); ++I) {
    const QChar C = Text[I];
    if (Quoted) {
      // Inside quotes a doubled quote stands for one, and both are consumed: "a""b" reads as a"b.
      // A single quote ends the quoted part.
      if (C == u'"' && I + 1 < Text.size() && Text[I + 1] == u'"') {
        Cell += C;
        ++I;
      } else if (C == u'"') {
        Quoted = false;
      } else {
        Cell += C;
      }
    } else if (C == u'"') {
      Quoted = true;
    } else if (C == Separator) {
      Rows.last().append(Cell);
      Cell.clear();
    } else if (C == u'\r' && I + 1 < Text.size() && Text[I + 1] == u'\n') {
      Rows.last().append(Cell);
      Cell.clear();
      Rows.append(QStringList());
      ++I;
    } else {
      Cell += C;
    }
  }
  // The closing CR LF has opened one more row with nothing in it, which is taken off.
  if (Rows.last().isEmpty() && Cell.isEmpty()) Rows.removeLast();
  return Rows;
}

// The file a grid saves, its byte-order mark checked and its rows read back.
QList<QStringList> SavedRows(const TDBGrid& Grid) {
  QTemporaryDir Dir;
  const QString Path = Dir.filePath(QStringLiteral("list.csv"));
  QString Error;
  // EXPECT is used because ASSERT returns without a value and does not compile in a function that
  // has a result.
  EXPECT_TRUE(Grid.SaveCsv(Path, Error)) << Error.toStdString();
  QFile File(Path);
  if (!File.open(QIODevice::ReadOnly)) return {};
  const QByteArray Bytes = File.readAll();
  EXPECT_TRUE(Bytes.startsWith("\xEF\xBB\xBF")) << "marked as UTF-8";
  // The three bytes of the mark are skipped, otherwise they would stick to the first title.
  return ReadCsv(QString::fromUtf8(Bytes.mid(3)), QLatin1Char(';'));
}

} // namespace

TEST_P(DataControls, AGridsRowsGoToASpreadsheetAsShown) {
  // The name holds a quote, a semicolon and a line break, each of which would spoil the row if the
  // cell were not quoted.
  Db->Execute(QStringLiteral(R"(UPDATE "Item" SET "Name" = ? WHERE "ID" = 1)"),
              {QStringLiteral("Кабель \"витая пара\"; 5 м\nсерый")});
  auto Q =
      MakeQuery(Db, QStringLiteral(R"(SELECT "ID", "Name", "Code" FROM "Item" ORDER BY "ID")"));
  Q->Open();
  TDataSource Source;
  Source.SetDataSet(Q.get());
  TDBGrid Grid;
  Grid.SetDataSource(&Source);
  Grid.SetColumns({{QStringLiteral("Name"), QStringLiteral("Наименование")},
                   {QStringLiteral("Code"), QStringLiteral("Код")},
                   {QStringLiteral("ID"), QStringLiteral("№")}});
  // Hides Code, so a saved row has two cells, the name and the number.
  Grid.setColumnHidden(1, true);

  const QList<QStringList> Rows = SavedRows(Grid);
  ASSERT_EQ(Rows.size(), Q->RecordCount() + 1);
  EXPECT_EQ(Rows[0], (QStringList{QStringLiteral("Наименование"), QStringLiteral("№")}))
      << "the visible columns in their order, titles first";
  EXPECT_EQ(Rows[1], (QStringList{QStringLiteral("Кабель \"витая пара\"; 5 м\nсерый"),
                                  QStringLiteral("1")}));

  Q->Locate(QStringLiteral("ID"), 2);
  Grid.CopyRows();
  // Copied rows are separated by tabs, not semicolons. The titles go along, so one current row
  // gives two lines.
  const QList<QStringList> Copied = ReadCsv(QApplication::clipboard()->text(), QLatin1Char('\t'));
  ASSERT_EQ(Copied.size(), 2);
  EXPECT_EQ(Copied[1][1], QStringLiteral("2")) << "the current row";

  QTemporaryDir Dir;
  QString Error;
  // The folder does not exist, so saving has to return false and give the reason in Error.
  EXPECT_FALSE(Grid.SaveCsv(Dir.filePath(QStringLiteral("no/such/folder/list.csv")), Error));
  EXPECT_TRUE(Error.startsWith(QStringLiteral("Не удалось записать файл"))) << Error.toStdString();
}

// Texts a spreadsheet would run as formulas leave as texts; numbers of
// numeric columns, negative ones too, stay numbers.
TEST_P(DataControls, FormulasTypedIntoTheRegisterLeaveAsText) {
  // The first six begin with =, =, @, +, - and a tab. The last has its = in the middle and must
  // stay as it is.
  const QStringList Names{QStringLiteral("=HYPERLINK(\"http://x\";\"тык\")"),
                          QStringLiteral("=cmd|' /C calc'!A0"), QStringLiteral("@SUM(A1:A9)"),
                          QStringLiteral("+7 (495) 123-45-67"), QStringLiteral("-2+3"),
                          QStringLiteral("\tтаб"), QStringLiteral("Обычный = текст")};
  Db->Execute(QStringLiteral(R"(DELETE FROM "Item")"));
  for (int I = 0; I < Names.size(); ++I)
    Db->Execute(QStringLiteral(R"(INSERT INTO "Item" ("Name", "Count") VALUES (?, ?))"),
                {Names[I], I + 1});
  // Count runs from 1 to 7 in the order of Names, so sorting by it lines up row I + 1 of the file
  // with Names[I]; row 0 holds the titles.
  auto Q = MakeQuery(Db, QStringLiteral(R"(SELECT "ID", "Name", 0 - "Count" AS "Minus"
                                           FROM "Item" ORDER BY "Count")"));
  Q->Open();
  TDataSource Source;
  Source.SetDataSet(Q.get());
  TDBGrid Grid;
  Grid.SetDataSource(&Source);
  const QList<QStringList> Rows = SavedRows(Grid);
  ASSERT_EQ(Rows.size(), Names.size() + 1);
  for (int I = 0; I < Names.size(); ++I) {
    // True for all but the last name.
    const bool Formula = I + 1 < Names.size();
    EXPECT_EQ(Rows[I + 1][1], (Formula ? QStringLiteral("'") : QString()) + Names[I]) << I;
    // The first row gives -1. It begins with a minus just as the text "-2+3" does, but comes from
    // a numeric column and so gets no apostrophe.
    EXPECT_EQ(Rows[I + 1][2], QString::number(-(I + 1))) << "a number stays a number";
  }
  Q->First();
  Grid.CopyRows();
  EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("'=HYPERLINK(")))
      << "copied rows alike";
}

// Columns fit their contents when the grid is first shown with rows: a long
// name is whole, a date column declared wide is as wide as a date; what the
// user sets by dragging a title's border stays through a re-query and a
// resize.
TEST_P(DataControls, ColumnsFitTheirContentsAndKeepTheUsersWidths) {
  const QString Long = QStringLiteral("ООО «Центр информационных технологий и связи»");
  Db->Execute(QStringLiteral(R"(UPDATE "Item" SET "Note" = ? WHERE "ID" = 1)"), {Long});
  auto Q = MakeQuery(
      Db, QStringLiteral(R"(SELECT "Note", "Made", "Code" FROM "Item" ORDER BY "ID")"));
  Q->Open();
  TDataSource Source;
  Source.SetDataSet(Q.get());
  // Both passes use the same query, which each leaves open again for the next.
  for (bool Share : {true, false}) {
    SCOPED_TRACE(Share ? "sharing the view's width" : "own widths");
    TDBGrid Grid;
    Grid.SetDataSource(&Source);
    Grid.SetColumns({{QStringLiteral("Note"), QStringLiteral("Наименование"), 150},
                     {QStringLiteral("Made"), QStringLiteral("Дата"), 300},
                     {QStringLiteral("Code"), QStringLiteral("Класс"), 300}});
    Grid.SetFitColumns(Share);
    Grid.resize(900, 300);
    Grid.show();
    // The widths are fitted when the grid is first shown, so they are measured only after this.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    QHeaderView* H = Grid.horizontalHeader();
    const int NameWidth = Grid.fontMetrics().horizontalAdvance(Long);
    // The bare text is the lower bound, as a cell may add margins of its own.
    EXPECT_GE(H->sectionSize(0), NameWidth) << "the long name whole";
    EXPECT_LT(H->sectionSize(1), 150) << "a date is not given 300 pixels";
    EXPECT_LT(H->sectionSize(1), H->sectionSize(0));
    // In this mode the columns together fill the view exactly, with no gap and no overflow.
    if (Share) {
      EXPECT_EQ(H->sectionSize(0) + H->sectionSize(1) + H->sectionSize(2),
                Grid.viewport()->width());
    }

    // The user drags the date's right border 60 pixels to the right.
    const int Before = H->sectionSize(1);
    // One pixel inside the right edge of the date's section, where the header takes a press as the
    // start of a resize and not as a click on the title.
    const QPoint Border(H->sectionViewportPosition(1) + Before - 1, H->height() / 2);
    QTest::mousePress(H->viewport(), Qt::LeftButton, {}, Border);
    QTest::mouseMove(H->viewport(), Border + QPoint(60, 0));
    QTest::mouseRelease(H->viewport(), Qt::LeftButton, {}, Border + QPoint(60, 0));
    // Waits up to five seconds for the new width; the later checks mean nothing without it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return H->sectionSize(1) == Before + 60; }, 5000));
    // A re-query and a wider view are the two moments when widths could be fitted afresh, and the
    // dragged column has to come through both.
    Q->Close();
    Q->Open();
    Grid.resize(1000, 300);
    QApplication::processEvents();
    EXPECT_EQ(H->sectionSize(1), Before + 60) << "the user's width kept";
  }
}
