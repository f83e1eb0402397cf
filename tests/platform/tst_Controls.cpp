// Data-aware controls over a real table: an edit box keeps to its field's
// size in whole characters, so what it shows is what gets stored.
#include "DBControls.h"
#include "DataSource.h"
#include "ItemTable.h"
#include "NextModal.h"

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
  Edit.clear();
  const QString Emoji = QString::fromUtf8("\xF0\x9F\x96\xA5");
  QString Typed;
  for (int I = 0; I < 31; ++I)
    Typed += Emoji;
  TypeText(&Edit, Typed);
  EXPECT_EQ(Edit.text(), Typed.left(60)) << "30 whole characters of 31";
  Edit.setText(Typed + QStringLiteral("ж"));
  EXPECT_EQ(Edit.text(), Typed.left(60)) << "pasted text is cut at a character's end";
  Q->Post();
  QSqlQuery Row = Db->Execute(QStringLiteral(R"(SELECT "Name" FROM "Item" WHERE "ID" = 1)"));
  ASSERT_TRUE(Row.next());
  EXPECT_EQ(Row.value(0).toString(), Edit.text());
}
