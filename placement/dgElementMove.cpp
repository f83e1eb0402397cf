/*
 * Shows where a component has stood and moves it to another device. The list dialog loads its rows
 * for the component held in FSet, and its insert handler opens the edit dialog, then reloads the
 * rows if a move was stored. The edit dialog binds a device box to the component's CompleteSet row
 * and runs a document procedure before the row itself is saved. Both dialogs come from
 * SingleDialog, so each Run loads the data for its component before showing the window.
 */
#include "dgElementMove.h"

#include "DBControls.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "dgDeviceEdit.h"
#include "dmLookUpData.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

// taMove is a second name for the inherited taList, so SetList and the code here work on the same
// data set.
TElementMoveListDG::TElementMoveListDG() : taMove(taList) {
  setObjectName(QStringLiteral("ElementMoveListDG"));
  setWindowTitle(QStringLiteral("Перемещения"));
  SetList(QStringLiteral("taMove"), QStringLiteral("GridDisplacement;1"), cmdStoredProc);
  taMove->AddField(QStringLiteral("ID"), ftInteger)->SetReadOnly(true);
  taMove->AddField(QStringLiteral("Moving"), ftDateTime)
      ->SetDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
  taMove->AddField(QStringLiteral("Place"), ftString, 500)->SetReadOnly(true);
  TDBGridColumn Moving(QStringLiteral("Moving"), QString(), 105, Qt::AlignRight | Qt::AlignTop,
                       true);
  grList->SetColumns({Moving, {QStringLiteral("Place")}});
  grList->SetShowTitles(false);
  grList->SetFitColumns(true);
  grList->setWordWrap(true);
  // Place can run to 500 characters and wraps, so each row gets three text lines and 4 pixels:
  // with a line spacing of 15 that is 49.
  grList->verticalHeader()->setDefaultSectionSize(3 * grList->fontMetrics().lineSpacing() + 4);
  btEdit->hide();
  btDelete->hide();
  btBack->hide();
  resize(520, 320);
}

TElementMoveListDG* TElementMoveListDG::Instance() {
  return SingleDialog<TElementMoveListDG>();
}

bool TElementMoveListDG::Run(int CompSet) {
  TElementMoveListDG* D = Instance();
  // InsertClicked reads FSet while the dialog is open, so it has to be set before ShowModal.
  D->FSet = CompSet;
  OpenWithParams(D->taMove, {CompSet});
  // A move is detected by the row count: 4 rows before and 5 after give true, and closing the list
  // without a move gives false.
  const int Before = D->taMove->RecordCount();
  D->ShowModal();
  return D->taMove->RecordCount() != Before;
}

void TElementMoveListDG::InsertClicked() {
  if (TElementMoveEditDG::Run(FSet)) OpenWithParams(taMove, {FSet});
}

TElementMoveEditDG::TElementMoveEditDG()
    : lcDevice(new TDBLookupComboBox(this)), btFind(new QToolButton(this)),
      spDocument(ProcedureDataSet(this, "spDocument", "ExeElementMoveDocument", false)) {
  setObjectName(QStringLiteral("ElementMoveEditDG"));
  setWindowTitle(QStringLiteral("Перемещение"));
  taData->SetCommandText(QStringLiteral(
      R"(SELECT "IdComponent", "CmplIdDevice" FROM "CompleteSet" WHERE "IdComponent" = :ID)"));
  taData->Parameters().ParamByName(QStringLiteral("ID")).SetDataType(ftInteger);
  taData->AddField(QStringLiteral("IdComponent"), ftInteger)->SetReadOnly(true);
  taData->AddField(QStringLiteral("CmplIdDevice"), ftInteger);
  // IdComponent is the key of the update and stays read-only, so a save can change nothing but the
  // device of this one row.
  taData->SetUpdateTable(QStringLiteral("CompleteSet"), QStringLiteral("IdComponent"));

  lcDevice->setObjectName(QStringLiteral("lcDevice"));
  lcDevice->SetListSource(dmLookUp->dsDevice, QStringLiteral("ID"), QStringLiteral("Name"));
  lcDevice->setMaxVisibleItems(16);
  btFind->setObjectName(QStringLiteral("btFind"));
  btFind->setIcon(ToolBarIcon(Img::Find));
  btFind->setToolTip(QStringLiteral("Поиск"));
  Controls()->addWidget(Caption(QStringLiteral("Устройство"), "CmplIdDevice"), 0, 0);
  Controls()->addWidget(lcDevice, 0, 1);
  Controls()->addWidget(btFind, 0, 2);
  lcDevice->SetDataSource(dsData);
  lcDevice->SetDataField(QStringLiteral("CmplIdDevice"));
  connect(btFind, &QToolButton::clicked, this, [this] {
    Guard([&] { TDeviceFindDG::Run(taData->FieldByName(QStringLiteral("CmplIdDevice"))); });
  });
  resize(460, 100);
}

TElementMoveEditDG* TElementMoveEditDG::Instance() {
  return SingleDialog<TElementMoveEditDG>();
}

bool TElementMoveEditDG::Run(int CompSet) {
  TElementMoveEditDG* D = Instance();
  // The device list is opened for this component before its row, so the box has its choices when
  // the current device arrives.
  OpenWithParams(dmLookUp->taDevice, {CompSet, 0});
  OpenWithParams(D->taData, {CompSet});
  // A component that is gone has no device to change.
  const bool Found = !D->taData->IsEmpty();
  D->lcDevice->setEnabled(Found);
  D->btFind->setEnabled(Found);
  return D->ShowModal();
}

void TElementMoveEditDG::Save() {
  // The state is dsEdit only once the row has been changed, so saving an untouched dialog makes no
  // document. The procedure gets just the component's key and runs before the base class saves the
  // row.
  if (taData->State() == dsEdit)
    ExecWithParams(spDocument, {taData->FieldByName(QStringLiteral("IdComponent"))->AsInteger()});
  TBaseEditDG::Save();
}
