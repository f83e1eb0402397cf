/*
 * Lets the user edit one row of the Document table in a modal dialog. The constructor describes
 * the row's query and fields, lays out the controls and binds each of them to its field through
 * dsData. Run then opens the document kinds, the row and the suppliers, in that order, and shows
 * the dialog. The supplier list depends on the row's own DocClient, so it is read after the row
 * and again after a choice in the firm catalogue.
 */
#include "dgDocumentEdit.h"

#include "DBControls.h"
#include "DBMemo.h"
#include "DataSet.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "dgFirmList.h"
#include "dmLookUpData.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

// Each control gets the dialog as its parent, so Qt deletes it with the dialog. dmLookUp must
// already exist, since the combo boxes take their list sources from it here.
TDocumentEditDG::TDocumentEditDG()
    : lcKind(new TDBLookupComboBox(this)), edNumber(new TDBEdit(this)),
      edDate(new TDBDateEdit(this)), lcProd(new TDBLookupComboBox(this)),
      sbFind(new QToolButton(this)), sbProd(new QToolButton(this)), meNote(new TDBMemo(this)) {
  setObjectName(QStringLiteral("DocumentEditDG"));
  setWindowTitle(QStringLiteral("Документ"));
  taData->SetCommandText(QStringLiteral(R"(SELECT * FROM "Document" WHERE "IdDocument" = :ID)"));
  taData->Parameters().ParamByName(QStringLiteral("ID")).SetDataType(ftInteger);
  taData->AddField(QStringLiteral("IdDocument"), ftInteger)->SetReadOnly(true);
  taData->AddField(QStringLiteral("DocKind"), ftFixedChar, 1);
  taData->AddField(QStringLiteral("DocNumber"), ftString, 20);
  taData->AddField(QStringLiteral("DocDate"), ftDateTime);
  taData->AddField(QStringLiteral("DocClient"), ftInteger);
  taData->AddField(QStringLiteral("Note"), ftString, 500);
  taData->SetUpdateTable(QStringLiteral("Document"), QStringLiteral("IdDocument"));
  // The user's own entry of the same step is written after these.
  taData->OnNewRecord = [](TDataSet* D) {
    TField* Kind = D->FieldByName(QStringLiteral("DocKind"));
    // Both defaults fill only a null field, so a kind or date that is already there survives.
    if (Kind->IsNull()) Kind->SetValue(QStringLiteral("N"));
    TField* Date = D->FieldByName(QStringLiteral("DocDate"));
    if (Date->IsNull()) Date->SetValue(QDate::currentDate().startOfDay());
  };
  // A document is dated by its day: the search by date finds it there.
  taData->BeforePost = [](TDataSet* D) {
    TField* Date = D->FieldByName(QStringLiteral("DocDate"));
    // A date carrying a time is cut to the start of its day: 14:30 on 5 March is stored as 00:00
    // on 5 March. A null date stays null, and one already at midnight is not written again.
    if (!Date->IsNull() && Date->AsDateTime().time() != QTime(0, 0))
      Date->SetValue(Date->AsDateTime().date().startOfDay());
  };

  lcKind->setObjectName(QStringLiteral("lcKind"));
  lcKind->SetListSource(dmLookUp->dsDocKind, QStringLiteral("ID"), QStringLiteral("Name"));
  edNumber->setObjectName(QStringLiteral("edNumber"));
  edDate->setObjectName(QStringLiteral("edDate"));
  lcProd->setObjectName(QStringLiteral("lcProd"));
  lcProd->SetListSource(dmLookUp->dsSupplier, QStringLiteral("ID"), QStringLiteral("Name"));
  lcProd->SetAllowTyping(true);
  lcProd->SetDeleteClears(true);
  sbFind->setObjectName(QStringLiteral("sbFind"));
  sbFind->setIcon(ToolBarIcon(Img::Find));
  sbFind->setToolTip(QStringLiteral("Поиск производителя."));
  sbProd->setObjectName(QStringLiteral("sbProd"));
  sbProd->setIcon(ToolBarIcon(Img::Catalogues));
  sbProd->setToolTip(QStringLiteral("Справочник производителей"));
  meNote->setObjectName(QStringLiteral("meNote"));
  meNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  QGridLayout* G = Controls();
  G->addWidget(Caption(QStringLiteral("Тип"), "DocKind"), 0, 0);
  G->addWidget(lcKind, 0, 1, 1, 3);
  G->addWidget(Caption(QStringLiteral("Номер"), "DocNumber"), 1, 0);
  G->addWidget(edNumber, 1, 1, 1, 3);
  G->addWidget(Caption(QStringLiteral("Дата"), "DocDate"), 2, 0);
  G->addWidget(edDate, 2, 1, 1, 3);
  G->addWidget(Caption(QStringLiteral("Поставщик"), "DocClient"), 3, 0);
  G->addWidget(lcProd, 3, 1);
  G->addWidget(sbFind, 3, 2);
  G->addWidget(sbProd, 3, 3);
  G->addWidget(Caption(QStringLiteral("Примечание"), "Note"), 4, 0, Qt::AlignTop);
  G->addWidget(meNote, 4, 1, 1, 3);
  setTabOrder(lcKind, edNumber);
  setTabOrder(edNumber, edDate);
  setTabOrder(edDate, lcProd);
  setTabOrder(lcProd, meNote);
  setTabOrder(meNote, btSave);

  // From here the controls work on the fields of taData by name, so these names must match the
  // ones added above.
  lcKind->SetDataSource(dsData);
  lcKind->SetDataField(QStringLiteral("DocKind"));
  edNumber->SetDataSource(dsData);
  edNumber->SetDataField(QStringLiteral("DocNumber"));
  edDate->SetDataSource(dsData);
  edDate->SetDataField(QStringLiteral("DocDate"));
  lcProd->SetDataSource(dsData);
  lcProd->SetDataField(QStringLiteral("DocClient"));
  meNote->SetDataSource(dsData);
  meNote->SetDataField(QStringLiteral("Note"));

  // The supplier is found by typing its name into the box, which chooses the
  // first firm that starts with it.
  connect(sbFind, &QToolButton::clicked, this, [this] {
    // The focus goes to the box before its list drops down, so that what is typed next lands
    // there.
    lcProd->setFocus();
    lcProd->showPopup();
  });
  connect(sbProd, &QToolButton::clicked, this, [this] { Guard([&] { FirmCatalogue(); }); });
  resize(460, 280);
}

TDocumentEditDG* TDocumentEditDG::Instance() {
  return SingleDialog<TDocumentEditDG>();
}

bool TDocumentEditDG::Run(int Doc) {
  TDocumentEditDG* D = Instance();
  OpenWithParams(dmLookUp->taDocKind);
  OpenWithParams(D->taData, {Doc});
  // Needs taData open on the document, because it reads DocClient from the current row.
  D->ReloadSuppliers();
  D->lcKind->setFocus();
  return D->ShowModal();
}

void TDocumentEditDG::FirmCatalogue() {
  TField* Client = taData->FieldByName(QStringLiteral("DocClient"));
  // The catalogue gets the current firm's key, or -1 when the document has none, together with the
  // DocClient field itself. The suppliers are read again only when it returns true.
  if (TFirmListDG::Run(Client->IsNull() ? -1 : Client->AsInteger(), Client)) ReloadSuppliers();
}

void TDocumentEditDG::ReloadSuppliers() {
  // The firm chosen in the catalogue is in the list even before it supplied.
  TField* Client = taData->FieldByName(QStringLiteral("DocClient"));
  // The current firm is the query's parameter, and a document without one passes a null QVariant
  // instead of a key. Call this again whenever DocClient may have got a firm the list lacks.
  OpenWithParams(dmLookUp->taSupplier, {Client->IsNull() ? QVariant() : Client->Value()});
}
