/*
 * Lists the deleted objects in a paged grid and puts the selected one back. A restore first asks
 * spPlace whether the object's old place is gone; only then does the second dialog open to choose
 * another, and the chosen key goes to spRestore with the entry's own. Both dialogs derive the
 * state of their buttons from their data sets, on each DataChange and once more at the end of the
 * constructor.
 */
#include "dgDeleted.h"

#include "BusyCursor.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "QuickFilter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The page size handed to SetPaging; the list's command takes :From and :Count for it.
constexpr int DeletedPage = 200;

constexpr Qt::WindowFlags DialogFlags =
    Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint;

} // namespace

TDeletedDG::TDeletedDG(QWidget* Parent)
    : QDialog(Parent, DialogFlags),
      taDeleted(ListDataSet(this, QStringLiteral("taDeleted"),
                            QStringLiteral("EXECUTE DeletedList :From, :Count"))),
      spPlace(ProcedureDataSet(this, "spPlace", "DeletedPlace")),
      spRestore(ProcedureDataSet(this, "spRestore", "RestoreDeleted")),
      dsDeleted(new TDataSource(this)), grDeleted(new TDBGrid(this)),
      btRestore(new QPushButton(QStringLiteral("Восстановить"), this)) {
  setObjectName(QStringLiteral("DeletedDG"));
  setWindowTitle(QStringLiteral("Удалённые"));
  resize(760, 420);
  taDeleted->SetPaging(DeletedPage);
  // The format is set after each open, since Refresh closes and reopens the data set. In it mm is
  // the month and nn the minutes.
  taDeleted->AfterOpen = [](TDataSet* D) {
    D->FieldByName(QStringLiteral("TrsTime"))->SetDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
  };
  dsDeleted->SetDataSet(taDeleted);
  grDeleted->setObjectName(QStringLiteral("grDeleted"));
  grDeleted->SetDataSource(dsDeleted);
  grDeleted->SetColumns({{QStringLiteral("TrsTime"), QStringLiteral("Удалено"), 110},
                         {QStringLiteral("TrsUser"), QStringLiteral("Кто"), 100},
                         {QStringLiteral("TrsKind"), QStringLiteral("Объект"), 110},
                         {QStringLiteral("TrsObject"), QStringLiteral("Название"), 400}});
  btRestore->setObjectName(QStringLiteral("btRestore"));
  btRestore->setToolTip(QStringLiteral("Вернуть объект в реестр с прежним ключом"));
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  Buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
  Buttons->addButton(btRestore, QDialogButtonBox::ActionRole);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Restore runs under Guard because an exception must not leave a slot and pass through Qt's
  // event loop.
  connect(btRestore, &QPushButton::clicked, this, [this] { Guard([&] { Restore(); }); });
  connect(dsDeleted, &TDataSource::DataChange, this, [this] { UpdateActions(); });
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(grDeleted, 1);
  AddQuickFilter(grDeleted);
  Layout->addWidget(Buttons);
  // Only the read is guarded; UpdateActions stands outside, so the button gets its first state
  // without relying on a DataChange.
  Guard([&] { Refresh(); });
  UpdateActions();
}

// Closing first makes Open run the command again, so an entry just restored drops out of the list.
void TDeletedDG::Refresh() {
  TBusy Busy;
  taDeleted->Close();
  taDeleted->Open();
}

void TDeletedDG::UpdateActions() {
  btRestore->setEnabled(HasRecords(taDeleted));
}

// Nothing is changed until spRestore runs, so every return before it leaves the entry in the list.
// An exception from either procedure skips the refresh and the signal too.
void TDeletedDG::Restore() {
  if (!HasRecords(taDeleted)) return;
  // The key and the name are copied out before anything else runs: Refresh rereads the list, and
  // the signal at the end still needs the name of the old row.
  const int Id = taDeleted->FieldByName(QStringLiteral("IdTrash"))->AsInteger();
  const QString Name = taDeleted->FieldByName(QStringLiteral("TrsObject"))->AsString();
  // The procedure answers through its output parameters: @Gone decides whether to ask the user,
  // while @Letter and @Optional shape the question.
  ExecWithParams(spPlace, {Id});
  TParameters& P = spPlace->Parameters();
  // Stays an invalid QVariant when the old place still exists. That is different from 0, which
  // means the user chose to put the object nowhere.
  QVariant Place;
  if (P.ParamByName(QStringLiteral("@Gone")).Value().toBool()) {
    // Needs a non-empty @Letter whenever @Gone is set, since only its first character is taken.
    TRestorePlaceDG Choice(
        P.ParamByName(QStringLiteral("@Letter")).Value().toString().at(0).toLatin1(),
        P.ParamByName(QStringLiteral("@Optional")).Value().toBool(), Name, this);
    // A place of 0 passes this test and goes on to spRestore; only a cancelled dialog or -1 stops
    // the restore.
    if (Choice.exec() != QDialog::Accepted || Choice.Place() < 0) return;
    Place = Choice.Place();
  }
  {
    // The block ends this busy state before Refresh starts its own and before the receivers of
    // Restored run.
    TBusy Busy;
    ExecWithParams(spRestore, {Id, Place});
  }
  Refresh();
  UpdateActions();
  // Comes last, so that receivers find the object restored and this list already reread.
  Q_EMIT Restored(Name);
}

TRestorePlaceDG::TRestorePlaceDG(char Letter, bool Optional, const QString& Name, QWidget* Parent)
    : QDialog(Parent, DialogFlags), edFind(new QLineEdit(this)), cbNowhere(new QCheckBox(this)),
      taPlaces(ProcedureDataSet(this, "taPlaces", "RestorePlaces")),
      dsPlaces(new TDataSource(this)), grPlaces(new TDBGrid(this)),
      btOk(new QPushButton(QStringLiteral("Восстановить сюда"), this)), FLetter(Letter),
      FOptional(Optional) {
  setObjectName(QStringLiteral("RestorePlaceDG"));
  setWindowTitle(QStringLiteral("Новое место: ") + Name);
  resize(560, 380);
  // Any letter other than 'D' and 'W' is worded as a device, so 'V' needs no case of its own.
  const QString What = Letter == 'D'   ? QStringLiteral("подразделение")
                       : Letter == 'W' ? QStringLiteral("рабочее место")
                                       : QStringLiteral("устройство");
  auto* Prompt =
      new QLabel(QStringLiteral("Прежнего места больше нет. Выберите %1:").arg(What), this);
  edFind->setObjectName(QStringLiteral("edFind"));
  edFind->setPlaceholderText(QStringLiteral("часть названия, Enter — найти"));
  edFind->setMaxLength(100);
  cbNowhere->setObjectName(QStringLiteral("cbNowhere"));
  cbNowhere->setText(Letter == 'D' ? QStringLiteral("Без вышестоящего подразделения")
                                   : QStringLiteral("Вне устройств"));
  // Hiding the box is not the only bar: Place also checks FOptional before it heeds the tick.
  cbNowhere->setVisible(Optional);
  dsPlaces->SetDataSet(taPlaces);
  grPlaces->setObjectName(QStringLiteral("grPlaces"));
  grPlaces->SetDataSource(dsPlaces);
  grPlaces->SetColumns({{QStringLiteral("Path"), QStringLiteral("Место"), 500}});
  btOk->setObjectName(QStringLiteral("btOk"));
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  Buttons->addButton(btOk, QDialogButtonBox::AcceptRole);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(edFind, &QLineEdit::returnPressed, this, [this] { Guard([&] { Find(); }); });
  connect(cbNowhere, &QCheckBox::toggled, this, [this] { UpdateActions(); });
  connect(dsPlaces, &TDataSource::DataChange, this, [this] { UpdateActions(); });
  // Double-clicking goes through the button rather than straight to accept, because click does
  // nothing on a disabled button; the rule in UpdateActions therefore holds here too.
  connect(grPlaces, &TDBGrid::doubleClicked, btOk, &QPushButton::click);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Prompt);
  Layout->addWidget(edFind);
  Layout->addWidget(grPlaces, 1);
  Layout->addWidget(cbNowhere);
  Layout->addWidget(Buttons);
  Guard([&] { Find(); });
  UpdateActions();
}

// The letter travels as a text of one character, and the sought part without its outer blanks: 'W'
// and " склад " become "W" and "склад".
void TRestorePlaceDG::Find() {
  TBusy Busy;
  OpenWithParams(taPlaces, {QString(QLatin1Char(FLetter)), edFind->text().trimmed()});
}

// The tick outranks the grid: with row 15 current, a ticked box gives 0 and an unticked one 15.
// Without rows and without the tick the answer is -1.
int TRestorePlaceDG::Place() const {
  if (FOptional && cbNowhere->isChecked()) return 0;
  if (!HasRecords(taPlaces)) return -1;
  return taPlaces->FieldByName(QStringLiteral("Id"))->AsInteger();
}

// The grid is disabled under the tick because its current row does not count then. The test is >=
// 0 and not > 0, as 0 is a valid choice.
void TRestorePlaceDG::UpdateActions() {
  grPlaces->setEnabled(!cbNowhere->isChecked());
  btOk->setEnabled(Place() >= 0);
}

// Guard covers the construction as well as exec.
void ShowDeleted(QWidget* Parent) {
  Guard([&] {
    TDeletedDG Dialog(Parent);
    Dialog.exec();
  });
}
