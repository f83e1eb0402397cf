/*
 * Lists the models of one kind and keeps three things in step: the kind selector, the selection
 * held in dmChain and the rows. ListArgs supplies the selector's kind as the query's KIND, so the
 * selector has to be set before Requery reads the list. FShowing marks changes made to the
 * selector by code, which would otherwise cause a read of their own.
 */
#include "dgModelList.h"

#include "DBControls.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "dgKindList.h"
#include "dgModelEdit.h"
#include "dmChainData.h"
#include "dmLookUpData.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>

TModelListDG::TModelListDG()
    : lcKind(new TDBLookupComboBox(this)), btKind(new QToolButton(this)), taModel(taList) {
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

  SetList(QStringLiteral("taModel"), QStringLiteral(R"(
      SELECT "IdModel", "ModlWeight", "ModlName", "ModlParametersValue", "ModlNote", "ModlKind",
             "ModlIdProducer", "DisplayParameters"
      FROM "Model" WHERE "ModlKind" = :KIND ORDER BY "ModlName")"),
          cmdText);
  taModel->Parameters().ParamByName(QStringLiteral("KIND")).SetDataType(ftSmallint);
  // Models are deleted through the list's own row, which the data set writes.
  taModel->SetReadOnly(false);
  taModel->SetUpdateTable(QStringLiteral("Model"), QStringLiteral("IdModel"));
  TListDelete Delete;
  Delete.After = adStay;
  SetProtocol(QStringLiteral("IdModel"), QStringLiteral("ModlName"), Delete);
  SetHistory(QStringLiteral("Model"));
  grList->SetColumns({{QStringLiteral("ModlName"), QStringLiteral("Номер"), 140},
                      {QStringLiteral("DisplayParameters"), QStringLiteral("Характеристики"), 286}});
  grList->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);

  SetOrdering("MoveModel");

  // FSort starts as msName, so this call gets past the early return in SetSort and really sets the
  // index, the marker and the buttons.
  SetSort(msWeight);
  connect(lcKind, &TDBLookupComboBox::KeyValueChanged, this, [this] {
    if (!FShowing) Guard([&] { Requery(-1); });
  });
  connect(btKind, &QToolButton::clicked, this, [this] { Guard([&] { KindCatalogue(); }); });
  connect(grList->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int Column) { Guard([&] { TitleClicked(Column); }); });
  resize(520, 400);
}

int TModelListDG::KindShown() const {
  // With no kind chosen the result is -1, which goes both into the query and, through EditEntry,
  // to the editor as the kind of a new model.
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
  // Column 0 is "ModlName" in the SetColumns call; a click on the other title returns to the
  // user's order.
  const TModelSort Mode = Column == 0 ? msName : msWeight;
  if (Mode == FSort) return;
  SetSort(Mode);
  Requery(-1);
}

TArgs TModelListDG::ListArgs() const {
  return {KindShown()};
}

void TModelListDG::ShowKind(int Kind) {
  // The chain is set first because KindType() is read from it, and the selector gets its class of
  // kinds before the key that must be among them. The rows are not re-read here: the caller
  // follows with Requery.
  dmChain->SetKind(Kind);
  FShowing = true;
  dmLookUp->SetKindType(dmChain->KindType());
  lcKind->SetKeyValue(Kind);
  FShowing = false;
}

void TModelListDG::FollowModel(int Model) {
  dmChain->SetModel(Model);
  ShowKind(dmChain->Kind());
}

void TModelListDG::ShowModel(int Model) {
  FollowModel(Model);
  Requery(Model);
}

bool TModelListDG::Run(int Model, TField* Back, int Kind) {
  TModelListDG* D = Instance();
  // Tag keeps the last position, so Run(-1, nullptr, 5) shows kind 5 and asks Requery for the
  // model remembered there. With Kind -1 the kind is taken from the model instead.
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
  // Set after the base class has updated its buttons, so that this rule has the last word: moving
  // a row changes the user's order, which name order does not show.
  btUp->setEnabled(FSort == msWeight);
  btDown->setEnabled(FSort == msWeight);
}

QVariant TModelListDG::EditEntry(const QVariant& Key) {
  if (!TModelEditDG::Run(Key.isValid() ? Key.toInt() : -1, KindShown())) return {};
  // The key is read back from the editor because a new model has none to pass in. Following it
  // before returning puts the selector on the saved kind, which may differ from the one shown.
  const int Model =
      TModelEditDG::Instance()->taData->FieldByName(QStringLiteral("IdModel"))->AsInteger();
  FollowModel(Model);
  return Model;
}

// The kinds catalogue opens at the shown kind; the list then shows the kind
// the user left the catalogue at, of whatever class.
void TModelListDG::KindCatalogue() {
  TKindListDG::Run(KindShown(), nullptr);
  const int Left = TKindListDG::Instance()->Tag();
  if (Left > 0) ShowKind(Left);
  Requery(-1);
}
