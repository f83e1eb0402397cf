/*
 * Edits one component of a device in a modal dialog bound field by field to a "CompleteSet" row.
 * Run opens the row or starts a new one, sets the lists behind the boxes in dmLookUp and shows the
 * dialog; Save stores the row and then executes ExeElementMoveDocument. Kind and model hang
 * together: the chosen kind decides which models are listed, and the current model record supplies
 * the note below the model box. The model catalogue and the search can change model and kind at
 * once, so FKindSuspended holds back the reaction to lcKind until both lists fit.
 */
#include "dgCompleteSetEdit.h"

#include "BusyCursor.h"
#include "DBControls.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "KovraDateTime.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "dgDocumentList.h"
#include "dgKindList.h"
#include "dgModelFind.h"
#include "dgModelList.h"
#include "dmChainData.h"
#include "dmLookUpData.h"

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

QToolButton* Glyph(QWidget* Parent, const char* Name, int Icon, const QString& Hint) {
  auto* B = new QToolButton(Parent);
  B->setObjectName(QLatin1String(Name));
  B->setIcon(ToolBarIcon(Icon));
  B->setToolTip(Hint);
  return B;
}

// Read-only, without focus and in the window's colour: such a box shows derived text, like the
// date in words, and takes no input.
QLineEdit* Grey(QWidget* Parent, const char* Name) {
  auto* E = new QLineEdit(Parent);
  E->setObjectName(QLatin1String(Name));
  E->setReadOnly(true);
  E->setFocusPolicy(Qt::NoFocus);
  E->setStyleSheet(QStringLiteral("background: palette(window);"));
  return E;
}

} // namespace

TCompleteSetEditDG::TCompleteSetEditDG()
    : lcKind(new TDBLookupComboBox(this)),
      sbKind(Glyph(this, "sbKind", Img::Catalogues, QStringLiteral("Справочник типов"))),
      lcModel(new TDBLookupComboBox(this)),
      sbFindModel(Glyph(this, "sbFindModel", Img::Find, QStringLiteral("Справочник моделей"))),
      sbModel(Glyph(this, "sbModel", Img::Catalogues, QStringLiteral("Справочник моделей"))),
      edModelNote(Grey(this, "edModelNote")), edNumberMan(new TDBEdit(this)),
      edDateManText(Grey(this, "edDateManText")), edDateMan(new TDBDateEdit(this)),
      edNumberSeller(new TDBEdit(this)), edWarranty(new TDBEdit(this)),
      edNumberDIT(new TDBEdit(this)), edDataSet(new TDBDateEdit(this)),
      lcDoc(new TDBLookupComboBox(this)),
      sbDoc(Glyph(this, "sbDoc", Img::Catalogues, QStringLiteral("Справочник документов"))),
      dbeSpecPos(new TDBEdit(this)), dbeSpecPrice(new TDBEdit(this)),
      btClear(Glyph(this, "btClear", Img::Clear, QStringLiteral("Очистка."))),
      spDocument(ProcedureDataSet(this, "spDocument", "ExeElementMoveDocument", false)) {
  setObjectName(QStringLiteral("CompleteSetEditDG"));
  setWindowTitle(QStringLiteral("Компонент"));
  // Run fills :ID with the component's key, and an empty result is its sign to start a new one.
  taData->SetCommandText(
      QStringLiteral(R"(SELECT * FROM "CompleteSet" WHERE "IdComponent" = :ID)"));
  taData->Parameters().ParamByName(QStringLiteral("ID")).SetDataType(ftInteger);
  taData->AddField(QStringLiteral("IdComponent"), ftInteger)->SetReadOnly(true);
  taData->AddField(QStringLiteral("CmplIdDevice"), ftInteger);
  taData->AddField(QStringLiteral("ModelKind"), ftSmallint);
  taData->AddField(QStringLiteral("CmplIdModel"), ftInteger);
  taData->AddField(QStringLiteral("NumberManufact"), ftString, 50);
  taData->AddField(QStringLiteral("DateManufact"), ftDateTime);
  taData->AddField(QStringLiteral("NumberSeller"), ftString, 50);
  taData->AddField(QStringLiteral("Warranty"), ftSmallint);
  taData->AddField(QStringLiteral("DateSeller"), ftDateTime);
  taData->AddField(QStringLiteral("CmplNumber"), ftString, 50);
  taData->AddField(QStringLiteral("CmplDateSet"), ftDateTime);
  taData->AddField(QStringLiteral("DocumentId"), ftInteger);
  taData->AddField(QStringLiteral("DocumentPosition"), ftSmallint);
  taData->AddField(QStringLiteral("Price"), ftCurrency);
  taData->SetUpdateTable(QStringLiteral("CompleteSet"), QStringLiteral("IdComponent"));

  lcKind->setObjectName(QStringLiteral("lcKind"));
  lcKind->SetListSource(dmLookUp->dsKind, QStringLiteral("ID"), QStringLiteral("Name"));
  lcKind->SetAllowTyping(true);
  lcModel->setObjectName(QStringLiteral("lcModel"));
  lcModel->SetListSource(dmLookUp->dsModel, QStringLiteral("ID"), QStringLiteral("Name"));
  lcModel->SetAllowTyping(true);
  lcDoc->setObjectName(QStringLiteral("lcDoc"));
  lcDoc->SetListSource(dmLookUp->dsDocument, QStringLiteral("ID"), QStringLiteral("Name"));
  edNumberMan->setObjectName(QStringLiteral("edNumberMan"));
  edDateMan->setObjectName(QStringLiteral("edDateMan"));
  edNumberSeller->setObjectName(QStringLiteral("edNumberSeller"));
  edWarranty->setObjectName(QStringLiteral("edWarranty"));
  edWarranty->setMaximumWidth(60);
  edNumberDIT->setObjectName(QStringLiteral("edNumberDIT"));
  edDataSet->setObjectName(QStringLiteral("edDataSet"));
  dbeSpecPos->setObjectName(QStringLiteral("dbeSpecPos"));
  dbeSpecPrice->setObjectName(QStringLiteral("dbeSpecPrice"));

  QGridLayout* G = Controls();
  G->addWidget(Caption(QStringLiteral("Тип"), "ModelKind"), 0, 0);
  G->addWidget(lcKind, 0, 1);
  G->addWidget(sbKind, 0, 2);

  auto* Model = new QGroupBox(QStringLiteral(" Модель "), this);
  auto* GM = new QGridLayout(Model);
  GM->addWidget(lcModel, 0, 0);
  GM->addWidget(sbFindModel, 0, 1);
  GM->addWidget(sbModel, 0, 2);
  GM->addWidget(edModelNote, 1, 0, 1, 3);
  G->addWidget(Model, 1, 0, 1, 3);

  auto* Maker = new QGroupBox(QStringLiteral(" Производитель "), this);
  auto* GP = new QGridLayout(Maker);
  GP->addWidget(Caption(QStringLiteral("Серийный номер"), "NumberManufact"), 0, 0);
  GP->addWidget(edNumberMan, 0, 1, 1, 2);
  GP->addWidget(Caption(QStringLiteral("Изготовлено"), "DateManufact"), 1, 0);
  GP->addWidget(edDateManText, 1, 1);
  GP->addWidget(edDateMan, 1, 2);
  G->addWidget(Maker, 2, 0, 1, 3);

  auto* Seller = new QGroupBox(QStringLiteral(" Продавец "), this);
  auto* GS = new QGridLayout(Seller);
  GS->addWidget(Caption(QStringLiteral("Номер"), "NumberSeller"), 0, 0);
  GS->addWidget(edNumberSeller, 0, 1);
  GS->addWidget(Caption(QStringLiteral("Гарантия"), "Warranty"), 0, 2);
  GS->addWidget(edWarranty, 0, 3);
  GS->addWidget(new QLabel(QStringLiteral("месяцев"), Seller), 0, 4);
  G->addWidget(Seller, 3, 0, 1, 3);

  auto* Own = new QGridLayout;
  Own->addWidget(Caption(QStringLiteral("Дополнение номера от ОИТ"), "CmplNumber"), 0, 0);
  Own->addWidget(edNumberDIT, 0, 1);
  Own->addWidget(Caption(QStringLiteral("Установлено"), "CmplDateSet"), 0, 2);
  Own->addWidget(edDataSet, 0, 3);
  G->addLayout(Own, 4, 0, 1, 3);

  auto* Doc = new QGroupBox(QStringLiteral(" Документ "), this);
  auto* GD = new QGridLayout(Doc);
  GD->addWidget(lcDoc, 0, 0, 1, 5);
  GD->addWidget(sbDoc, 0, 5);
  GD->addWidget(Caption(QStringLiteral("Поз. №"), "DocumentPosition"), 1, 0);
  GD->addWidget(dbeSpecPos, 1, 1);
  GD->addWidget(Caption(QStringLiteral("Цена"), "Price"), 1, 2);
  GD->addWidget(dbeSpecPrice, 1, 3);
  GD->addWidget(btClear, 1, 5);
  G->addWidget(Doc, 5, 0, 1, 3);

  const QList<std::pair<QWidget*, const char*>> Bound = {{lcKind, "ModelKind"},
                                                         {lcModel, "CmplIdModel"},
                                                         {edNumberMan, "NumberManufact"},
                                                         {edDateMan, "DateManufact"},
                                                         {edNumberSeller, "NumberSeller"},
                                                         {edWarranty, "Warranty"},
                                                         {edNumberDIT, "CmplNumber"},
                                                         {edDataSet, "CmplDateSet"},
                                                         {lcDoc, "DocumentId"},
                                                         {dbeSpecPos, "DocumentPosition"},
                                                         {dbeSpecPrice, "Price"}};
  // The list holds QWidget pointers while binding goes through TFieldControl, hence the cast. Its
  // result is used untested, so whatever is added to the list has to derive from TFieldControl
  // too.
  for (const auto& [W, Field] : Bound) {
    auto* C = dynamic_cast<TFieldControl*>(W);
    C->SetDataSource(dsData);
    C->SetDataField(QLatin1String(Field));
  }

  // While the flag is up, the method that raised it sets kind and models itself; reacting here
  // would reload the models in the middle of that.
  connect(lcKind, &TDBLookupComboBox::KeyValueChanged, this, [this] {
    if (!FKindSuspended) Guard([&] { KindChanged(); });
  });
  connect(lcModel, &TDBLookupComboBox::KeyValueChanged, this, [this] { ModelChanged(); });
  connect(edDateMan, &TDBDateEdit::ValueChanged, this, [this](const QDate& Date) {
    edDateManText->setText(Date.isValid() ? DateInWords(Date) : QString());
  });
  connect(sbKind, &QToolButton::clicked, this, [this] { Guard([&] { KindCatalogue(); }); });
  connect(sbModel, &QToolButton::clicked, this, [this] { Guard([&] { ModelCatalogue(); }); });
  connect(sbFindModel, &QToolButton::clicked, this, [this] { Guard([&] { FindModel(); }); });
  connect(sbDoc, &QToolButton::clicked, this, [this] { Guard([&] { DocumentCatalogue(); }); });
  connect(btClear, &QToolButton::clicked, this, [this] { Guard([&] { ClearDocument(); }); });
  resize(520, 470);
}

TCompleteSetEditDG* TCompleteSetEditDG::Instance() {
  return SingleDialog<TCompleteSetEditDG>();
}

// Opens the row by CompSet; if none comes back, one is inserted for Device with the current time
// as its installation date. KindType limits the kind box in both cases.
bool TCompleteSetEditDG::Run(int CompSet, int Device, const QString& KindType) {
  TCompleteSetEditDG* D = nullptr;
  {
    // Lives only to the end of this block, so it is gone before ShowModal starts to wait for the
    // user.
    TBusy Busy;
    D = Instance();
    dmLookUp->SetKindType(KindType);
    OpenWithParams(D->taData, {CompSet});
    if (D->taData->IsEmpty()) {
      D->taData->Insert();
      D->taData->FieldByName(QStringLiteral("CmplIdDevice"))->SetValue(Device);
      D->taData->FieldByName(QStringLiteral("CmplDateSet"))->SetValue(QDateTime::currentDateTime());
      // The note is not bound to a field, so opening another row does not empty it by itself.
      D->edModelNote->clear();
    }
    // Called directly so that the model list fits this row's kind even if opening it raised no
    // change signal from lcKind.
    D->KindChanged();
    OpenWithParams(dmLookUp->taDocument);
  }
  D->lcKind->setFocus();
  return D->ShowModal();
}

// The models of the chosen kind; a model not among them shows nothing.
void TCompleteSetEditDG::KindChanged() {
  // No kind chosen is passed on as -1. The note goes when the model box ends up blank, since a
  // model of another kind has no text in the new list.
  const QVariant Kind = lcKind->KeyValue();
  dmLookUp->SetKind(Kind.isValid() ? Kind.toInt() : -1);
  if (lcModel->currentText().isEmpty()) edModelNote->clear();
}

void TCompleteSetEditDG::ModelChanged() {
  TDataSet* Models = dmLookUp->taModel;
  // The note is read from the current record of taModel, so that record has to be the one the box
  // shows. An index of -1 or an empty list gives an empty note.
  edModelNote->setText(lcModel->currentIndex() >= 0 && HasRecords(Models)
                           ? Models->FieldByName(QStringLiteral("Parameters"))->AsString()
                           : QString());
}

// The kind box offers the kinds of the class, that kind chosen, and the model
// box the models of the kind.
void TCompleteSetEditDG::ShowKindOf(int Kind, const QString& KindType) {
  // Setting ModelKind below can make lcKind signal a change, and KindChanged would then run in the
  // middle of this. TResume lowers the flag on every way out, an exception included.
  FKindSuspended = true;
  struct TResume {
    bool& Flag;
    ~TResume() { Flag = false; }
  } Resume{FKindSuspended};
  // From wide to narrow: the class decides the kinds on offer, the kind decides the models, and
  // only then is the field set, so that its value is already among the listed kinds.
  dmLookUp->SetKindType(KindType);
  dmLookUp->SetKind(Kind);
  SetFieldValue(taData->FieldByName(QStringLiteral("ModelKind")), Kind);
  // ModelChanged reads the list's current record, which must first be brought to the model in the
  // field; in the reverse order the note could belong to another model.
  lcModel->SyncListRecord();
  ModelChanged();
}

// The present kind goes in as a number, -1 when there is none, along with the ModelKind field
// itself. FKindSuspended stays down, so a change signalled by lcKind refreshes the models through
// KindChanged.
void TCompleteSetEditDG::KindCatalogue() {
  const QVariant Kind = lcKind->KeyValue();
  TKindListDG::Run(Kind.isValid() ? Kind.toInt() : -1,
                   taData->FieldByName(QStringLiteral("ModelKind")));
}

void TCompleteSetEditDG::ModelCatalogue() {
  TField* Model = taData->FieldByName(QStringLiteral("CmplIdModel"));
  const QVariant Kind = lcKind->KeyValue();
  // Held up while the catalogue is open, because ShowKindOf brings kind and model in step
  // afterwards. The flag has to come down on an exception too, or later changes in lcKind would go
  // on being ignored.
  FKindSuspended = true;
  bool Chosen = false;
  try {
    Chosen = TModelListDG::Run(Model->IsNull() ? -1 : Model->AsInteger(), Model,
                               Kind.isValid() ? Kind.toInt() : -1);
  } catch (...) {
    FKindSuspended = false;
    throw;
  }
  FKindSuspended = false;
  if (!Chosen) return;
  // The catalogue may have been switched to a kind of another class.
  const int ChosenKind =
      TModelListDG::Instance()->taModel->FieldByName(QStringLiteral("ModlKind"))->AsInteger();
  // KindType() is asked only after SetKind, since it answers for the kind set there.
  dmChain->SetKind(ChosenKind);
  ShowKindOf(ChosenKind, dmChain->KindType());
}

void TCompleteSetEditDG::FindModel() {
  if (!TModelFindDG::Run(taData->FieldByName(QStringLiteral("CmplIdModel")))) return;
  TDataSet* Hit = TModelFindDG::Instance()->taFind;
  SetVisual(false);
  // SetVisual(true) sits in a destructor so that it also runs when ShowKindOf throws.
  struct TResume {
    TCompleteSetEditDG* D;
    ~TResume() { D->SetVisual(true); }
  } Resume{this};
  // The record found carries both the kind and its class, so unlike ModelCatalogue this needs no
  // detour through dmChain.
  ShowKindOf(Hit->FieldByName(QStringLiteral("Kind"))->AsInteger(),
             Hit->FieldByName(QStringLiteral("KindType"))->AsString());
}

void TCompleteSetEditDG::DocumentCatalogue() {
  TDocumentListDG::Run(taData->FieldByName(QStringLiteral("DocumentId")));
  // Documents added in the catalogue appear, chosen or not.
  OpenWithParams(dmLookUp->taDocument);
}

// The document and its position go; the price stays.
void TCompleteSetEditDG::ClearDocument() {
  // The row may be merely browsed at this point, and clearing a field needs it in edit state.
  EnsureEditing(taData);
  taData->FieldByName(QStringLiteral("DocumentId"))->Clear();
  taData->FieldByName(QStringLiteral("DocumentPosition"))->Clear();
}

// A failed save changes nothing: the history's document is brought in step
// only once the component is stored.
void TCompleteSetEditDG::Save() {
  // Blank numbers are cleared so that they are stored as null and not as empty text. Outside edit
  // and insert state the fields are left alone.
  if (taData->State() == dsEdit || taData->State() == dsInsert)
    for (const char* Name : {"NumberManufact", "NumberSeller", "CmplNumber"}) {
      TField* F = taData->FieldByName(QLatin1String(Name));
      if (IsEmptyValue(F->Value())) F->Clear();
    }
  // Set beforehand so that an Accepted found below comes from this call of TBaseEditDG::Save and
  // not from an earlier one.
  setResult(QDialog::Rejected);
  TBaseEditDG::Save();
  // The key is read only after the save: for a new component Run presets device and date, not
  // IdComponent.
  if (result() == QDialog::Accepted)
    ExecWithParams(spDocument, {taData->FieldByName(QStringLiteral("IdComponent"))->AsInteger()});
}
