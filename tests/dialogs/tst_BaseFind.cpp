// The base find dialog through a kind search: the hint, typing into it, the
// search history and choosing the key the field already holds.
#include "DialogFixture.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "dgBaseFind.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A find dialog over kinds with a title that doubles as the hint in the empty search box. Run
// shows the one shared instance, so the search text, the history and the found rows carry over
// from one showing to the next within a test.
class TTestKindFindDG : public TBASEFindDG {
public:
  TTestKindFindDG() : TBASEFindDG(QStringLiteral("Наименование"), QStringLiteral("Kind.Find")) {
    SetSearch(QStringLiteral("FindKind;1"), 250, 200);
  }
  static bool Run(TField* Field) { return SingleDialog<TTestKindFindDG>()->RunFor(Field); }
};

// What the dialog looks like at one moment. Hits stays at -1 when the result set is not open,
// which keeps that apart from 0, a search that found nothing.
struct TSeen {
  QString Text;
  bool Grey = false;
  bool Back = false;
  int Hits = -1;
};

// Takes the snapshot from inside a showing. W must be a TTestKindFindDG, as the cast is not
// checked. The hint is told from typed text by its colour, the one the palette gives to disabled
// text.
TSeen Look(QWidget* W) {
  auto* D = static_cast<TTestKindFindDG*>(W);
  TSeen S;
  S.Text = D->edFind->currentText();
  S.Grey = D->edFind->lineEdit()->palette().color(QPalette::Text) ==
           D->palette().color(QPalette::Disabled, QPalette::Text);
  S.Back = D->btBack->isEnabled();
  S.Hits = D->taFind->Active() ? D->taFind->RecordCount() : -1;
  return S;
}

} // namespace

using BaseFind = TDialogTest;
VX_INSTANTIATE_ENGINES(BaseFind);

// Walks through the search box's states in one showing, a snapshot after each step, and then shows
// the dialog again to see what it kept.
TEST_P(BaseFind, HintTypingAndTheRepeatedSearch) {
  const int Mouse = Kind(QStringLiteral("Мышь"), "H");
  Kind(QStringLiteral("Монитор"), "D");
  TSeen First, Typed, Cleared, Blank;
  {
    TNextModal Helper([&](QWidget* W) {
      First = Look(W);
      auto* D = static_cast<TTestKindFindDG*>(W);
      // The small м matches both Мышь and Монитор, so two hits also show that the search ignores
      // letter case.
      TypeText(D->edFind->lineEdit(), QStringLiteral("м"));
      Typed = Look(W);
      D->edFind->lineEdit()->selectAll();
      QTest::keyClick(D->edFind->lineEdit(), Qt::Key_Delete);
      Cleared = Look(W);
      TypeText(D->edFind->lineEdit(), QStringLiteral("   "));
      Blank = Look(W);
      // Selecting first makes the new text replace the three blanks instead of following them. Of
      // the two kinds only Мышь contains мыш, so btBack chooses that one.
      D->edFind->lineEdit()->selectAll();
      TypeText(D->edFind->lineEdit(), QStringLiteral("мыш"));
      D->btBack->click();
    });
    EXPECT_TRUE(TTestKindFindDG::Run(nullptr));
  }
  EXPECT_EQ(First.Text, QStringLiteral("Наименование"));
  EXPECT_TRUE(First.Grey);
  EXPECT_FALSE(First.Back);
  EXPECT_EQ(First.Hits, 0) << "the search for the hint finds nothing";
  EXPECT_EQ(Typed.Text, QStringLiteral("м")) << "the hint gives way to the typed letter";
  EXPECT_FALSE(Typed.Grey);
  EXPECT_EQ(Typed.Hits, 2);
  EXPECT_TRUE(Typed.Back);
  EXPECT_EQ(Cleared.Text, QStringLiteral("Наименование"));
  EXPECT_TRUE(Cleared.Grey);
  EXPECT_FALSE(Cleared.Back);
  EXPECT_EQ(Blank.Hits, 0) << "blanks search for nothing";
  EXPECT_FALSE(Blank.Back);
  // The result set is still open after the dialog has closed, which is how a caller can read the
  // chosen row.
  auto* D = SingleDialog<TTestKindFindDG>();
  EXPECT_EQ(D->taFind->FieldByName(QStringLiteral("ID"))->AsInteger(), Mouse)
      << "the chosen hit stays current";

  TSeen Again;
  TNextModal Helper([&](QWidget* W) {
    Again = Look(W);
    static_cast<TTestKindFindDG*>(W)->btExit->click();
  });
  EXPECT_FALSE(TTestKindFindDG::Run(nullptr));
  EXPECT_EQ(Again.Text, QStringLiteral("мыш")) << "a typed search is repeated on the next showing";
  EXPECT_FALSE(Again.Grey);
  EXPECT_EQ(Again.Hits, 1);
}

TEST_P(BaseFind, HistoryKeepsTheLatestSixteen) {
  // One kind per search text, so each of the 17 searches has a hit to choose.
  for (int I = 1; I <= 17; ++I)
    Kind(QStringLiteral("Вид %1").arg(I, 2, 10, QLatin1Char('0')), "D");
  auto* D = SingleDialog<TTestKindFindDG>();
  for (int I = 1; I <= 17; ++I) {
    TNextModal Helper([&](QWidget*) {
      D->edFind->setEditText(QStringLiteral("Вид %1").arg(I, 2, 10, QLatin1Char('0')));
      D->btBack->click();
    });
    EXPECT_TRUE(D->RunFor(nullptr));
  }
  // Seventeen texts went into a history of sixteen: 01 fell out, and 02 to 17 remain with the
  // newest last.
  const QStringList History = D->History();
  ASSERT_EQ(History.size(), 16);
  EXPECT_EQ(History.first(), QStringLiteral("Вид 02")) << "the oldest is dropped";
  EXPECT_EQ(History.last(), QStringLiteral("Вид 17"));
  // A text chosen again keeps its place.
  TNextModal Helper([&](QWidget*) {
    D->edFind->setEditText(QStringLiteral("Вид 05"));
    D->btBack->click();
  });
  EXPECT_TRUE(D->RunFor(nullptr));
  // Comparing the whole list proves that Вид 05 was neither added twice nor moved to the end.
  EXPECT_EQ(D->History(), History);

  // An entry picked from the history is chosen; the next showing starts afresh.
  TSeen AfterPick;
  {
    TNextModal Pick([&](QWidget*) {
      // The key goes to the combo box itself and steps to an entry of its list. An index of -1
      // would mean free text and not a picked entry.
      QTest::keyClick(D->edFind, Qt::Key_Down);
      ASSERT_GE(D->edFind->currentIndex(), 0);
      D->btBack->click();
    });
    EXPECT_TRUE(D->RunFor(nullptr));
  }
  // Unlike the typed мыш in the test above, which came back on the next showing, a picked entry
  // does not.
  TNextModal Next([&](QWidget* W) {
    AfterPick = Look(W);
    D->btExit->click();
  });
  EXPECT_FALSE(D->RunFor(nullptr));
  EXPECT_EQ(AfterPick.Text, QStringLiteral("Наименование")) << "the hint, not the picked entry";
  EXPECT_EQ(AfterPick.Hits, 0);
}

TEST_P(BaseFind, ChoosingTheKeyTheFieldHoldsLeavesTheCallerBrowsing) {
  const int Mouse = Kind(QStringLiteral("Мышь"), "H");
  // RETURNING hands back the new key from the same statement. The model already points at the kind
  // that the search below will choose.
  const int Model = Value(QStringLiteral(R"(INSERT INTO "Model" ("ModlKind", "ModlName")
      VALUES (?, 'B100') RETURNING "IdModel")"),
                          {Mouse})
                        .toInt();
  // Stands in for the data set of an editor that calls the find dialog for one of its fields.
  auto Caller = std::make_unique<TDataSet>();
  Caller->SetCommandText(QStringLiteral(R"(SELECT * FROM "Model" WHERE "IdModel" = :ID)"));
  OpenWithParams(Caller.get(), {Model});
  auto* D = SingleDialog<TTestKindFindDG>();
  TNextModal Helper([&](QWidget*) {
    D->edFind->setEditText(QStringLiteral("мышь"));
    D->btBack->click();
  });
  EXPECT_TRUE(TTestKindFindDG::Run(Caller->FieldByName(QStringLiteral("ModlKind"))));
  // Writing the same key would have put the set into editing and made an unchanged record look
  // changed.
  EXPECT_EQ(Caller->State(), dsBrowse);
}
