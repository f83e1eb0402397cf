/*
 * Builds a tab of documents above the positions of the current one: the query of taSpec is fed the
 * ID of the row taDoc stands on. The constructor opens neither list itself; RefreshDoc does, and
 * the first load has to be asked for through it or RefreshComponent, since even the refresh button
 * is enabled only once taDoc is open. Insert, edit and delete end in RefreshDoc as well, which
 * reopens the documents and finds the wanted row. Changes in either dataset lead back to
 * UpdateActions, which derives the enabled state of the buttons from the two lists alone.
 */
#include "fmDocumentList.h"

#include "BusyCursor.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "KovraReports.h"
#include "Navigator.h"
#include "QuickFilter.h"
#include "ToolAction.h"
#include "dgDocumentEdit.h"
#include "dgDocumentKindList.h"
#include "dgDocumentList.h"
#include "dgFirmList.h"
#include "dgTrademarkList.h"
#include "dmChainData.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TDocumentListFM::TDocumentListFM(QWidget* Parent)
    : QWidget(Parent), tbDoc(new QToolBar(this)), dtDoc(new QDateEdit(this)),
      btChain(new QToolButton(this)), pmChain(new QMenu(this)), grDoc(new TDBGrid(this)),
      grSpec(new TDBGrid(this)), spDoc(new QSplitter(Qt::Vertical, this)),
      taDoc(ListDataSet(this, QStringLiteral("taDoc"), QStringLiteral("GridDocumentList;1"),
                        cmdStoredProc)),
      dsDoc(new TDataSource(this)), dsSpec(new TDataSource(this)) {
  setObjectName(QStringLiteral("DocumentListFM"));
  dsDoc->SetDataSet(taDoc);
  // The positions follow the current document.
  taSpec = DetailDataSet(this, QStringLiteral("taSpec"),
                         QStringLiteral("EXECUTE GridDocumentPosition :ID"), dsDoc,
                         QStringLiteral("ID"));
  dsSpec->SetDataSet(taSpec);
  taDoc->AfterOpen = [](TDataSet* D) {
    D->FieldByName(QStringLiteral("DocDate"))->SetDisplayFormat(QStringLiteral("dd.mm.yyyy"));
  };

  acInsertDoc = ToolAction(this, "acInsertDoc", QStringLiteral("Добавить"), Img::Add,
                           QStringLiteral("Добавление документа"));
  acEditDoc = ToolAction(this, "acEditDoc", QStringLiteral("Изменить"), Img::Edit,
                         QStringLiteral("Изменение документа"));
  acDeleteDoc = ToolAction(this, "acDeleteDoc", QStringLiteral("Удалить"), Img::Delete,
                           QStringLiteral("Удаление документа"));
  acDocPrint = ToolAction(this, "acDocPrint", QStringLiteral("Печать"), Img::Print,
                          QStringLiteral("Печать документа."));
  acRefreshDoc = ToolAction(this, "acRefreshDoc", QStringLiteral("Обновить"), Img::Refresh,
                            QStringLiteral("Обновление документов"));
  acGoDevice = ToolAction(this, "acGoDevice", QStringLiteral("Устройство"), Img::GoPlace,
                          QStringLiteral("Место установки устройства."));
  acDocKind = ToolAction(this, "acDocKind", QStringLiteral("Тип документа"), Img::Catalogues, {});
  acDocTrademark =
      ToolAction(this, "acDocTrademark", QStringLiteral("Торговая марка"), Img::Catalogues, {});
  acDocShipper = ToolAction(this, "acDocShipper", QStringLiteral("Поставщик"), Img::Catalogues, {});

  tbDoc->setObjectName(QStringLiteral("tbDoc"));
  tbDoc->setToolButtonStyle(Qt::ToolButtonIconOnly);
  tbDoc->addActions({acInsertDoc, acEditDoc});
  tbDoc->addSeparator();
  tbDoc->addAction(acDeleteDoc);
  tbDoc->addSeparator();
  tbDoc->addAction(acDocPrint);
  tbDoc->addSeparator();
  tbDoc->addAction(acRefreshDoc);
  tbDoc->addSeparator();
  dtDoc->setObjectName(QStringLiteral("dtDoc"));
  dtDoc->setCalendarPopup(true);
  dtDoc->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  dtDoc->setDate(QDate::currentDate());
  dtDoc->setToolTip(QStringLiteral("Документы, начиная с установленной даты"));
  tbDoc->addWidget(dtDoc);
  tbDoc->addSeparator();
  tbDoc->addAction(acGoDevice);
  tbDoc->addSeparator();
  pmChain->setObjectName(QStringLiteral("pmChain"));
  pmChain->addAction(acDocKind);
  pmChain->addSeparator();
  pmChain->addActions({acDocTrademark, acDocShipper});
  btChain->setObjectName(QStringLiteral("btChain"));
  btChain->setIcon(ToolBarIcon(Img::Catalogues));
  btChain->setToolTip(QStringLiteral("Справочники"));
  btChain->setMenu(pmChain);
  btChain->setPopupMode(QToolButton::InstantPopup);
  tbDoc->addWidget(btChain);

  grDoc->setObjectName(QStringLiteral("grDoc"));
  grDoc->SetDataSource(dsDoc);
  grDoc->SetColumns({{QStringLiteral("DocDate"), QStringLiteral("Дата"), 90, Qt::AlignCenter},
                     {QStringLiteral("DocName"), QStringLiteral("Документ"), 140},
                     {QStringLiteral("ClientName"), QStringLiteral("Поставщик"), 134},
                     {QStringLiteral("Sum"), QStringLiteral("Сумма"), 105}});
  grSpec->setObjectName(QStringLiteral("grSpec"));
  grSpec->SetDataSource(dsSpec);
  // Made as a separate object because its font is set as a field, on top of what the constructor
  // arguments give.
  TDBGridColumn Kind(QStringLiteral("Kind"), QStringLiteral("Тип"), 100, Qt::AlignCenter);
  Kind.FontFamily = QStringLiteral("Impact");
  // This order fixes the column numbers used for the stored widths below: Kind is 1 and Number is
  // 3. Inserting or moving a column means changing those numbers too.
  grSpec->SetColumns({{QStringLiteral("Position"), QStringLiteral("№"), 18, Qt::AlignCenter},
                      Kind,
                      {QStringLiteral("Model"), QStringLiteral("Модель"), 300},
                      {QStringLiteral("Number"), QStringLiteral("Номер"), 120},
                      {QStringLiteral("Price"), QStringLiteral("Цена"), 75}});
  grSpec->setMinimumHeight(30);
  spDoc->addWidget(grDoc);
  spDoc->addWidget(grSpec);
  AddQuickFilter(grDoc);
  AddQuickFilter(grSpec);
  spDoc->setStretchFactor(0, 1);
  spDoc->setSizes({400, 206});
  auto* L = new QVBoxLayout(this);
  L->setContentsMargins(0, 0, 0, 0);
  L->addWidget(tbDoc);
  L->addWidget(spDoc, 1);

  Perform(acInsertDoc, &TDocumentListFM::InsertDoc);
  Perform(acEditDoc, &TDocumentListFM::EditDoc);
  Perform(acDeleteDoc, &TDocumentListFM::DeleteDoc);
  Perform(acDocPrint, &TDocumentListFM::PrintDoc);
  // RefreshDoc takes two arguments and so does not fit Perform, which binds methods without any;
  // the handler repeats the same pattern by hand. The two -1 values keep the current document and
  // ask for no particular position.
  connect(acRefreshDoc, &QAction::triggered, this, [this] {
    Guard([&] { RefreshDoc(-1, -1); });
    UpdateActions();
  });
  Perform(acGoDevice, &TDocumentListFM::GoDevice);
  // The three catalogues are not followed by UpdateActions, as its rules look only at taDoc and
  // taSpec.
  connect(acDocKind, &QAction::triggered, this,
          [] { Guard([] { TDocumentKindListDG::Run(nullptr); }); });
  connect(acDocTrademark, &QAction::triggered, this,
          [] { Guard([] { TTrademarkListDG::Run(-1, nullptr); }); });
  connect(acDocShipper, &QAction::triggered, this,
          [] { Guard([] { TFirmListDG::Run(-1, nullptr); }); });
  grDoc->BindKey(Qt::Key_Insert, acInsertDoc);
  grDoc->BindKey(Qt::Key_Delete, acDeleteDoc);
  connect(grDoc, &TDBGrid::RowDoubleClicked, this, [this] {
    if (acEditDoc->isEnabled()) acEditDoc->trigger();
  });
  // Connected after today's date was set above, so that the initial value does not start a search
  // in taDoc.
  connect(dtDoc, &QDateEdit::dateChanged, this, [this] { Guard([&] { DateChanged(); }); });
  connect(dsDoc, &TDataSource::DataChange, this, [this] { UpdateActions(); });
  connect(dsSpec, &TDataSource::DataChange, this, [this] { UpdateActions(); });

  stDoc.Add(
      QStringLiteral("grSpec.Kind.Width"), [this] { return grSpec->columnWidth(1); },
      [this](const QVariant& V) { grSpec->setColumnWidth(1, V.toInt()); });
  stDoc.Add(
      QStringLiteral("grSpec.Number.Width"), [this] { return grSpec->columnWidth(3); },
      [this](const QVariant& V) { grSpec->setColumnWidth(3, V.toInt()); });
  // Here the lower pane's height is stored and the upper one gets the rest, but at least 100. In a
  // splitter 606 high, a stored 206 gives 400 and 206. A stored 550 gives 100 and 550, more than
  // there is, and QSplitter then shares out the space in proportion.
  stDoc.Add(
      QStringLiteral("grSpec.<P>.Height"), [this] { return grSpec->height(); },
      [this](const QVariant& V) {
        spDoc->setSizes({std::max(100, spDoc->height() - V.toInt()), V.toInt()});
      });
  stDoc.Add(
      QStringLiteral("dtDoc.Date"), [this] { return dtDoc->date(); },
      [this](const QVariant& V) {
        // Without the blocker, putting the stored date back would emit dateChanged and run
        // DateChanged on a list that the constructor has not opened. A stored value that is no
        // valid date leaves today's date in place.
        const QSignalBlocker Quiet(dtDoc);
        if (V.toDate().isValid()) dtDoc->setDate(V.toDate());
      });
  stDoc.Restore();
  UpdateActions();
}

TDocumentListFM::~TDocumentListFM() {
  // The getters read grSpec and dtDoc, so the save has to happen here, before the QWidget base
  // deletes its children.
  stDoc.SaveIfNeeded();
}

// Binds an action to a method without arguments. Slot is captured by value because the connection
// outlives this call. UpdateActions follows in the handler, so a method that returns early, such
// as a refused deletion, still ends with the buttons brought up to date.
void TDocumentListFM::Perform(QAction* A, void (TDocumentListFM::*Slot)()) {
  connect(A, &QAction::triggered, this, [this, Slot] {
    Guard([&] { (this->*Slot)(); });
    UpdateActions();
  });
}

// An ID of -1 is turned into the current document's ID before the reopening, because afterwards
// the old row is no longer at hand. Standing on document 57, RefreshDoc(-1, -1) reopens the list
// and looks for 57 again. With a closed or empty list the ID stays -1.
void TDocumentListFM::RefreshDoc(int ID, int IDPos) {
  TBusy Busy;
  if (ID == -1 && HasRecords(taDoc)) ID = taDoc->FieldByName(QStringLiteral("ID"))->AsInteger();
  OpenWithParams(taDoc);
  taDoc->Locate(QStringLiteral("ID"), ID);
  if (!taSpec->Active()) taSpec->Open();
  // The position is looked up by its number within the document, not by an ID, so taDoc must
  // already stand on the right document. Zero and negative numbers leave the row alone.
  if (IDPos > 0) taSpec->Locate(QStringLiteral("Position"), IDPos);
  UpdateActions();
}

// SetComponent has to come first: the document and position are then read from dmChain for that
// component. If Document() gives -1, RefreshDoc takes it as the current document.
void TDocumentListFM::RefreshComponent(int Component) {
  if (Component == -1) return;
  dmChain->SetComponent(Component);
  RefreshDoc(dmChain->Document(), dmChain->DocumentPosition());
}

// Insert and refresh need only an open list, so the first document can be added to an empty one.
// Edit, delete and print need a current document, and the jump needs a position: a document
// without positions leaves it disabled. As this runs on DataChange of both sources, it must not
// move or reopen a dataset, which could call it again.
void TDocumentListFM::UpdateActions() {
  const bool Open = taDoc->Active();
  const bool Rows = HasRecords(taDoc);
  acInsertDoc->setEnabled(Open);
  acRefreshDoc->setEnabled(Open);
  acEditDoc->setEnabled(Rows);
  acDeleteDoc->setEnabled(Rows);
  acDocPrint->setEnabled(Rows);
  acGoDevice->setEnabled(HasRecords(taSpec));
}

// The new document's key is read from the dialog's own dataset, as taDoc does not show the row
// until RefreshDoc reopens it. This relies on the dialog instance and its taData still being there
// after Run returns.
void TDocumentListFM::InsertDoc() {
  if (TDocumentEditDG::Run(-1))
    RefreshDoc(
        TDocumentEditDG::Instance()->taData->FieldByName(QStringLiteral("IdDocument"))->AsInteger(),
        -1);
}

void TDocumentListFM::EditDoc() {
  if (!HasRecords(taDoc)) return;
  if (TDocumentEditDG::Run(taDoc->FieldByName(QStringLiteral("ID"))->AsInteger()))
    RefreshDoc(
        TDocumentEditDG::Instance()->taData->FieldByName(QStringLiteral("IdDocument"))->AsInteger(),
        -1);
}

void TDocumentListFM::DeleteDoc() {
  if (!HasRecords(taDoc)) return;
  // Each call reads the row taDoc stands on at that moment, so the list must not move between the
  // question and the deletion.
  auto F = [&](const char* Name) { return taDoc->FieldByName(QLatin1String(Name)); };
  // What refuses is said before anyone is asked to confirm.
  if (const QString Why = DeleteRefusal(QStringLiteral("Document"), F("ID")->AsInteger());
      !Why.isEmpty()) {
    ShowError(Why);
    return;
  }
  // The values must follow the order of the placeholders. The sum goes in as a value for %m, while
  // the date goes in as display text and so keeps the format set in AfterOpen.
  if (!ConfirmWarningFmt(QStringLiteral("Удалить документ\r%s от %s\rпоставщик %s\rсумма %m?"),
                         {F("DocName")->AsString(), F("DocDate")->DisplayText(),
                          F("ClientName")->AsString(), F("Sum")->Value()}))
    return;
  DeleteByKey(QStringLiteral("Document"), F("ID"), QStringLiteral("IdDocument"));
  // Steps to the row before, so that the -1 passed next resolves to a neighbour and not to the
  // deleted document. With rows 12, 11, 10 and 11 deleted, the list comes back standing on 12.
  taDoc->Prior();
  RefreshDoc(-1, -1);
}

void TDocumentListFM::PrintDoc() {
  if (!HasRecords(taDoc)) return;
  // For document 57 the request becomes "document&rs:Command=Render&DOC=57"; only the key is
  // passed, none of the values shown in the grid.
  ViewReport(QStringLiteral("document&rs:Command=Render&DOC=%1")
                 .arg(taDoc->FieldByName(QStringLiteral("ID"))->AsInteger()));
}

// The jump goes by the current position's device, not by the document, hence the test on taSpec.
// "V" is the same place kind that the journal tab passes for a DeviceUnit.
void TDocumentListFM::GoDevice() {
  if (!HasRecords(taSpec)) return;
  const int Device = taSpec->FieldByName(QStringLiteral("IDDevice"))->AsInteger();
  Navigator().ShowPlace(QStringLiteral("V"), Device);
}

// The picked date moves to the newest document not newer than it, as the
// documents catalogue's search does; the list itself is not filtered.
void TDocumentListFM::DateChanged() {
  SeekDocumentDate(taDoc, dtDoc->date());
}
