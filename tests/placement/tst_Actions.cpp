// The placement tab's actions: adding, deleting, moving, printing.
#include "DBControls.h"
#include "PlacementFixture.h"
#include "dgDeviceEdit.h"
#include "dgFirmList.h"
#include "dgModelList.h"
#include "dgWorkplaceEdit.h"

#include <QTreeView>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>

using PlacementActions = TPlacementTest;
// TEST_P bodies run only for the parameters an instantiation supplies, so this line must name the
// alias that the tests below use as their suite.
VX_INSTANTIATE_ENGINES(PlacementActions);

// One branch of three nodes, department over workplace over device, gives each letter a case. Only
// the device has no children, so only its row expects Delete to be on.
TEST_P(PlacementActions, EnableRulesFollowTheSelectedLetter) {
  const int Pc = Kind(QStringLiteral("ПК"), "D");
  const int D = Department(QStringLiteral("Отдел"));
  const int W = Workplace(D, QStringLiteral("Место"));
  const int V = Device(W, Pc, QStringLiteral("ПК"));
  TLayoutMainFM* F = Form();
  // After the letter and the id, the flags stand in the order of the checks below. For W, for
  // example, a new workplace, a new device, print, up and labels are on, while a new department,
  // clone and delete are off.
  const struct {
    const char* Kind;
    int Id;
    bool AddDprt, AddPlace, AddDevice, Clone, Delete, Print, Up, Labels;
  } Cases[] = {{"D", D, true, true, false, false, false, false, true, true},
               {"W", W, false, true, true, false, false, true, true, true},
               {"V", V, false, false, true, true, true, true, false, false}};
  for (const auto& C : Cases) {
    Select(QLatin1String(C.Kind), C.Id);
    EXPECT_EQ(F->acAddDprt->isEnabled(), C.AddDprt) << C.Kind;
    EXPECT_EQ(F->acAddPlace->isEnabled(), C.AddPlace) << C.Kind;
    EXPECT_EQ(F->acAddDevice->isEnabled(), C.AddDevice) << C.Kind;
    EXPECT_EQ(F->acDevClone->isEnabled(), C.Clone) << C.Kind;
    EXPECT_EQ(F->acDelete->isEnabled(), C.Delete) << C.Kind << ": only a node without children";
    // The reason must be there exactly when the action is off, so an enabled Delete may not keep
    // an old one.
    EXPECT_EQ(F->acDelete->toolTip().startsWith(QStringLiteral("Удалить нельзя: ")), !C.Delete)
        << C.Kind << ": disabled, it says why";
    EXPECT_EQ(F->acPrint->isEnabled(), C.Print) << C.Kind;
    EXPECT_EQ(F->acUp->isEnabled(), C.Up) << C.Kind;
    EXPECT_EQ(F->acLabels->isEnabled(), C.Labels) << C.Kind;
  }
}

// A program is no node of the tree, so the device looks like a leaf and Delete stays on; the
// refusal has to come from the action itself.
TEST_P(PlacementActions, ADeviceWithSoftwareIsNotDeleted) {
  const int Pc = Kind(QStringLiteral("ПК"), "D");
  const int Os = Kind(QStringLiteral("ОС"), "S");
  const int W = Workplace(Department(QStringLiteral("Отдел")), QStringLiteral("Место"));
  const int V = Device(W, Pc, QStringLiteral("бухгалтера"));
  Component(V, Os, QStringLiteral("Astra"));
  Select(QStringLiteral("V"), V);
  Form()->acDelete->trigger();
  ASSERT_EQ(Messages.size(), 1) << "refused before any confirmation is asked";
  EXPECT_EQ(Messages[0].Title, QStringLiteral("Ошибка"));
  // The name is built from the kind and the device's own name, so ПК and бухгалтера give "ПК
  // бухгалтера".
  EXPECT_EQ(Messages[0].Text,
            QStringLiteral("Сначала нужно удалить программы устройства\r\"ПК бухгалтера\""));
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "DeviceUnit")")).toInt(), 1);
  EXPECT_EQ(SelectedId(), V);
}

// Three top-level departments share one tree, the first holding a workplace with one device. The
// steps take the tree apart leaf by leaf, so the later ones need what the earlier ones removed.
TEST_P(PlacementActions, DeletingSelectsTheParentOrTheNodeBefore) {
  const int Pc = Kind(QStringLiteral("ПК"), "D");
  const int D1 = Department(QStringLiteral("Первый"));
  const int W = Workplace(D1, QStringLiteral("Место"));
  const int V = Device(W, Pc, QStringLiteral("ПК"));
  const int D2 = Department(QStringLiteral("Второй"));
  const int D3 = Department(QStringLiteral("Третий"));
  TLayoutMainFM* F = Form();
  Select(QStringLiteral("V"), V);
  F->acDelete->trigger();
  EXPECT_EQ(SelectedKind(), QStringLiteral("W")) << "the parent";
  EXPECT_EQ(F->FTree->Find(QStringLiteral("V"), V), -1) << "removed without a reload";
  Select(QStringLiteral("D"), D3);
  F->acDelete->trigger();
  EXPECT_EQ(SelectedId(), D2) << "a top-level node: the one before";
  // With Answer false the confirmation is declined; it is set back before the same action runs
  // again on D2.
  Answer = false;
  Select(QStringLiteral("D"), D2);
  F->acDelete->trigger();
  EXPECT_EQ(SelectedId(), D2) << "cancel deletes nothing";
  Answer = true;
  F->acDelete->trigger();
  EXPECT_EQ(SelectedKind(), QStringLiteral("W"))
      << "the last descendant of the top-level node before";
  Select(QStringLiteral("W"), W);
  F->acDelete->trigger();
  // Deleting the workplace moves the selection to its department, now without children, so the
  // second trigger removes that one and empties the tree.
  F->acDelete->trigger();
  EXPECT_EQ(F->FTree->NodeCount(), 0);
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "Department")")).toInt(), 0);
}

TEST_P(PlacementActions, AddingFromAWorkplaceOrADevice) {
  const int Pc = Kind(QStringLiteral("ПК"), "D");
  const int D = Department(QStringLiteral("Отдел"));
  const int W = Workplace(D, QStringLiteral("Место"));
  const int V = Device(W, Pc, QStringLiteral("старый"));
  TLayoutMainFM* F = Form();
  // The device is selected, not its workplace, so the action has to go up one level to find where
  // the new device belongs.
  Select(QStringLiteral("V"), V);
  QString Shown;
  {
    TNextModal Helper([&](QWidget* Dialog) {
      auto* E = static_cast<TDeviceEditDG*>(Dialog);
      Shown = E->lcWork->currentText();
      E->lcKind->SetKeyValue(Pc);
      TypeText(E->edName, QStringLiteral("новый"));
      E->btSave->click();
    });
    F->acAddDevice->trigger();
  }
  EXPECT_EQ(Shown, QStringLiteral("Место")) << "the device's workplace";
  EXPECT_EQ(SelectedKind(), QStringLiteral("V"));
  EXPECT_EQ(SelectedId(),
            Value(QStringLiteral(R"(SELECT "IdDevice" FROM "DeviceUnit" WHERE "DevcName" = 'новый')"))
                .toInt())
      << "the new device is selected and shown";
  // Being current is not enough: the row must also be scrolled into the visible part of the tree.
  EXPECT_TRUE(F->tvPlace->visualRect(F->tvPlace->currentIndex()).intersects(F->tvPlace->viewport()->rect()));
  EXPECT_EQ(Value(QStringLiteral(
                      R"(SELECT "DevcIdWorkplace" FROM "DeviceUnit" WHERE "DevcName" = 'новый')"))
                .toInt(),
            W);
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "Used" FROM "DeviceUnit" WHERE "DevcName" = 'новый')"))
                .toInt(),
            1);

  Select(QStringLiteral("W"), W);
  {
    TNextModal Helper([&](QWidget* Dialog) {
      auto* E = static_cast<TWorkplaceEditDG*>(Dialog);
      // With a workplace selected a sibling is added, so the higher node offered is the
      // department.
      Shown = E->lcHigher->currentText();
      TypeText(E->edName, QStringLiteral("Второе место"));
      E->btSave->click();
    });
    F->acAddPlace->trigger();
  }
  EXPECT_EQ(Shown, QStringLiteral("Отдел"));
  EXPECT_EQ(SelectedKind(), QStringLiteral("W"));
  EXPECT_EQ(SelectedText(), QStringLiteral("Второе место")) << "the new workplace is selected";
  EXPECT_TRUE(Messages.isEmpty());
}

TEST_P(PlacementActions, UpAndDownKeepTheNodeSelected) {
  const int D = Department(QStringLiteral("Отдел"));
  const int A = Workplace(D, QStringLiteral("А")), B = Workplace(D, QStringLiteral("Б"));
  TLayoutMainFM* F = Form();
  Select(QStringLiteral("W"), A);
  F->acUp->trigger();
  EXPECT_EQ(SelectedId(), A) << "the first stays first and selected";
  F->acDown->trigger();
  EXPECT_EQ(SelectedId(), A);
  // Looked up after the moves, since an index taken before them might no longer fit the tree. The
  // order А, Б has become Б, А, so row 0 reads Б.
  const QModelIndex Parent = F->FTree->IndexOf(F->FTree->Find(QStringLiteral("D"), D));
  EXPECT_EQ(F->FTree->index(0, 0, Parent).data().toString(), QStringLiteral("Б"));
  (void)B;
}

TEST_P(PlacementActions, PrintOpensTheReportOfTheSelectedNode) {
  const int Pc = Kind(QStringLiteral("ПК"), "D");
  const int D = Department(QStringLiteral("Отдел"));
  const int W = Workplace(D, QStringLiteral("Место"));
  const int V = Device(W, Pc, QStringLiteral("ПК"));
  TLayoutMainFM* F = Form();
  Select(QStringLiteral("V"), V);
  F->acPrint->trigger();
  Select(QStringLiteral("W"), W);
  F->acPrint->trigger();
  F->acLabels->trigger();
  // The report of last moves takes no id, so its address does not depend on the selected
  // workplace.
  F->acLastMove->trigger();
  Select(QStringLiteral("D"), D);
  F->acLabels->trigger();
  const QString Base =
      QStringLiteral("https://reports/ReportServer/Pages/ReportViewer.aspx?%2fVantorix%2f");
  // arg is called on the tail before it is joined to Base, so it never meets the %2f there, which
  // it could take for a place marker.
  EXPECT_EQ(Opened, (QStringList{Base + QStringLiteral("device&rs:Command=Render&DV=%1").arg(V),
                                 Base + QStringLiteral("workplace&rs:Command=Render&WP=%1").arg(W),
                                 Base + QStringLiteral("labels&rs:Command=Render&WP=%1").arg(W),
                                 Base + QStringLiteral("last.move"),
                                 Base + QStringLiteral("labels&rs:Command=Render&DP=%1").arg(D)}));
}

// The catalogue menu of the component list opens the models catalogue at the
// current component's model and the firms catalogue for browsing only.
TEST_P(PlacementActions, TheCatalogueMenuOpensAtTheCurrentComponent) {
  const int Pc = Kind(QStringLiteral("ПК"), "D");
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int V = Device(Workplace(Department(QStringLiteral("Отдел")), QStringLiteral("Место")), Pc,
                       QStringLiteral("ПК"));
  Component(V, Ram, QStringLiteral("DDR4-8"));
  const int Second = Component(V, Ram, QStringLiteral("DDR4-16"));
  Select(QStringLiteral("V"), V);
  TLayoutMainFM* F = Form();
  // Two components of one kind differ only in their model, so the catalogue has to follow this
  // current row to show DDR4-16.
  F->frSet->taSet->Locate(QStringLiteral("ID"), Second);
  QString Model;
  {
    TNextModal Helper([&](QWidget* W) {
      auto* L = static_cast<TModelListDG*>(W);
      Model = L->taModel->FieldByName(QStringLiteral("ModlName"))->AsString();
      L->btExit->click();
    });
    F->frSet->acChainModel->trigger();
  }
  EXPECT_EQ(Model, QStringLiteral("DDR4-16"));
  // Starts true so that the check below fails if the dialog never opens.
  bool Pickable = true;
  {
    TNextModal Helper([&](QWidget* W) {
      auto* L = static_cast<TFirmListDG*>(W);
      Pickable = L->btBack->isEnabled();
      L->btExit->click();
    });
    F->frSet->acChainClient->trigger();
  }
  EXPECT_FALSE(Pickable);
}
