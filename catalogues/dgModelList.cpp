#include "dgModelList.h"

#include "DBControls.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "KovraTools.h"
#include "dgKindList.h"
#include "dgModelEdit.h"
#include "dmChainData.h"
#include "dmLookUpData.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QToolButton>

TModelListDG::TModelListDG()
    : lcKind(new TDBLookupComboBox(this)), btKind(new QToolButton(this)),
      taModel(new TDataSet(this)), btUp(new QToolButton(this)), btDown(new QToolButton(this)),
      spMove(new TDataSet(this)) {
  setObjectName(QStringLiteral("ModelListDG"));
  setWindowTitle(QStringLiteral("Модели"));
  lcKind->setObjectName(QStringLiteral("lcKind"));
  lcKind->SetListSource(dmLookUp->dsKind, QStringLiteral("ID"), QStringLiteral("Name"));
  lcKind->setMaxVisibleItems(16);
  btKind->setObjectName(QStringLiteral("btKind"));
  btKind->setIcon(ToolBarIcon(Img::Catalogues));
  btKind->setToolTip(QStringLiteral("Справочник типов"));
  TopBar()->addWidget(lcKind, 1);
  TopBar()->addWidget(btKind);

  taModel->setObjectName(QStringLiteral("taModel"));
  taModel->SetCommandText(QStringLiteral(R"(
      SELECT "IdModel", "ModlWeight", "ModlName", "ModlParametersValue", "ModlNote", "ModlKind",
             "ModlIdProducer", "DisplayParameters"
      FROM "Model" WHERE "ModlKind" = :KIND ORDER BY "ModlName")"));
  taModel->Parameters().ParamByName(QStringLiteral("KIND")).SetDataType(ftSmallint);
  taModel->SetUpdateTable(QStringLiteral("Model"), QStringLiteral("IdModel"));
  dsList->SetDataSet(taModel);
  grList->SetColumns({{QStringLiteral("ModlName"), QStringLiteral("Номер"), 140},
                      {QStringLiteral("DisplayParameters"), QStringLiteral("Характеристики"), 286}});
  grList->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

  btUp->setObjectName(QStringLiteral("btUp"));
  btUp->setIcon(ToolBarIcon(Img::Up));
  btUp->setToolTip(QStringLiteral("Поднять на одну\r\nстрочку вверх"));
  btUp->setEnabled(false);
  btDown->setObjectName(QStringLiteral("btDown"));
  btDown->setIcon(ToolBarIcon(Img::Down));
  btDown->setToolTip(QStringLiteral("Опустить на одну\r\nстрочку вниз"));
  btDown->setEnabled(false);
  ButtonBar()->insertWidget(ButtonBar()->indexOf(btDelete) + 1, btUp);
  ButtonBar()->insertWidget(ButtonBar()->indexOf(btUp) + 1, btDown);

  spMove->setObjectName(QStringLiteral("spMove"));
  spMove->SetCommandType(cmdStoredProc);
  spMove->SetCommandText(QStringLiteral("MoveModel;1"));

  SetSort(msWeight);
  connect(lcKind, &TDBLookupComboBox::KeyValueChanged, this, [this] {
    if (!FShowing) Guard([&] { Requery(-1); });
  });
  connect(btKind, &QToolButton::clicked, this, [this] { Guard([&] { KindCatalogue(); }); });
  connect(btUp, &QToolButton::clicked, this, [this] { Guard([&] { Move(-1); }); });
  connect(btDown, &QToolButton::clicked, this, [this] { Guard([&] { Move(1); }); });
  connect(grList->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int Column) { Guard([&] { TitleClicked(Column); }); });
  connect(grList, &TDBGrid::RowDoubleClicked, this, [this] {
    if (btEdit->isEnabled()) btEdit->click();
  });
  resize(520, 400);
}

TModelListDG* TModelListDG::Instance() {
  return SingleDialog<TModelListDG>();
}

int TModelListDG::KindShown() const {
  const QVariant Key = lcKind->KeyValue();
  return Key.isValid() ? Key.toInt() : -1;
}

void TModelListDG::SetSort(TModelSort Mode) {
  if (Mode == FSort) return;
  FSort = Mode;
  taModel->SetIndexFieldNames(Mode == msName ? QStringLiteral("ModlName")
                                             : QStringLiteral("ModlWeight"));
  // "Номер" shows the up marker in name order, "Характеристики" the down
  // marker in the user's order.
  grList->SetSortMarkers({Mode == msName ? TSortMarker{0, false} : TSortMarker{1, true}});
  UpdateButtons();
}

void TModelListDG::TitleClicked(int Column) {
  const TModelSort Mode = Column == 0 ? msName : msWeight;
  if (Mode == FSort) return;
  SetSort(Mode);
  Requery(-1);
}

void TModelListDG::Requery(int Model) {
  TBusy Busy;
  if (Model < 0 && HasRecords(taModel))
    Model = taModel->FieldByName(QStringLiteral("IdModel"))->AsInteger();
  OpenWithParams(taModel, {KindShown()});
  taModel->Locate(QStringLiteral("IdModel"), Model);
  UpdateButtons();
}

void TModelListDG::ShowKind(int Kind) {
  dmChain->SetKind(Kind);
  FShowing = true;
  dmLookUp->SetKindType(dmChain->KindType());
  lcKind->SetKeyValue(Kind);
  FShowing = false;
}

void TModelListDG::ShowModel(int Model) {
  dmChain->SetModel(Model);
  ShowKind(dmChain->Kind());
  Requery(Model);
}

bool TModelListDG::Run(int Model, TField* Back, int Kind) {
  TModelListDG* D = Instance();
  if (Model == -1) Model = D->Tag();
  if (Kind == -1) {
    D->ShowModel(Model);
  } else {
    D->ShowKind(Kind);
    D->Requery(Model);
  }
  D->SetSort(msWeight);
  D->SetField(Back);
  return D->ShowModal();
}

void TModelListDG::UpdateButtons() {
  TBASEListDG::UpdateButtons();
  btUp->setEnabled(FSort == msWeight);
  btDown->setEnabled(FSort == msWeight);
}

void TModelListDG::Move(int Direction) {
  if (!HasRecords(taModel)) return;
  ExecWithParams(spMove, {taModel->FieldByName(QStringLiteral("IdModel"))->AsInteger(), Direction});
  Requery(-1);
}

void TModelListDG::EditModel(int ID) {
  if (!TModelEditDG::Run(ID, KindShown())) return;
  // A model moved to another kind is followed there.
  ShowModel(TModelEditDG::Instance()->taData->FieldByName(QStringLiteral("IdModel"))->AsInteger());
}

void TModelListDG::InsertClicked() {
  EditModel(-1);
}

void TModelListDG::EditClicked() {
  if (HasRecords(taModel)) EditModel(taModel->FieldByName(QStringLiteral("IdModel"))->AsInteger());
}

void TModelListDG::DeleteClicked() {
  if (!HasRecords(taModel) ||
      !ConfirmDelete(taModel->FieldByName(QStringLiteral("ModlName"))->AsString()))
    return;
  taModel->Delete();
  Requery(-1);
}

// The kinds catalogue opens at the shown kind; the list then shows the kind
// the user left the catalogue at, of whatever class.
void TModelListDG::KindCatalogue() {
  TKindListDG::Run(KindShown(), nullptr);
  const int Left = TKindListDG::Instance()->Tag();
  if (Left > 0) ShowKind(Left);
  Requery(-1);
}

void TModelListDG::BackClicked() {
  SetBackValue(taModel->FieldByName(QStringLiteral("IdModel"))->Value());
}
