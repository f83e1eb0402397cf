/*
 * Edits one Client row together with the trademark it refers to. Run opens the trademark list and
 * the firm, starting a new record when the key is not found, and the bound controls then work on
 * that record through dsData. Two buttons act on the same record: one puts quotes into the name,
 * the other lets the trademark catalogue fill the field. Just before a post the short name is put
 * into the form that the rest of the database expects.
 */
#include "dgFirmEdit.h"

#include "DBControls.h"
#include "DataSet.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "KovraString.h"
#include "dgTrademarkList.h"
#include "dmLookUpData.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// What the short name holds for every firm with a trademark and for every new
// one without a short name; other readers of the database rely on it.
const QString ShortNamePlaceholder = QStringLiteral("temp befor delete");

} // namespace

TFirmEditDG::TFirmEditDG()
    : cbTrade(new TDBLookupComboBox(this)), sbModel(new QToolButton(this)),
      edName(new TDBEdit(this)), btQuotes(new QToolButton(this)), edCountDoc(new TDBText(this)),
      edCountModel(new TDBText(this)) {
  setObjectName(QStringLiteral("FirmEditDG"));
  setWindowTitle(QStringLiteral("Поставщик, производитель"));
  taData->SetCommandText(QStringLiteral(R"(SELECT * FROM "Client" WHERE "IdClient" = :ID)"));
  taData->Parameters().ParamByName(QStringLiteral("ID")).SetDataType(ftInteger);
  taData->AddField(QStringLiteral("IdClient"), ftInteger)->SetReadOnly(true);
  taData->AddField(QStringLiteral("ClntNameFull"), ftString, 100);
  taData->AddField(QStringLiteral("Trademark"), ftSmallint);
  taData->AddField(QStringLiteral("ClntNameShort"), ftString, 20);
  taData->AddField(QStringLiteral("DisplayName"), ftString, 122)->SetReadOnly(true);
  taData->AddField(QStringLiteral("CountDoc"), ftInteger)->SetReadOnly(true);
  taData->AddField(QStringLiteral("CountModel"), ftInteger)->SetReadOnly(true);
  taData->SetUpdateTable(QStringLiteral("Client"), QStringLiteral("IdClient"));
  // Applies to changed firms as well as new ones. A short name survives only when it is not empty
  // and the firm has no trademark: "ABC" with a Null trademark stays, while "ABC" with trademark 7
  // is replaced by the placeholder.
  taData->BeforePost = [](TDataSet* D) {
    TField* Short = D->FieldByName(QStringLiteral("ClntNameShort"));
    if (Short->IsNull() || Short->AsString().isEmpty() ||
        !D->FieldByName(QStringLiteral("Trademark"))->IsNull())
      Short->SetValue(ShortNamePlaceholder);
  };

  cbTrade->setObjectName(QStringLiteral("cbTrade"));
  cbTrade->SetListSource(dmLookUp->dsTrade, QStringLiteral("ID"), QStringLiteral("Name"));
  // A firm may have no trademark, so the user must be able to empty the box again.
  cbTrade->SetDeleteClears(true);
  sbModel->setObjectName(QStringLiteral("sbModel"));
  sbModel->setIcon(ToolBarIcon(Img::Catalogues));
  sbModel->setToolTip(QStringLiteral("Справочник моделей"));
  edName->setObjectName(QStringLiteral("edName"));
  btQuotes->setObjectName(QStringLiteral("btQuotes"));
  btQuotes->setText(QStringLiteral("«»"));
  btQuotes->setToolTip(QStringLiteral("Кавычки"));
  // The counts are for display: they take no focus and share the window's background, so they do
  // not look like input.
  for (TDBText* Count : {edCountDoc, edCountModel}) {
    Count->setFocusPolicy(Qt::NoFocus);
    Count->setStyleSheet(QStringLiteral("background: palette(window);"));
  }
  edCountDoc->setObjectName(QStringLiteral("edCountDoc"));
  edCountModel->setObjectName(QStringLiteral("edCountModel"));

  QGridLayout* G = Controls();
  G->addWidget(Caption(QStringLiteral("Торговая марка"), "Trademark"), 0, 0);
  G->addWidget(cbTrade, 0, 1);
  G->addWidget(sbModel, 0, 2);
  G->addWidget(Caption(QStringLiteral("Полное наименование"), "ClntNameFull"), 1, 0);
  G->addWidget(edName, 1, 1);
  G->addWidget(btQuotes, 1, 2);
  G->addWidget(Caption(QStringLiteral("Количество документов (поставщик)"), "CountDoc"), 2, 0);
  G->addWidget(edCountDoc, 2, 1);
  G->addWidget(Caption(QStringLiteral("Количество моделей (производитель)"), "CountModel"), 3, 0);
  G->addWidget(edCountModel, 3, 1);
  setTabOrder(cbTrade, edName);
  setTabOrder(edName, btSave);

  cbTrade->SetDataSource(dsData);
  cbTrade->SetDataField(QStringLiteral("Trademark"));
  edName->SetDataSource(dsData);
  edName->SetDataField(QStringLiteral("ClntNameFull"));
  edCountDoc->SetDataSource(dsData);
  edCountDoc->SetDataField(QStringLiteral("CountDoc"));
  edCountModel->SetDataSource(dsData);
  edCountModel->SetDataField(QStringLiteral("CountModel"));

  connect(btQuotes, &QToolButton::clicked, this, [this] { Guard([&] { Quotes(); }); });
  connect(sbModel, &QToolButton::clicked, this, [this] { Guard([&] { TrademarkCatalogue(); }); });
  resize(520, 170);
}

TFirmEditDG* TFirmEditDG::Instance() {
  return SingleDialog<TFirmEditDG>();
}

// The trademark list is opened before the firm, so the box can already find the name for the
// firm's trademark when the record arrives. A key that no firm has, such as the -1 passed by the
// firm list, leads to a new record.
bool TFirmEditDG::Run(int Firm) {
  TFirmEditDG* D = Instance();
  OpenWithParams(dmLookUp->taTrade);
  OpenWithParams(D->taData, {Firm});
  if (D->taData->IsEmpty()) D->taData->Insert();
  D->cbTrade->setFocus();
  return D->ShowModal();
}

// Inserting replaces the selection: with Луч selected in "Завод Луч" the box and then the field
// hold "Завод «Луч»". Without a selection the text stays as it is, but is still handed to the
// field.
void TFirmEditDG::Quotes() {
  if (edName->hasSelectedText()) edName->insert(QuoteName(edName->selectedText()));
  SetFieldValue(taData->FieldByName(QStringLiteral("ClntNameFull")), edName->text());
}

// The catalogue receives the field itself and puts the chosen trademark into it; a Null trademark
// is passed as 0 for the starting position.
void TFirmEditDG::TrademarkCatalogue() {
  TField* Trademark = taData->FieldByName(QStringLiteral("Trademark"));
  const bool Chosen =
      TTrademarkListDG::Run(Trademark->IsNull() ? 0 : Trademark->AsInteger(), Trademark);
  // A trademark added in the catalogue and chosen there must show in the box.
  if (Chosen) OpenWithParams(dmLookUp->taTrade);
}
