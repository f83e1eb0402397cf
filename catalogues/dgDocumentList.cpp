/*
 * Shows the documents returned by a stored procedure and moves through them by date. Run opens the
 * list, then looks for the document held by the caller's field; a change in the date box goes
 * through SearchDate to SeekDocumentDate, which works on any data set with a DocDate column
 * ordered newest first.
 */
#include "dgDocumentList.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "dgDocumentEdit.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

TDocumentListDG::TDocumentListDG() : taDoc(taList), edDateFind(new QDateEdit(this)) {
  setObjectName(QStringLiteral("DocumentListDG"));
  setWindowTitle(QStringLiteral("Документы"));
  SetList(QStringLiteral("taDoc"), QStringLiteral("GridDocumentList;1"), cmdStoredProc);
  // A document with positions is refused before the question; after a delete
  // the list stands on the next, older document.
  SetProtocol(QStringLiteral("ID"), QStringLiteral("DocName"),
              {QStringLiteral("Document"), QStringLiteral("IdDocument"), true, adNext, QString()});
  grList->SetColumns({{QStringLiteral("DocDate"), QStringLiteral("Дата"), 86, Qt::AlignCenter},
                      {QStringLiteral("DocName"), QStringLiteral("Документ"), 200},
                      {QStringLiteral("ClientName"), QStringLiteral("Поставщик"), 200}});
  grList->SetSortMarkers({{0, true}});

  edDateFind->setObjectName(QStringLiteral("edDateFind"));
  edDateFind->setCalendarPopup(true);
  edDateFind->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  // Set before the signal is connected, so building the dialog does not start a search in a list
  // that is not open yet.
  edDateFind->setDate(QDate(2001, 1, 1));
  TopBar()->addStretch();
  TopBar()->addWidget(new QLabel(QStringLiteral("Поиск по дате:"), this));
  TopBar()->addWidget(edDateFind);

  connect(edDateFind, &QDateEdit::dateChanged, this,
          [this](const QDate& Date) { Guard([&] { SearchDate(Date); }); });
  resize(540, 400);
}

bool TDocumentListDG::Run(TField* Back) {
  TDocumentListDG* D = Instance();
  OpenWithParams(D->taDoc);
  D->SetField(Back);
  if (Back && !Back->IsNull()) D->taDoc->Locate(QStringLiteral("ID"), Back->Value());
  return D->ShowModal();
}

// Scans forward only, so it rewinds first when the current row is already older. With rows 10.05,
// 07.05 and 03.05 and 05.05 picked, it passes the first two and stops at 03.05.
void SeekDocumentDate(TDataSet* Documents, const QDate& Date) {
  if (!HasRecords(Documents)) return;
  const QDateTime Picked = Date.startOfDay();
  TField* DocDate = Documents->FieldByName(QStringLiteral("DocDate"));
  // Later than the picked date; an undated document (listed last) is not.
  auto Later = [&] { return !DocDate->IsNull() && DocDate->AsDateTime() > Picked; };
  Documents->DisableControls();
  // The destructor turns the controls back on at every exit, including an exception thrown while
  // moving.
  struct TResume {
    TDataSet* D;
    ~TResume() { D->EnableControls(); }
  } Resume{Documents};
  if (!DocDate->IsNull() && DocDate->AsDateTime() < Picked) Documents->First();
  // The RecNo bound keeps the cursor on the last row when every document is later than the picked
  // date.
  while (Later() && Documents->RecNo() < Documents->RecordCount())
    Documents->Next();
}

void TDocumentListDG::SearchDate(const QDate& Date) {
  SeekDocumentDate(taDoc, Date);
}

// An invalid key is passed as -1, for which the editor starts a new document; an invalid result
// tells the list that nothing was saved.
QVariant TDocumentListDG::EditEntry(const QVariant& Key) {
  if (!TDocumentEditDG::Run(Key.isValid() ? Key.toInt() : -1)) return {};
  return TDocumentEditDG::Instance()
      ->taData->FieldByName(QStringLiteral("IdDocument"))
      ->AsInteger();
}
