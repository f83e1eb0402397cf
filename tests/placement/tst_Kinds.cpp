// The kinds catalogue and the report addresses.
#include "DBControls.h"
#include "DBGrid.h"
#include "KovraReports.h"
#include "KovraSystem.h"
#include "PlacementFixture.h"
#include "dgKindEdit.h"
#include "dgKindFind.h"
#include "dgKindList.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

using KindsCatalogue = TPlacementTest;
VX_INSTANTIATE_ENGINES(KindsCatalogue);

// Three runs of the list dialog, each driven by a handler set up before Run, since Run does not
// return until the dialog has closed. What the handler sees goes into outer variables that are
// checked afterwards.
TEST_P(KindsCatalogue, OpensAtAClassAndDeletesOnlyUnusedKinds) {
  const int Pc = Kind(QStringLiteral("Компьютер"), "D");
  const int Printer = Kind(QStringLiteral("Принтер"), "D");
  const int Soft = Kind(QStringLiteral("Офис"), "S");
  Insert(QStringLiteral(R"(INSERT INTO "Model" ("ModlKind", "ModlName") VALUES (?, 'M')
      RETURNING "IdModel")"),
         {Pc});
  QString Class;
  QString Current;
  // The starting values are the opposite of what is expected, so a handler that never ran fails
  // both checks.
  bool DeleteFirst = true, DeleteSecond = false;
  {
    TNextModal Helper([&](QWidget* W) {
      auto* L = static_cast<TKindListDG*>(W);
      Class = L->cbType->currentText();
      Current = L->taKind->FieldByName(QStringLiteral("KindName"))->AsString();
      DeleteFirst = L->btDelete->isEnabled();
      // Row 1 holds the printer kind, which no model uses. The button is read again because its
      // state must follow the current row.
      L->grList->Model()->SetCurrentRow(1);
      DeleteSecond = L->btDelete->isEnabled();
      L->btExit->click();
    });
    EXPECT_FALSE(TKindListDG::Run(-1, nullptr));
  }
  EXPECT_EQ(Class, QStringLiteral("Устройства")) << "never closed: class D";
  EXPECT_EQ(Current, QStringLiteral("Компьютер"));
  EXPECT_FALSE(DeleteFirst) << "used by a model";
  EXPECT_TRUE(DeleteSecond);
  // Run returned false, yet Tag still holds the id of the row that was current on leaving, here
  // row 1.
  EXPECT_EQ(TKindListDG::Instance()->Tag(), Printer);

  {
    TNextModal Helper([&](QWidget* W) {
      auto* L = static_cast<TKindListDG*>(W);
      Class = L->cbType->currentText();
      Current = L->taKind->FieldByName(QStringLiteral("KindName"))->AsString();
      L->btExit->click();
    });
    // The id of a class S kind has to win over class D, where the dialog stood last time.
    TKindListDG::Run(Soft, nullptr);
  }
  EXPECT_EQ(Class, QStringLiteral("Программы"));
  EXPECT_EQ(Current, QStringLiteral("Офис"));

  // Delete the unused printer kind, confirmed.
  TNextModal Helper([&](QWidget* W) {
    auto* L = static_cast<TKindListDG*>(W);
    // The question lands in Messages, and the record is gone by the time click() returns, so the
    // next line reads the row that took its place.
    L->btDelete->click();
    Current = L->taKind->FieldByName(QStringLiteral("KindName"))->AsString();
    L->btExit->click();
  });
  TKindListDG::Run(Printer, nullptr);
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(Messages[0].Text, QStringLiteral("Удалить «Принтер»?"));
  EXPECT_EQ(Current, QStringLiteral("Компьютер")) << "the kind above becomes current";
  EXPECT_TRUE(Value(QStringLiteral(R"(SELECT "IdKind" FROM "Kind" WHERE "IdKind" = ?)"), {Printer})
                  .isNull());
}

TEST_P(KindsCatalogue, TheListFollowsASavedKindIntoItsClass) {
  Kind(QStringLiteral("Бумага"), "M");
  QString Class;
  QString Current;
  TNextModal Helper([&](QWidget* W) {
    auto* L = static_cast<TKindListDG*>(W);
    // The list stands on index 2 while the editor below saves under index 3, so the list has to
    // change its class to show the new kind.
    L->cbType->setCurrentIndex(2);
    {
      // The inner helper must exist before btInsert is clicked: the click runs the editor modally
      // inside this handler, and when it returns the editor is closed and the list has already
      // moved.
      TNextModal Editor([&](QWidget* E) {
        auto* K = static_cast<TKindEditDG*>(E);
        TypeText(K->edName, QStringLiteral("Лицензия"));
        K->cbType->setCurrentIndex(3);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        Q_EMIT K->cbType->activated(3);
        K->btSave->click();
      });
      L->btInsert->click();
    }
    Class = L->cbType->currentText();
    Current = L->taKind->FieldByName(QStringLiteral("KindName"))->AsString();
    L->cbType->setEditText(QStringLiteral("Q"));
    EXPECT_EQ(L->taKind->RecordCount(), 0) << "a letter outside DHMS gives an empty list";
    L->btExit->click();
  });
  TKindListDG::Run(-1, nullptr);
  EXPECT_EQ(Class, QStringLiteral("Программы"));
  EXPECT_EQ(Current, QStringLiteral("Лицензия"));
  // Index 3 of the editor's box is stored as the letter S.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "KindType" FROM "Kind" WHERE "KindName" = 'Лицензия')"))
                .toString(),
            QStringLiteral("S"));
}

TEST_P(KindsCatalogue, SearchSwitchesToTheHitsClassAndMovesWork) {
  const int A = Kind(QStringLiteral("Альфа"), "H");
  const int B = Kind(QStringLiteral("Бета"), "H");
  Kind(QStringLiteral("Сканер"), "D");
  QString Class;
  int Current = 0;
  TNextModal Helper([&](QWidget* W) {
    auto* L = static_cast<TKindListDG*>(W);
    {
      TNextModal Find([&](QWidget*) {
        auto* S = TKindFindDG::Instance();
        // The text is in lower case while the kind is «Бета», so the hit depends on Cyrillic
        // letters being compared without regard to case.
        S->edFind->setEditText(QStringLiteral("бета"));
        S->btBack->click();
      });
      L->btFind->click();
    }
    Class = L->cbType->currentText();
    Current = L->taKind->FieldByName(QStringLiteral("IdKind"))->AsInteger();
    // Class H holds two kinds, so only one step up is possible. The second click must change
    // nothing, leaving Бета at 1 and Альфа at 2.
    L->btUp->click();
    L->btUp->click();
    L->btExit->click();
  });
  TKindListDG::Run(-1, nullptr);
  EXPECT_EQ(Class, QStringLiteral("Комплектующие"));
  EXPECT_EQ(Current, B);
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "KindOrder" FROM "Kind" WHERE "IdKind" = ?)"), {B}).toInt(),
      1);
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "KindOrder" FROM "Kind" WHERE "IdKind" = ?)"), {A}).toInt(),
      2);
}

TEST_P(KindsCatalogue, ReportAddressesOnAndOffTheWorkstation) {
  Form();
  ViewReport(QStringLiteral("prevention"));
  const QString Internal = QStringLiteral(
      "https://reports/ReportServer/Pages/ReportViewer.aspx?%2fVantorix%2fprevention");
  // Opened is not cleared during the test, so each later address is found at the next index.
  ASSERT_EQ(Opened.size(), 1);
  EXPECT_EQ(Opened[0], Internal);
  TInstallSettings OnWorkstation = Module->Settings();
  // When Workstation equals this computer's own name, the external host is used instead of the
  // internal one.
  OnWorkstation.Workstation = GetComputerNameText();
  // The old module is destroyed first; assigning straight away would build the new one while the
  // old still exists. The settings are a copy and outlive it.
  Module.reset();
  Module = std::make_unique<TTestModule>(Db, OnWorkstation);
  // Whatever follows the report's name, here the command and DV=125, must reach the address
  // unchanged.
  ViewReport(QStringLiteral("device&rs:Command=Render&DV=125"));
  EXPECT_EQ(Opened[1],
            QStringLiteral("https://reports.smz.ru/ReportServer/Pages/"
                           "ReportViewer.aspx?%2fVantorix%2fdevice&rs:Command=Render&DV=125"));

  // With the internal host missing, other computers open nothing, and the
  // user is told what to set.
  TInstallSettings Half = Module->Settings();
  Half.ReportHostInternal.clear();
  // With no workstation named, this computer counts as one of the others and needs the internal
  // host, which was just emptied.
  Half.Workstation.clear();
  Half.FileName = QStringLiteral("/opt/vantorix/Vantorix.ini");
  Module.reset();
  Module = std::make_unique<TTestModule>(Db, Half);
  Messages.clear();
  ViewReport(QStringLiteral("prevention"));
  // Still the two addresses from before: nothing was opened.
  EXPECT_EQ(Opened.size(), 2);
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].Text.contains(QStringLiteral("InternalHost")))
      << Messages[0].Text.toStdString();
  EXPECT_TRUE(Messages[0].Text.contains(Half.FileName));

  // Without any report host the program renders the report itself and opens
  // it from a file of its user's alone.
  Module.reset();
  Module = std::make_unique<TTestModule>(Db, TInstallSettings());
  // The same request as above, but DV=125 is now answered by the program itself. No such device
  // exists, and the page says so.
  ViewReport(QStringLiteral("device&rs:Command=Render&DV=125"));
  ASSERT_EQ(Opened.size(), 3);
  const QString File = QUrl(Opened[2]).toLocalFile();
  ASSERT_FALSE(File.isEmpty()) << Opened[2].toStdString();
  QFile Page(File);
  ASSERT_TRUE(Page.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(Page.readAll())
                  .contains(QStringLiteral("Устройства с кодом 125 в реестре нет.")));
  // In Qt's permission flags 0x0070 covers the group and 0x0007 everyone else; the owner's bits
  // lie higher and are not tested.
  EXPECT_EQ(Page.permissions() & 0x0077, 0) << "nobody but its owner";
  EXPECT_EQ(Messages.size(), 1);
}
