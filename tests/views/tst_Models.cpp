// The models tab.
#include "DBGrid.h"
#include "DataSet.h"
#include "FormatSettings.h"
#include "KovraString.h"
#include "PlacementFixture.h"
#include "fmModelList.h"

#include <QAction>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QSettings>

// Checks the models tab: which class, kind and model it opens on, how it finds an entry by its id,
// how it reads a long list in pages, and which column titles sort. The model to open on comes from
// the stored settings, so Remember has to be called before a TModelListFM is constructed. Those
// settings outlive a test, and TearDown therefore removes them. Each test builds its own tab as a
// local object, after its rows are in the database.
class ModelsTab : public TPlacementTest {
protected:
  void TearDown() override {
    // An invalid value removes the whole group, so the next test does not open on a model from
    // this one.
    Remember(QVariant());
    TPlacementTest::TearDown();
  }
  /// What the tab remembered at the end of the previous run.
  static void Remember(const QVariant& Model) {
    // The object lives only for this call, and its destructor writes pending changes out before a
    // tab is built.
    QSettings S(QStringLiteral("Quillon Studio"), QStringLiteral("Vantorix"));
    if (Model.isValid())
      S.setValue(QStringLiteral("Model.Form/taModel.Tag"), Model);
    else
      S.remove(QStringLiteral("Model.Form"));
  }
};
VX_INSTANTIATE_ENGINES(ModelsTab);

// Short codes are padded with zeros to four digits, but four is not a maximum: 70000 is 65536 +
// 4464, hex 11170, and keeps all five.
TEST(HexCode, FourDigitsAtLeastNeverCut) {
  EXPECT_EQ(HexCode(1), QStringLiteral("0001"));
  EXPECT_EQ(HexCode(255), QStringLiteral("00FF"));
  EXPECT_EQ(HexCode(48879), QStringLiteral("BEEF"));
  EXPECT_EQ(HexCode(70000), QStringLiteral("11170"));
}

TEST_P(ModelsTab, ARememberedSoftwareModelOpensWithItsClassAndAVanishedOneDoesNotBreak) {
  Kind(QStringLiteral("ОЗУ"), "H");
  const int Office = Kind(QStringLiteral("Офис"), "S");
  const int Os = Kind(QStringLiteral("ОС"), "S");
  const int Astra = Model(Os, QStringLiteral("Astra"));
  Model(Office, QStringLiteral("Р7"));
  // The tab has to derive both the software class and the kind from this id alone.
  Remember(Astra);
  {
    // The block ends this tab's life before the remembered model is changed for the second one.
    TModelListFM F;
    EXPECT_TRUE(F.acS->isChecked());
    EXPECT_EQ(F.taKind->FieldByName(QStringLiteral("ID"))->AsInteger(), Os);
    EXPECT_EQ(F.taModel->FieldByName(QStringLiteral("IdModel"))->AsInteger(), Astra);
    EXPECT_FALSE(F.acElementEdit->isEnabled()) << "a model without entries";
  }
  // An id beyond those created here, standing for a model deleted since the last run.
  Remember(Astra + 100);
  TModelListFM F;
  EXPECT_TRUE(F.acH->isChecked()) << "no class known: no button changes";
  EXPECT_TRUE(F.taKind->Active()) << "the tab goes on working";
}

TEST_P(ModelsTab, AnEntryIsFoundInItsClassAndItsDocumentAndDeviceAreReached) {
  const int Toner = Kind(QStringLiteral("Картридж"), "M");
  const int V = Device(Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Склад")),
                       Kind(QStringLiteral("Принтер")), QStringLiteral("P1"));
  const int Part = Component(V, Toner, QStringLiteral("CF259A"));
  Form();
  TModelListFM F;
  EXPECT_TRUE(F.acH->isChecked());
  // The tab starts on class H while the entry is of class M, so the class has to be switched
  // before the entry can be found in the list.
  F.RefreshComponent(Part);
  EXPECT_TRUE(F.acM->isChecked()) << "switched to the consumables";
  EXPECT_EQ(F.taSet->FieldByName(QStringLiteral("IdComponent"))->AsInteger(), Part);
  EXPECT_EQ(F.taSet->FieldByName(QStringLiteral("HEXCode"))->AsString(), HexCode(Part));
  EXPECT_TRUE(F.acElementEdit->isEnabled());

  F.asGoDevice->trigger();
  // The jump is still made, with document 0 and position -1. The documents tab takes 0 as a
  // missing document and stays on the newest.
  F.acGoDocunent->trigger(); // an entry without document: none found there
  EXPECT_EQ(Navigator->Jumps, (QStringList{QStringLiteral("place V %1").arg(V),
                                           QStringLiteral("document 0 -1")}));
  // The document jump came last and did not disturb the device selected by the first one.
  EXPECT_EQ(SelectedId(), V);
}

TEST_P(ModelsTab, ThousandsOfEntriesAreReadAsTheGridScrollsAndAnyOfThemIsReached) {
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int V = Device(Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Склад")),
                       Kind(QStringLiteral("ПК")), QStringLiteral("PC"));
  const int Stick = Model(Ram, QStringLiteral("DDR4"));
  // The recursive part yields the numbers 1 to 2500 and is joined to the one matching model,
  // giving 2500 identical entries in a single statement. The cast gives the bound device id an
  // integer type, which its place in a select list would not settle by itself.
  Db->Execute(QStringLiteral(R"(
      WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500)
      INSERT INTO "CompleteSet" ("CmplIdDevice", "ModelKind", "CmplIdModel")
      SELECT CAST(? AS INTEGER), "ModlKind", "IdModel" FROM "Model", n WHERE "IdModel" = ?)"),
              {V, Stick});
  // The insert returns no ids, so the last entry is taken as the highest one.
  const int Last = Value(QStringLiteral(R"(SELECT MAX("IdComponent") FROM "CompleteSet")")).toInt();
  Remember(Stick);
  {
    TModelListFM F;
    F.resize(900, 600);
    F.show();
    // The scroll bar has a real range only once the window is shown and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
    EXPECT_EQ(F.taSet->RecordCount(), 1000) << "the first page only";
    QScrollBar* Bar = F.grPlace->verticalScrollBar();
    // Pages hold 1000 entries: the first scroll goes from 1000 to 2000, the second adds the
    // remaining 500.
    for (int Expected : {2000, 2500}) {
      // Taken before the scroll, because the wait below recognises the new layout by a maximum
      // greater than this.
      const int Bottom = Bar->maximum();
      Bar->triggerAction(QAbstractSlider::SliderToMaximum);
      EXPECT_EQ(F.taSet->RecordCount(), Expected) << "the next page at the end of the scroll";
      // The grid lays the new rows out before the user can scroll on.
      ASSERT_TRUE(QTest::qWaitFor([&] { return Bar->maximum() > Bottom; }, 10000));
    }
    EXPECT_FALSE(F.taSet->CanFetchMore());
    // One more scroll to the end must add nothing once the last page is in.
    Bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(F.taSet->RecordCount(), 2500);
  }
  TModelListFM F;
  F.show();
  // This tab is new and has not been scrolled, so the search itself must read on past the first
  // 1000 entries.
  F.RefreshComponent(Last);
  EXPECT_EQ(F.taSet->FieldByName(QStringLiteral("IdComponent"))->AsInteger(), Last)
      << "an entry beyond the first page is reached";
  // Grid rows count from 0, so 2499 is the last of 2500.
  EXPECT_EQ(F.grPlace->currentIndex().row(), 2499);
}

// The models are sorted by a click on their number's or characteristics'
// title; the note's title is no sort button.
TEST_P(ModelsTab, TheNoteTitleDoesNotSort) {
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  Model(Ram, QStringLiteral("DDR4"));
  Model(Ram, QStringLiteral("DDR5"));
  TModelListFM F;
  F.resize(900, 600);
  F.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&F));
  QHeaderView* H = F.grModel->horizontalHeader();
  // The click lands in the middle of the title, away from the section edges, where a press would
  // start resizing the column.
  auto ClickTitle = [&](int Column) {
    QTest::mouseClick(H->viewport(), Qt::LeftButton, {},
                      QPoint(H->sectionViewportPosition(Column) + H->sectionSize(Column) / 2,
                             H->height() / 2));
  };
  // A copy, so that later clicks cannot change what is compared. value(0) gives a default marker
  // when the list is empty instead of reading out of range.
  const QList<TSortMarker> Before = F.grModel->SortMarkers();
  ClickTitle(2);
  EXPECT_EQ(F.grModel->SortMarkers().size(), Before.size());
  EXPECT_EQ(F.grModel->SortMarkers().value(0).Column, Before.value(0).Column) << "Примечание";
  // This click does sort, which shows that the simulated clicks reach the header and that the
  // check above did not pass merely because they missed.
  ClickTitle(0);
  EXPECT_EQ(F.grModel->SortMarkers().value(0).Column, 0) << "Номер";
}
