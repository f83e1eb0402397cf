// The search tab.
#include "DBGrid.h"
#include "DataSet.h"
#include "PlacementFixture.h"
#include "fmSearch.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

// The forms under test are locals of the test bodies, so they are destroyed before TearDown runs.
// Whatever a form stored under Search.Form, even from its destructor, is therefore removed and
// cannot reach the next test.
class SearchTab : public TPlacementTest {
protected:
  void TearDown() override {
    QSettings(QStringLiteral("Quillon Studio"), QStringLiteral("Vantorix"))
        .remove(QStringLiteral("Search.Form"));
    TPlacementTest::TearDown();
  }
};
VX_INSTANTIATE_ENGINES(SearchTab);

// The match ignores letter case, spaces around the text and the difference between Ё and Е, yet
// the three parts keep the name's own spelling: "ЕЛК" in "Отдел Ёлки" gives "Отдел ", "Ёлк" and
// "и". Without a match the whole name goes into Before and the other two stay empty.
TEST(SearchName, TheOccurrenceIsSplitOutInTheNamesOwnLetters) {
  struct TCase {
    const char* Name;
    const char* Text;
    const char* Before;
    const char* Match;
    const char* After;
  } Cases[] = {
      {"Принтер HP LaserJet", "laser", "Принтер HP ", "Laser", "Jet"},
      {"Отдел Ёлки", "ЕЛК", "Отдел ", "Ёлк", "и"},
      {"Ёлка", "ё", "", "Ё", "лка"},
      {"Монитор", "клав", "Монитор", "", ""},
      {"Монитор", "  мон ", "", "Мон", "итор"},
  };
  for (const TCase& C : Cases) {
    const TSearchFM::TSplit S =
        TSearchFM::SplitName(QString::fromUtf8(C.Name), QString::fromUtf8(C.Text));
    EXPECT_EQ(S.Before, QString::fromUtf8(C.Before)) << C.Name << " / " << C.Text;
    EXPECT_EQ(S.Match, QString::fromUtf8(C.Match)) << C.Name << " / " << C.Text;
    EXPECT_EQ(S.After, QString::fromUtf8(C.After)) << C.Name << " / " << C.Text;
  }
}

TEST_P(SearchTab, FindsJumpsAndRemembersTheLatestTexts) {
  // Two names hold "Ёл", the department's and the device's. The workplace "Склад" and the kind
  // "ПК" do not, so the search below must give exactly two rows.
  const int Dep = Department(QStringLiteral("Отдел Ёлки"));
  const int V = Device(Workplace(Dep, QStringLiteral("Склад")), Kind(QStringLiteral("ПК")),
                       QStringLiteral("Ёлочный"));
  Form();
  TSearchFM F;
  // Three characters, but only one letter once the spaces are trimmed, which is too short to
  // search for.
  F.cbFind->setEditText(QStringLiteral(" е "));
  EXPECT_FALSE(F.acFind->isEnabled()) << "one character";
  F.cbFind->setEditText(QStringLiteral("ЁЛ"));
  ASSERT_TRUE(F.acFind->isEnabled());
  F.acFind->trigger();
  ASSERT_EQ(F.taSearch->RecordCount(), 2);
  // The department is the first hit, so the cursor stands on a row that has a place in the tree
  // but neither a model nor a document.
  EXPECT_EQ(F.taSearch->FieldByName(QStringLiteral("Kind"))->AsString(), QStringLiteral("D"));
  EXPECT_TRUE(F.acGoTree->isEnabled());
  EXPECT_FALSE(F.acGoModel->isEnabled()) << "a department has no model";
  EXPECT_FALSE(F.acGoDocument->isEnabled());
  // isHidden reads the label's own flag. isVisible would be false here in any case, because this
  // test never shows the form.
  EXPECT_TRUE(F.lbMore->isHidden());

  // The second hit is the device, so the jump must carry its kind V and its ID.
  F.taSearch->Next();
  F.acGoTree->trigger();
  EXPECT_EQ(Navigator->Jumps, QStringList{QStringLiteral("place V %1").arg(V)});
  EXPECT_EQ(SelectedKind(), QStringLiteral("V"));
  EXPECT_EQ(SelectedId(), V);
  EXPECT_EQ(F.History(), QStringList{QStringLiteral("ЁЛ")});

  F.cbFind->setEditText(QStringLiteral("Склад"));
  EXPECT_FALSE(F.taSearch->Active()) << "a changed text drops the hits";
  EXPECT_FALSE(F.acGoTree->isEnabled());

  // With "ЁЛ" already remembered these make 18 texts. The limit of 16 drops "ЁЛ" and "текст 1",
  // leaving 2 to 17 in order, oldest first.
  for (int I = 1; I <= 17; ++I) {
    F.cbFind->setEditText(QStringLiteral("текст %1").arg(I));
    F.RememberText();
  }
  const QStringList History = F.History();
  ASSERT_EQ(History.size(), 16);
  EXPECT_EQ(History.first(), QStringLiteral("текст 2")) << "the oldest went";
  EXPECT_EQ(History.last(), QStringLiteral("текст 17"));
}

// Types as the keyboard does, letter by letter (QTest's clicks know ASCII only).
void TypeKeys(QWidget* W, const QString& Text) {
  for (const QChar C : Text) {
    // The key code is 0, so the letter travels only in the event's text. sendEvent delivers at
    // once and takes no ownership, which is why the event may live on the stack.
    QKeyEvent Press(QEvent::KeyPress, 0, Qt::NoModifier, QString(C));
    QApplication::sendEvent(W, &Press);
  }
}

// What the box asks for is a placeholder, not text to delete; a search that
// matches nothing says so.
TEST_P(SearchTab, NothingFoundIsSaid) {
  Department(QStringLiteral("Бухгалтерия"));
  Form();
  TSearchFM F;
  F.show();
  EXPECT_TRUE(F.cbFind->currentText().isEmpty());
  EXPECT_FALSE(F.cbFind->lineEdit()->placeholderText().isEmpty());
  TypeKeys(F.cbFind->lineEdit(), QStringLiteral("Щщщ"));
  QTest::keyClick(F.cbFind->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(F.taSearch->RecordCount(), 0);
  EXPECT_FALSE(F.lbMore->isHidden());
  EXPECT_EQ(F.lbMore->text(), QStringLiteral("Ничего не найдено"));
  F.cbFind->lineEdit()->clear();
  // The second search has a hit, so it must also hide the message left by the first.
  TypeKeys(F.cbFind->lineEdit(), QStringLiteral("бух"));
  QTest::keyClick(F.cbFind->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(F.taSearch->RecordCount(), 1);
  EXPECT_TRUE(F.lbMore->isHidden());
}

// A device is found by what its row shows: the kind's short name before its
// name ("ПК Бух-1") as well as the name.
TEST_P(SearchTab, ADeviceIsFoundByWhatItsRowShows) {
  // The long name "Системный блок" does not contain "пк", so a hit can only come from the short
  // name. The printer below has no such short name and must stay out.
  const int Pc = Kind(QStringLiteral("Системный блок"), "D", QStringLiteral("ПК"));
  const int Place = Workplace(Department(QStringLiteral("Бухгалтерия")), QStringLiteral("Кассир"));
  const int V = Device(Place, Pc, QStringLiteral("Бух-1"));
  Device(Place, Kind(QStringLiteral("Принтер"), "D"), QStringLiteral("Бух-2"));
  Form();
  TSearchFM F;
  F.show();
  for (const QString& Text : {QStringLiteral("пк"), QStringLiteral("Пк")}) {
    F.cbFind->lineEdit()->clear();
    TypeKeys(F.cbFind->lineEdit(), Text);
    QTest::keyClick(F.cbFind->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(F.taSearch->RecordCount(), 1) << Text.toStdString();
    EXPECT_EQ(F.taSearch->FieldByName(QStringLiteral("ID"))->AsInteger(), V);
    EXPECT_TRUE(F.taSearch->FieldByName(QStringLiteral("Name"))->AsString().startsWith(
        QStringLiteral("ПК Бух-1")));
  }
}
