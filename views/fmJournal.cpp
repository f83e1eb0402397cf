/*
 * Shows journal entries that meet the conditions set above the grid, and jumps from an entry to
 * its object in another tab. Refresh turns the controls into parameters of taJournal and runs the
 * query again; the button, Return in a text box and the choice of a kind reach it through acFind,
 * while the constructor and the dialog of deleted objects call it directly. The jump works on the
 * current row: its table must be one that a tab shows, a stored procedure confirms that the object
 * still exists, and the table name then selects the Navigator call.
 */
#include "fmJournal.h"

#include "BusyCursor.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "Exceptions.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "Navigator.h"
#include "QuickFilter.h"
#include "dgDeleted.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The page size given to SetPaging. Refresh sets the other query parameters but leaves :From and
// :Count alone, the two that go with paging.
constexpr int JournalPage = 200;

// The tables whose objects a tab shows, and so can be jumped to.
bool Reachable(const QString& Table) {
  // Keep these names in step with the branches of GoObject: a table listed only here would enable
  // the button and lead nowhere, and one handled only there would be turned away by CanGo. The
  // comparison is case-sensitive.
  for (const char* T : {"Department", "Workplace", "DeviceUnit", "CompleteSet", "Document"})
    if (Table == QLatin1String(T)) return true;
  return false;
}

} // namespace

TJournalFM::TJournalFM(QWidget* Parent)
    : QWidget(Parent), tbJournal(new QToolBar(this)),
      cbFrom(new QCheckBox(QStringLiteral("с"), this)),
      cbTo(new QCheckBox(QStringLiteral("по"), this)), edFrom(new QDateEdit(this)),
      edTo(new QDateEdit(this)), edUser(new QLineEdit(this)), edText(new QLineEdit(this)),
      cbKind(new QComboBox(this)), grJournal(new TDBGrid(this)),
      taJournal(ListDataSet(
          this, QStringLiteral("taJournal"),
          QStringLiteral(
              "EXECUTE ChangeJournal :DateFrom, :DateTo, :User, :Kind, :Text, :From, :Count"))),
      taExists(ProcedureDataSet(this, "taExists", "HistoryObjectExists")),
      dsJournal(new TDataSource(this)) {
  setObjectName(QStringLiteral("JournalFM"));
  taJournal->SetPaging(JournalPage);
  taJournal->AfterOpen = [](TDataSet* D) {
    D->FieldByName(QStringLiteral("ChgTime"))->SetDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
  };
  dsJournal->SetDataSet(taJournal);

  acFind = new QAction(ToolBarIcon(Img::Find), QStringLiteral("Найти"), this);
  acFind->setObjectName(QStringLiteral("acFind"));
  acFind->setToolTip(QStringLiteral("Записи журнала по условиям"));
  acGoObject = new QAction(ToolBarIcon(Img::PlacementTab), QStringLiteral("Перейти"), this);
  acGoObject->setObjectName(QStringLiteral("acGoObject"));
  acGoObject->setToolTip(QStringLiteral("Показать объект записи, если он ещё есть"));
  acDeleted = new QAction(ToolBarIcon(Img::Delete), QStringLiteral("Удалённые…"), this);
  acDeleted->setObjectName(QStringLiteral("acDeleted"));
  acDeleted->setToolTip(QStringLiteral("Удалённые объекты и их восстановление"));
  tbJournal->addAction(acFind);
  tbJournal->addSeparator();
  tbJournal->addAction(acGoObject);
  tbJournal->addAction(acDeleted);

  const QDate Today = QDate::currentDate();
  for (QDateEdit* E : {edFrom, edTo}) {
    E->setCalendarPopup(true);
    E->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    E->setEnabled(false);
  }
  edFrom->setObjectName(QStringLiteral("edFrom"));
  edTo->setObjectName(QStringLiteral("edTo"));
  cbFrom->setObjectName(QStringLiteral("cbFrom"));
  cbTo->setObjectName(QStringLiteral("cbTo"));
  // Only starting values, shown greyed until the box beside them is ticked; an unticked end puts
  // no date into the query. With today at 31 March the period would start on 1 March.
  edFrom->setDate(Today.addDays(-30));
  edTo->setDate(Today);
  connect(cbFrom, &QCheckBox::toggled, edFrom, &QWidget::setEnabled);
  connect(cbTo, &QCheckBox::toggled, edTo, &QWidget::setEnabled);
  edUser->setObjectName(QStringLiteral("edUser"));
  edUser->setPlaceholderText(QStringLiteral("учётная запись"));
  edUser->setMaxLength(128);
  edText->setObjectName(QStringLiteral("edText"));
  edText->setPlaceholderText(QStringLiteral("текст в названии или изменениях"));
  edText->setMaxLength(100);
  cbKind->setObjectName(QStringLiteral("cbKind"));
  // Has to stay the first item, because Refresh takes index 0 as no condition on the kind. Added
  // ahead of the query below, it is there even when reading the kinds fails.
  cbKind->addItem(QStringLiteral("Все объекты"));
  // The kinds are read once, when the tab is made, so one that appears later is not offered until
  // the tab is made again. The item text itself is what Refresh passes as :Kind.
  Guard([&] {
    TDataSet* Kinds = ProcedureDataSet(this, "taKinds", "HistoryKinds");
    OpenWithParams(Kinds);
    for (Kinds->First(); !Kinds->Eof(); Kinds->Next())
      cbKind->addItem(Kinds->FieldByName(QStringLiteral("Kind"))->AsString());
    Kinds->Close();
  });

  auto* Filters = new QHBoxLayout;
  Filters->addWidget(new QLabel(QStringLiteral("Период:"), this));
  Filters->addWidget(cbFrom);
  Filters->addWidget(edFrom);
  Filters->addWidget(cbTo);
  Filters->addWidget(edTo);
  Filters->addWidget(new QLabel(QStringLiteral("Кто:"), this));
  Filters->addWidget(edUser);
  Filters->addWidget(cbKind);
  Filters->addWidget(edText, 1);

  grJournal->setObjectName(QStringLiteral("grJournal"));
  grJournal->SetDataSource(dsJournal);
  grJournal->SetColumns({{QStringLiteral("ChgTime"), QStringLiteral("Когда"), 110},
                         {QStringLiteral("ChgUser"), QStringLiteral("Кто"), 90},
                         {QStringLiteral("ChgKind"), QStringLiteral("Объект"), 100},
                         {QStringLiteral("Action"), QStringLiteral("Действие"), 80},
                         {QStringLiteral("ChgObject"), QStringLiteral("Название"), 260},
                         {QStringLiteral("Changes"), QStringLiteral("Изменения"), 420}});

  auto* L = new QVBoxLayout(this);
  L->setContentsMargins(0, 0, 0, 0);
  L->addWidget(tbJournal);
  L->addLayout(Filters);
  L->addWidget(grJournal, 1);
  AddQuickFilter(grJournal);

  connect(acFind, &QAction::triggered, this, [this] {
    Guard([&] { Refresh(); });
    UpdateActions();
  });
  for (QLineEdit* E : {edUser, edText})
    connect(E, &QLineEdit::returnPressed, acFind, &QAction::trigger);
  // The activated signal comes only from a choice by the user, so filling the box or setting its
  // index in code starts no search.
  connect(cbKind, &QComboBox::activated, acFind, &QAction::trigger);
  connect(acGoObject, &QAction::triggered, this, [this] { Guard([&] { GoObject(); }); });
  connect(grJournal, &TDBGrid::doubleClicked, acGoObject, &QAction::trigger);
  // A return is an entry of the journal too.
  connect(acDeleted, &QAction::triggered, this, [this] {
    Guard([&] {
      TDeletedDG Dialog(this);
      // The dialog lives on the stack and its connection ends with it, so opening it repeatedly
      // does not pile up calls to Refresh.
      connect(&Dialog, &TDeletedDG::Restored, this, [this] { Refresh(); });
      Dialog.exec();
    });
    UpdateActions();
  });
  connect(dsJournal, &TDataSource::DataChange, this, [this] { UpdateActions(); });
  // Comes last because Refresh reads the filter controls, which must have their initial values by
  // now. In that state both dates are null and the kind and texts are empty.
  Guard([&] { Refresh(); });
  UpdateActions();
}

void TJournalFM::Refresh() {
  TBusy Busy;
  // Checked before any parameter is touched, so a refused period leaves the list as it was. The
  // dates are compared only when both ends are ticked, and the same day at both ends is accepted.
  if (cbFrom->isChecked() && cbTo->isChecked() && edFrom->date() > edTo->date())
    throw Exception(QStringLiteral("Начало периода позже его конца: исправьте даты."));
  TParameters& P = taJournal->Parameters();
  // An unticked end is passed as a null value. With both ends at 5 March, the bounds are the start
  // of 5 March and the start of 6 March, which takes in that whole day.
  P.ParamByName(QStringLiteral("DateFrom"))
      .SetValue(cbFrom->isChecked() ? QVariant(edFrom->date().startOfDay()) : QVariant());
  // The end day is included: entries before the next day's start.
  P.ParamByName(QStringLiteral("DateTo"))
      .SetValue(cbTo->isChecked() ? QVariant(edTo->date().addDays(1).startOfDay()) : QVariant());
  P.ParamByName(QStringLiteral("User")).SetValue(edUser->text().trimmed());
  // The caption at index 0 must not reach the query as if it were the name of a kind, so an empty
  // string goes instead.
  P.ParamByName(QStringLiteral("Kind"))
      .SetValue(cbKind->currentIndex() > 0 ? cbKind->currentText() : QString());
  P.ParamByName(QStringLiteral("Text")).SetValue(edText->text().trimmed());
  // New parameter values count only when the query runs again, hence the close before the open.
  taJournal->Close();
  taJournal->Open();
}

// The order of the two tests matters: the table name is read only when there is a current record.
bool TJournalFM::CanGo() const {
  return HasRecords(taJournal) &&
         Reachable(taJournal->FieldByName(QStringLiteral("ChgTable"))->AsString());
}

void TJournalFM::UpdateActions() {
  acGoObject->setEnabled(CanGo());
}

// The object where a tab shows it: a place in the placement tree, a
// component at its model's entry, a document in the documents tab.
void TJournalFM::GoObject() {
  // Asked again here, so that the method does not depend on the button's state being up to date.
  if (!CanGo()) return;
  const QString Table = taJournal->FieldByName(QStringLiteral("ChgTable"))->AsString();
  const QString Key = taJournal->FieldByName(QStringLiteral("ChgKey"))->AsString();
  // An entry can outlive its object, so the table name alone is not enough to jump. The values go
  // in as table, then key, and the answer is read from the output parameter @Exists after the
  // call.
  ExecWithParams(taExists, {Table, Key});
  if (!taExists->Parameters().ParamByName(QStringLiteral("@Exists")).Value().toBool()) {
    ShowError(QStringLiteral("Объекта «%1» больше нет в реестре.")
                  .arg(taJournal->FieldByName(QStringLiteral("ChgObject"))->AsString()));
    return;
  }
  // The procedure takes the key as the text found in the journal; only the Navigator calls need it
  // as a number.
  const int Id = Key.toInt();
  if (Table == u"Department")
    Navigator().ShowPlace(QStringLiteral("D"), Id);
  else if (Table == u"Workplace")
    Navigator().ShowPlace(QStringLiteral("W"), Id);
  else if (Table == u"DeviceUnit")
    Navigator().ShowPlace(QStringLiteral("V"), Id);
  else if (Table == u"CompleteSet")
    Navigator().ShowModelEntry(Id);
  else if (Table == u"Document")
    Navigator().ShowDocument(Id, -1);
}
