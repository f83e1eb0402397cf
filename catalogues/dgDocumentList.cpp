#include "dgDocumentList.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraTools.h"
#include "dgDocumentEdit.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TDocumentListDG::TDocumentListDG() : taDoc(new TDataSet(this)), edDateFind(new QDateEdit(this)) {
  setObjectName(QStringLiteral("DocumentListDG"));
  setWindowTitle(QStringLiteral("Документы"));
  taDoc->setObjectName(QStringLiteral("taDoc"));
  taDoc->SetCommandType(cmdStoredProc);
  taDoc->SetCommandText(QStringLiteral("GridDocumentList;1"));
  dsList->SetDataSet(taDoc);
  grList->SetColumns({{QStringLiteral("DocDate"), QStringLiteral("Дата"), 86, Qt::AlignCenter},
                      {QStringLiteral("DocName"), QStringLiteral("Документ"), 200},
                      {QStringLiteral("ClientName"), QStringLiteral("Поставщик"), 200}});
  grList->SetSortMarkers({{0, true}});

  edDateFind->setObjectName(QStringLiteral("edDateFind"));
  edDateFind->setCalendarPopup(true);
  edDateFind->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  edDateFind->setDate(QDate(2001, 1, 1));
  TopBar()->addStretch();
  TopBar()->addWidget(new QLabel(QStringLiteral("Поиск по дате:"), this));
  TopBar()->addWidget(edDateFind);

  connect(edDateFind, &QDateEdit::dateChanged, this,
          [this](const QDate& Date) { Guard([&] { SearchDate(Date); }); });
  connect(grList, &TDBGrid::RowDoubleClicked, this, [this] {
    if (btEdit->isEnabled()) btEdit->click();
  });
  resize(540, 400);
}

TDocumentListDG* TDocumentListDG::Instance() {
  return SingleDialog<TDocumentListDG>();
}

bool TDocumentListDG::Run(TField* Back) {
  TDocumentListDG* D = Instance();
  OpenWithParams(D->taDoc);
  D->SetField(Back);
  if (Back && !Back->IsNull()) D->taDoc->Locate(QStringLiteral("ID"), Back->Value());
  return D->ShowModal();
}

void TDocumentListDG::Requery(int ID) {
  TBusy Busy;
  if (ID == -1 && HasRecords(taDoc)) ID = taDoc->FieldByName(QStringLiteral("ID"))->AsInteger();
  OpenWithParams(taDoc);
  taDoc->Locate(QStringLiteral("ID"), ID);
}

void SeekDocumentDate(TDataSet* Documents, const QDate& Date) {
  if (!HasRecords(Documents)) return;
  const QDateTime Picked = Date.startOfDay();
  TField* DocDate = Documents->FieldByName(QStringLiteral("DocDate"));
  // Later than the picked date; an undated document (listed last) is not.
  auto Later = [&] { return !DocDate->IsNull() && DocDate->AsDateTime() > Picked; };
  Documents->DisableControls();
  struct TResume {
    TDataSet* D;
    ~TResume() { D->EnableControls(); }
  } Resume{Documents};
  if (!DocDate->IsNull() && DocDate->AsDateTime() < Picked) Documents->First();
  while (Later() && Documents->RecNo() < Documents->RecordCount())
    Documents->Next();
}

void TDocumentListDG::SearchDate(const QDate& Date) {
  SeekDocumentDate(taDoc, Date);
}

void TDocumentListDG::EditDocument(int ID) {
  if (!TDocumentEditDG::Run(ID)) return;
  Requery(
      TDocumentEditDG::Instance()->taData->FieldByName(QStringLiteral("IdDocument"))->AsInteger());
}

void TDocumentListDG::InsertClicked() {
  EditDocument(-1);
}

void TDocumentListDG::EditClicked() {
  if (HasRecords(taDoc)) EditDocument(taDoc->FieldByName(QStringLiteral("ID"))->AsInteger());
}

void TDocumentListDG::DeleteClicked() {
  if (!HasRecords(taDoc)) return;
  // What refuses is said before anyone is asked to confirm.
  if (const QString Why = DeleteRefusal(QStringLiteral("Document"),
                                        taDoc->FieldByName(QStringLiteral("ID"))->AsInteger());
      !Why.isEmpty()) {
    ShowError(Why);
    return;
  }
  if (!ConfirmDelete(taDoc->FieldByName(QStringLiteral("DocName"))->AsString()))
    return;
  DeleteByKey(QStringLiteral("Document"), taDoc->FieldByName(QStringLiteral("ID")),
              QStringLiteral("IdDocument"));
  taDoc->Next();
  Requery(-1);
}

void TDocumentListDG::BackClicked() {
  SetBackValue(taDoc->FieldByName(QStringLiteral("ID"))->Value());
}
