/*
 * Edits one Model row and works out its stored name when saving. Run prepares the two lookup
 * lists, opens the model or begins a new one, and shows the dialog. The kind box offers only one
 * class of kinds at a time, which ShowKindsOf sets through the shared dmChain and dmLookUp
 * modules. The catalogue buttons write the chosen kind or firm straight into the record and then
 * bring the matching lookup up to date. Save has the CalcModelName procedure build the name before
 * the base class stores the record.
 */
#include "dgModelEdit.h"

#include "DBControls.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "dgFirmList.h"
#include "dgKindList.h"
#include "dmChainData.h"
#include "dmLookUpData.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

TModelEditDG::TModelEditDG()
    : lcKind(new TDBLookupComboBox(this)), btKind(new QToolButton(this)),
      lcProd(new TDBLookupComboBox(this)), btFirm(new QToolButton(this)),
      edNumber(new TDBEdit(this)),
      cbNameOnly(new TDBCheckBox(QStringLiteral("Только номер"), this)),
      edParameters(new TDBEdit(this)), edNote(new TDBEdit(this)),
      spName(ProcedureDataSet(this, "spName", "CalcModelName", false)) {
  setObjectName(QStringLiteral("ModelEditDG"));
  setWindowTitle(QStringLiteral("Модель"));
  taData->SetCommandText(QStringLiteral(R"(SELECT * FROM "Model" WHERE "IdModel" = :ID)"));
  taData->Parameters().ParamByName(QStringLiteral("ID")).SetDataType(ftInteger);
  taData->AddField(QStringLiteral("IdModel"), ftInteger)->SetReadOnly(true);
  taData->AddField(QStringLiteral("ModlKind"), ftSmallint);
  taData->AddField(QStringLiteral("ModlWeight"), ftInteger);
  taData->AddField(QStringLiteral("ModlIdProducer"), ftInteger);
  taData->AddField(QStringLiteral("ModlNumber"), ftString, 30);
  // ModlName has no box in the dialog: Save fills it from the procedure's result.
  taData->AddField(QStringLiteral("ModlName"), ftString, 60);
  taData->AddField(QStringLiteral("ModlNameOnly"), ftBoolean);
  taData->AddField(QStringLiteral("ModlParametersValue"), ftString, 100);
  taData->AddField(QStringLiteral("ModlNote"), ftString, 100);
  taData->AddField(QStringLiteral("DisplayParameters"), ftString, 203)->SetReadOnly(true);
  taData->SetUpdateTable(QStringLiteral("Model"), QStringLiteral("IdModel"));

  lcKind->setObjectName(QStringLiteral("lcKind"));
  lcKind->SetListSource(dmLookUp->dsKind, QStringLiteral("ID"), QStringLiteral("Name"));
  btKind->setObjectName(QStringLiteral("btKind"));
  btKind->setIcon(ToolBarIcon(Img::Catalogues));
  btKind->setToolTip(QStringLiteral("Справочник типов"));
  lcProd->setObjectName(QStringLiteral("lcProd"));
  lcProd->SetListSource(dmLookUp->dsClient, QStringLiteral("ID"), QStringLiteral("Name"));
  // A model may have no producer; Save handles the empty value.
  lcProd->SetDeleteClears(true);
  btFirm->setObjectName(QStringLiteral("btFirm"));
  btFirm->setIcon(ToolBarIcon(Img::Catalogues));
  btFirm->setToolTip(QStringLiteral("Справочник производителей"));
  edNumber->setObjectName(QStringLiteral("edNumber"));
  cbNameOnly->setObjectName(QStringLiteral("cbNameOnly"));
  edParameters->setObjectName(QStringLiteral("edParameters"));
  edNote->setObjectName(QStringLiteral("edNote"));

  QGridLayout* G = Controls();
  G->addWidget(Caption(QStringLiteral("Тип"), "ModlKind"), 0, 0);
  G->addWidget(lcKind, 0, 1);
  G->addWidget(btKind, 0, 2);
  G->addWidget(Caption(QStringLiteral("Производитель"), "ModlIdProducer"), 1, 0);
  G->addWidget(lcProd, 1, 1);
  G->addWidget(btFirm, 1, 2);
  G->addWidget(Caption(QStringLiteral("Номер модели"), "ModlNumber"), 2, 0);
  G->addWidget(edNumber, 2, 1);
  G->addWidget(cbNameOnly, 3, 1);
  G->addWidget(Caption(QStringLiteral("Характеристики"), "ModlParametersValue"), 4, 0);
  G->addWidget(edParameters, 4, 1, 1, 2);
  G->addWidget(Caption(QStringLiteral("Примечание"), "ModlNote"), 5, 0);
  G->addWidget(edNote, 5, 1, 1, 2);
  // The kind comes after the note in the tab order, as Run normally fills it in for a new model
  // and puts the focus on the number.
  setTabOrder(lcProd, edNumber);
  setTabOrder(edNumber, cbNameOnly);
  setTabOrder(cbNameOnly, edParameters);
  setTabOrder(edParameters, edNote);
  setTabOrder(edNote, lcKind);
  setTabOrder(lcKind, btCancel);
  setTabOrder(btCancel, btSave);

  lcKind->SetDataSource(dsData);
  lcKind->SetDataField(QStringLiteral("ModlKind"));
  lcProd->SetDataSource(dsData);
  lcProd->SetDataField(QStringLiteral("ModlIdProducer"));
  edNumber->SetDataSource(dsData);
  edNumber->SetDataField(QStringLiteral("ModlNumber"));
  cbNameOnly->SetDataSource(dsData);
  cbNameOnly->SetDataField(QStringLiteral("ModlNameOnly"));
  edParameters->SetDataSource(dsData);
  edParameters->SetDataField(QStringLiteral("ModlParametersValue"));
  edNote->SetDataSource(dsData);
  edNote->SetDataField(QStringLiteral("ModlNote"));

  connect(btKind, &QToolButton::clicked, this, [this] { Guard([&] { KindCatalogue(); }); });
  connect(btFirm, &QToolButton::clicked, this, [this] { Guard([&] { FirmCatalogue(); }); });
  resize(480, 230);
}

TModelEditDG* TModelEditDG::Instance() {
  return SingleDialog<TModelEditDG>();
}

// KindType answers for the kind last given to SetKind, so the two calls must stay in this order.
// The lookup is then narrowed to that class.
void TModelEditDG::ShowKindsOf(int Kind) {
  dmChain->SetKind(Kind);
  dmLookUp->SetKindType(dmChain->KindType());
}

// Both lookup lists are made ready before the model is opened, so the boxes can show names for its
// keys. The kinds offered follow KindID and not the kind stored in the model, so for an existing
// model the caller has to pass a kind of the same class. KindID is written to the record only when
// the model is new.
bool TModelEditDG::Run(int ID, int KindID) {
  TModelEditDG* D = Instance();
  OpenWithParams(dmLookUp->taClient);
  D->ShowKindsOf(KindID);
  OpenWithParams(D->taData, {ID});
  if (D->taData->IsEmpty()) {
    D->taData->Insert();
    // Without a kind (an empty catalogue) the user picks one in the box.
    if (KindID > 0) D->taData->FieldByName(QStringLiteral("ModlKind"))->SetValue(KindID);
  }
  D->edNumber->setFocus();
  return D->ShowModal();
}

// The name is recalculated only while the record is being edited or inserted; in another state the
// fields stay untouched and the call goes straight to the base class. For number "X-100" with
// producer 0, the producer becomes Null, the number-only flag is set, and the procedure gets
// "X-100", true and Null.
void TModelEditDG::Save() {
  if (taData->State() == dsEdit || taData->State() == dsInsert) {
    TField* Producer = taData->FieldByName(QStringLiteral("ModlIdProducer"));
    TField* NameOnly = taData->FieldByName(QStringLiteral("ModlNameOnly"));
    // A model without producer is named by its number alone; the producer
    // column refers to the firms, so "none" is Null.
    if (Producer->IsNull() || Producer->AsInteger() <= 0) {
      // Both fields change before the procedure is called, because it takes its arguments from
      // them.
      Producer->Clear();
      NameOnly->SetValue(true);
    }
    // The arguments are passed by position: number, number-only flag, producer.
    ExecWithParams(spName, {taData->FieldByName(QStringLiteral("ModlNumber"))->Value(),
                            NameOnly->AsBoolean(), Producer->Value()});
    // The name comes back in the output parameter @Name, not as a row, and has to be in the record
    // before it is posted.
    taData->FieldByName(QStringLiteral("ModlName"))
        ->SetValue(spName->Parameters().ParamByName(QStringLiteral("@Name")).Value());
  }
  // Comes last, so that the calculated name is stored together with the other changes.
  TBaseEditDG::Save();
}

// With no kind set, -1 makes the catalogue open at the kind that was current when it last closed.
// Leaving it without a choice keeps both the field and the offered kinds as they are.
void TModelEditDG::KindCatalogue() {
  TField* Kind = taData->FieldByName(QStringLiteral("ModlKind"));
  if (!TKindListDG::Run(Kind->IsNull() ? -1 : Kind->AsInteger(), Kind)) return;
  // The chosen kind may be of another class: offer the kinds of its class.
  ShowKindsOf(Kind->AsInteger());
}

// The firm list is reopened after a choice, so that a firm just added in the catalogue has a name
// to show in the box.
void TModelEditDG::FirmCatalogue() {
  TField* Producer = taData->FieldByName(QStringLiteral("ModlIdProducer"));
  if (TFirmListDG::Run(Producer->IsNull() ? -1 : Producer->AsInteger(), Producer))
    OpenWithParams(dmLookUp->taClient);
}
