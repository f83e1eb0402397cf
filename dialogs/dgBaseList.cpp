/*
 * Shows a list of records with buttons to add, change, delete and choose. SetList and SetProtocol
 * set it up; RunAt then takes the field to fill, opens the list and shows the dialog. Adding and
 * changing meet in EditAt, and after a stored change, a deletion or a move Requery reopens the
 * list and looks the record up again by its key. The record operations work on the data set behind
 * dsList, which List returns.
 */
#include "dgBaseList.h"

#include "dgHistory.h"

#include "BusyCursor.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "FieldType.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "QuickFilter.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TBASEListDG::TBASEListDG(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint),
      grList(new TDBGrid(this)), dsList(new TDataSource(this)), taList(new TDataSet(this)),
      btInsert(new QPushButton(QStringLiteral("Добавить"), this)),
      btEdit(new QPushButton(QStringLiteral("Изменить"), this)), btDelete(new QToolButton(this)),
      btFind(new QToolButton(this)), btBack(new QPushButton(QStringLiteral("Выбрать"), this)),
      btExit(new QPushButton(QStringLiteral("Выход"), this)), FTopBar(new QHBoxLayout),
      FButtons(new QHBoxLayout) {
  grList->setObjectName(QStringLiteral("grList"));
  taList->setObjectName(QStringLiteral("taList"));
  taList->SetCommandType(cmdStoredProc);
  taList->SetReadOnly(true);
  dsList->SetDataSet(taList);
  grList->SetDataSource(dsList);
  grList->SetFitColumns(true);
  grList->SetRowsFitText(true);
  QFont F(QStringLiteral("Tahoma"));
  F.setPointSize(9);
  setFont(F);
  resize(533, 322);

  btInsert->setObjectName(QStringLiteral("btInsert"));
  btEdit->setObjectName(QStringLiteral("btEdit"));
  btDelete->setObjectName(QStringLiteral("btDelete"));
  btDelete->setIcon(ToolBarIcon(Img::Delete));
  btDelete->setToolTip(QStringLiteral("Удалить"));
  btFind->setObjectName(QStringLiteral("btFind"));
  btFind->setIcon(ToolBarIcon(Img::Find));
  btFind->setToolTip(QStringLiteral("Поиск"));
  btFind->hide();
  btBack->setObjectName(QStringLiteral("btBack"));
  btBack->setEnabled(false);
  btExit->setObjectName(QStringLiteral("btExit"));

  FButtons->addWidget(btInsert);
  FButtons->addWidget(btEdit);
  FButtons->addWidget(btDelete);
  FButtons->addWidget(btFind);
  FButtons->addStretch();
  FButtons->addWidget(btBack);
  FButtons->addWidget(btExit);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(FTopBar);
  Layout->addWidget(grList);
  AddQuickFilter(grList);
  Layout->addLayout(FButtons);

  connect(dsList, &TDataSource::StateChange, this, [this] { UpdateButtons(); });
  connect(dsList, &TDataSource::DataChange, this, [this] { UpdateButtons(); });
  grList->BindKey(Qt::Key_Insert, btInsert);
  grList->BindKey(Qt::Key_Delete, btDelete);
  connect(btInsert, &QPushButton::clicked, this, [this] { Guard([&] { InsertClicked(); }); });
  connect(btEdit, &QPushButton::clicked, this, [this] { Guard([&] { EditClicked(); }); });
  connect(btDelete, &QToolButton::clicked, this, [this] { Guard([&] { DeleteClicked(); }); });
  connect(btFind, &QToolButton::clicked, this, [this] { Guard([&] { FindClicked(); }); });
  connect(btBack, &QPushButton::clicked, this, [this] {
    Guard([&] {
      BackClicked();
      accept();
    });
  });
  connect(btExit, &QPushButton::clicked, this, [this] { reject(); });
  connect(grList, &TDBGrid::RowDoubleClicked, this, [this] {
    if (btEdit->isEnabled()) btEdit->click();
  });
  UpdateButtons();
}

TBASEListDG::~TBASEListDG() = default;

void TBASEListDG::SetField(TField* Value) {
  if (FField == Value) return;
  FField = Value;
  // Choosing needs both a field to fill and a handler; SetProtocol repeats the test, so it holds
  // whichever of the two is called last.
  btBack->setEnabled(FField != nullptr && HasBackHandler());
}

// FField must be set; the choose button is enabled only with a field.
void TBASEListDG::SetBackValue(const QVariant& Value) {
  EnsureEditing(FField->DataSet());
  FField->SetValue(Value);
}

void TBASEListDG::SetVisual(bool Value) {
  if (FVisual == Value) return;
  FVisual = Value;
  TDataSet* D = dsList->DataSet();
  if (!D) return;
  if (Value)
    D->EnableControls();
  else
    D->DisableControls();
}

TDataSet* TBASEListDG::List() const {
  return dsList->DataSet();
}

void TBASEListDG::SetList(const QString& Name, const QString& Command, TCommandType Type) {
  taList->setObjectName(Name);
  taList->SetCommandType(Type);
  taList->SetCommandText(Command);
}

// Call once: each call adds another pair of buttons. They go right after btDelete, ahead of
// btFind.
void TBASEListDG::SetOrdering(const char* Procedure) {
  spMove = ProcedureDataSet(this, "spMove", Procedure, false);
  btUp = new QToolButton(this);
  btUp->setObjectName(QStringLiteral("btUp"));
  btUp->setIcon(ToolBarIcon(Img::Up));
  btUp->setToolTip(QStringLiteral("Поднять на одну\r\nстрочку вверх"));
  btDown = new QToolButton(this);
  btDown->setObjectName(QStringLiteral("btDown"));
  btDown->setIcon(ToolBarIcon(Img::Down));
  btDown->setToolTip(QStringLiteral("Опустить на одну\r\nстрочку вниз"));
  FButtons->insertWidget(FButtons->indexOf(btDelete) + 1, btUp);
  FButtons->insertWidget(FButtons->indexOf(btUp) + 1, btDown);
  connect(btUp, &QToolButton::clicked, this, [this] { Guard([&] { Move(-1); }); });
  connect(btDown, &QToolButton::clicked, this, [this] { Guard([&] { Move(1); }); });
}

void TBASEListDG::Move(int Direction) {
  if (!HasRecords(List())) return;
  ExecWithParams(spMove, {CurrentKey().toInt(), Direction});
  // With no key given, Requery keeps to the current one, so the cursor follows the record to its
  // new place.
  Requery(QVariant());
}

void TBASEListDG::SetProtocol(const QString& KeyField, const QString& NameField,
                              const TListDelete& Delete) {
  FKeyField = KeyField;
  FNameField = NameField;
  FDelete = Delete;
  btBack->setEnabled(FField != nullptr && HasBackHandler());
  // SetHistory reads FKeyField and FNameField, so they are set above it.
  if (!Delete.Table.isEmpty()) SetHistory(Delete.Table);
}

void TBASEListDG::SetHistory(const QString& Table) {
  AddHistoryAction(grList, Table, FKeyField, FNameField);
}

QVariant TBASEListDG::CurrentKey() const {
  TDataSet* D = List();
  if (!HasRecords(D)) return {};
  // Without a key field the first field serves as the key, but Requery then does not look the row
  // up again.
  if (FKeyField.isEmpty()) return D->FieldCount() > 0 ? D->Fields(0)->Value() : QVariant();
  TField* Key = D->FieldByName(FKeyField);
  // A text key is compared and handed over as text, without its padding.
  return IsTextType(Key->DataType()) ? QVariant(Key->AsString()) : Key->Value();
}

namespace {

// Tells when a key names no record, so that Requery stays on the current row: an invalid or null
// value, an empty text or a negative number. So -1 is no key while 0 is one; a text is judged only
// by being empty, so the text "-1" is a key.
bool NoKey(const QVariant& Key) {
  if (!Key.isValid() || Key.isNull()) return true;
  if (Key.typeId() == QMetaType::QString) return Key.toString().isEmpty();
  bool Number = false;
  const qlonglong Value = Key.toLongLong(&Number);
  return Number && Value < 0;
}

} // namespace

void TBASEListDG::Requery(const QVariant& Key) {
  TBusy Busy;
  // The current key must be read before the list is reopened, which replaces the rows. Requery(7)
  // looks for 7; Requery(-1) looks for the row that was current.
  const QVariant Stand = NoKey(Key) ? CurrentKey() : Key;
  TDataSet* D = List();
  OpenWithParams(D, ListArgs());
  if (Stand.isValid() && !FKeyField.isEmpty()) D->Locate(FKeyField, Stand);
  UpdateButtons();
}

void TBASEListDG::EditAt(const QVariant& Key) {
  const QVariant Saved = EditEntry(Key);
  if (Saved.isValid()) Requery(Saved);
}

void TBASEListDG::InsertClicked() {
  EditAt(QVariant());
}

void TBASEListDG::EditClicked() {
  if (HasRecords(List())) EditAt(CurrentKey());
}

void TBASEListDG::DeleteClicked() {
  TDataSet* D = List();
  if (!HasRecords(D) || FKeyField.isEmpty()) return;
  // What refuses is said before anyone is asked to confirm.
  if (FDelete.AskRules) {
    if (const QString Why = DeleteRefusal(FDelete.Table, CurrentKey().toInt()); !Why.isEmpty()) {
      ShowError(Why);
      return;
    }
  }
  // Read while the record is still there; a Question of its own carries %1 where the name goes.
  const QString Name = D->FieldByName(FNameField)->AsString();
  if (!(FDelete.Question.isEmpty() ? ConfirmDelete(Name)
                                   : ConfirmWarning(FDelete.Question.arg(Name))))
    return;
  if (FDelete.Table.isEmpty())
    D->Delete();
  else
    DeleteByKey(FDelete.Table, D->FieldByName(FKeyField), FDelete.KeyColumn);
  // The step comes before Requery, which returns to the row the cursor stands on. With keys 3, 5
  // and 8 and the cursor still on the deleted 5, adPrior leads to 3 and adNext to 8; another value
  // takes no step.
  if (FDelete.After == adPrior)
    D->Prior();
  else if (FDelete.After == adNext)
    D->Next();
  Requery(QVariant());
}

void TBASEListDG::BackClicked() {
  if (HasRecords(List())) SetBackValue(CurrentKey());
}

// Adding needs an open list; changing and deleting also need a row. The choose button is left
// alone, as it depends on the field and not on the rows.
void TBASEListDG::UpdateButtons() {
  TDataSet* D = dsList->DataSet();
  const bool Open = D && D->Active();
  btInsert->setEnabled(Open);
  btEdit->setEnabled(Open && !D->IsEmpty());
  btDelete->setEnabled(Open && !D->IsEmpty());
}

bool TBASEListDG::ShowModal() {
  return exec() == QDialog::Accepted;
}

bool TBASEListDG::RunAt(const QVariant& Key, TField* Back) {
  SetField(Back);
  // Opens the list before the dialog is shown; a negative or empty key keeps the row that was
  // current.
  Requery(Key);
  return ShowModal();
}

void TBASEListDG::done(int Result) {
  bool Ok = false;
  // Leaves the current key in FTag as a number, whether the dialog was accepted or rejected: "12 "
  // gives 12, while "A1" or no record gives 0, the same as a key of 0.
  const int Key = CurrentKey().toString().trimmed().toInt(&Ok);
  FTag = Ok ? Key : 0;
  QDialog::done(Result);
}
