// The grid's item model over a data set: checked by Qt's model tester
// through open, edit, insert, cancel, delete, sort and close, with the
// current row following the record both ways.
#include "DataSetModel.h"
#include "DataSource.h"
#include "Exceptions.h"
#include "ItemTable.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>

using DataSetModel = TItemTest;
VX_INSTANTIATE_ENGINES(DataSetModel);

TEST_P(DataSetModel, StaysConsistentThroughEveryChange) {
  auto Q = MakeQuery(Db, QStringLiteral(R"(SELECT * FROM "Item" ORDER BY "ID")"));
  Q->SetUpdateTable(QStringLiteral("Item"), QStringLiteral("ID"));
  // The source and the model are handed plain pointers, so the order of these declarations
  // matters: locals are destroyed in reverse, the model before the source and the source before
  // the data set.
  TDataSource Source;
  Source.SetDataSet(Q.get());
  TDataSetModel Model(&Source);
  // Three cases in one list: a title of its own, an empty title that falls back to the field name,
  // and a name no field has, which must give an invalid value.
  Model.SetColumns({{QStringLiteral("Name"), QStringLiteral("Наименование")},
                    {QStringLiteral("Price"), QString()},
                    {QStringLiteral("Missing"), QStringLiteral("Нет")}});
  // Attached while the data set is still closed, the tester hears the signals of the steps below;
  // in Fatal mode the first broken model rule ends the whole program, not just this case.
  QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QTableView View;
  View.setModel(&Model);

  EXPECT_EQ(Model.rowCount(), 0);
  Q->Open();
  EXPECT_EQ(Model.rowCount(), 4);
  EXPECT_EQ(Model.columnCount(), 3);
  EXPECT_EQ(Model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Наименование"));
  EXPECT_EQ(Model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Price"));
  EXPECT_EQ(Model.index(0, 0).data().toString(), QStringLiteral("Монитор"));
  // The blanks are no-break spaces (U+00A0), so an expected text typed with ordinary spaces would
  // not match.
  EXPECT_EQ(Model.index(0, 1).data().toString(), QStringLiteral("1\u00A0234,56\u00A0₽"))
      << "money as the reports write it";
  EXPECT_EQ(Model.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
            Qt::AlignRight);
  EXPECT_FALSE(Model.index(0, 2).data().isValid());

  Q->Edit();
  Q->FieldByName("Name")->SetValue(QStringLiteral("Монитор 27"));
  EXPECT_EQ(Model.index(0, 0).data().toString(), QStringLiteral("Монитор 27"));
  Q->Post();
  // Record numbers count from 1 and model rows from 0: inserting at record 3 opens the blank row
  // at row 2 and makes five rows until Cancel.
  Q->SetRecNo(3);
  Q->Insert();
  EXPECT_EQ(Model.rowCount(), 5);
  EXPECT_EQ(Model.index(2, 0).data().toString(), QString());
  Q->Cancel();
  EXPECT_EQ(Model.rowCount(), 4);
  Q->Append();
  Q->FieldByName("Name")->SetValue(QStringLiteral("Наушники"));
  Q->Post();
  EXPECT_EQ(Model.index(4, 0).data().toString(), QStringLiteral("Наушники"));
  // The appended record is still current after Post, so this deletes it and the count returns to
  // four.
  Q->Delete();
  EXPECT_EQ(Model.rowCount(), 4);
  Q->SetIndexFieldNames(QStringLiteral("Name"));
  EXPECT_EQ(Model.index(0, 0).data().toString(), QStringLiteral("Accumulator"));
  Q->Requery();
  EXPECT_EQ(Model.rowCount(), 4);
  Q->Close();
  EXPECT_EQ(Model.rowCount(), 0);
}

TEST_P(DataSetModel, CurrentRowFollowsBothWays) {
  auto Q = MakeQuery(Db, QStringLiteral(R"(SELECT "ID", "Name" FROM "Item" ORDER BY "ID")"));
  TDataSource Source;
  Source.SetDataSet(Q.get());
  TDataSetModel Model(&Source);
  QSignalSpy Moves(&Model, &TDataSetModel::CurrentRowChanged);
  Q->Open();
  EXPECT_EQ(Model.CurrentRow(), 0);
  // Opening may already have reported a row, so the spy is emptied and the one signal expected
  // below belongs to Locate.
  Moves.clear();
  Q->Locate("ID", 3);
  ASSERT_EQ(Moves.count(), 1);
  EXPECT_EQ(Moves.first().at(0).toInt(), 2);
  int Scrolls = 0;
  // Set only after Locate, the counter sees just the moves that SetCurrentRow causes.
  Q->AfterScroll = [&](TDataSet*) { ++Scrolls; };
  Model.SetCurrentRow(1);
  EXPECT_EQ(Q->FieldByName("ID")->AsInteger(), 2);
  EXPECT_EQ(Scrolls, 1);
  Model.SetCurrentRow(1);
  Model.SetCurrentRow(17);
  EXPECT_EQ(Scrolls, 1) << "the same row or no row moves nothing";
  EXPECT_EQ(Model.columnCount(), 2) << "without columns: the visible fields";
  // With ID hidden only Name is left, and the Requery must not bring the hidden field back.
  Q->FieldByName("ID")->SetVisible(false);
  Q->Requery();
  EXPECT_EQ(Model.columnCount(), 1);
}

TEST_P(DataSetModel, AFailedOpenLeavesTheModelWhole) {
  // Failures at each stage of opening: the engine refuses the statement, a
  // value does not fit its declared field, the update table does not exist.
  struct {
    QString Sql;
    QString UpdateTable;
    // Declares Count as an integer field, while the statement of that case fills it with names.
    bool Declare;
  } Cases[] = {
      {QStringLiteral(R"(SELECT * FROM "NoSuchTable")"), QString(), false},
      {QStringLiteral(R"(SELECT "Name" AS "Count" FROM "Item")"), QString(), true},
      {QStringLiteral(R"(SELECT * FROM "Item")"), QStringLiteral("NoSuchTable"), false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Sql.toStdString());
    auto Q = MakeQuery(Db, C.Sql);
    if (C.Declare) Q->AddField("Count", ftInteger);
    if (!C.UpdateTable.isEmpty()) Q->SetUpdateTable(C.UpdateTable, QStringLiteral("ID"));
    TDataSource Source;
    Source.SetDataSet(Q.get());
    TDataSetModel Model(&Source);
    QAbstractItemModelTester Tester(&Model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy Begins(&Model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy Ends(&Model, &QAbstractItemModel::modelReset);
    EXPECT_THROW(Q->Open(), Exception);
    EXPECT_FALSE(Q->Active());
    EXPECT_EQ(Begins.count(), Ends.count()) << "every reset begun is ended";
    EXPECT_EQ(Model.rowCount(), 0);
    // The same model serves the next, good query.
    Q->Close();
    // Without this the third case would fail again on its missing table.
    Q->SetUpdateTable(QString(), QString());
    // The alias keeps the name Count, so the integer field declared in the second case now
    // receives integers and opens.
    Q->SetCommandText(QStringLiteral(R"(SELECT "ID" AS "Count" FROM "Item")"));
    Q->Open();
    EXPECT_EQ(Model.rowCount(), 4);
    EXPECT_EQ(Begins.count(), Ends.count());
  }
}
