// The component list of the placement tab: its toolbar and actions.
#include "frComponentList.h"

#include "BusyCursor.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "FormatSettings.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "Navigator.h"
#include "QuickFilter.h"
#include "ToolAction.h"
#include "dgCompleteSetEdit.h"
#include "dgElementMove.h"
#include "dgFirmList.h"
#include "dgHistory.h"
#include "dgKindList.h"
#include "dgModelList.h"

#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Shows the components of one device, one class at a time, and lets the user change them.
// ShowDevice stores the device and class and opens taSet with them; dsSet feeds the rows to grSet.
// The toolbar actions run slots that read the current row, call a dialog, a procedure or
// Navigator, and reload the list after a change. Perform wraps the slots in Guard and then emits
// Acted, which tells the owner that something was done. The frame does not know the tree, so the
// owner must call ShowDevice or Clear as the selection changes, and UpdateActions to set the
// enabled states.
TComponentListFR::TComponentListFR(QWidget* Parent)
    : QWidget(Parent), tbSet(new QToolBar(this)), grSet(new TDBGrid(this)),
      taSet(ProcedureDataSet(this, "taSet", "GridCompleteSet")), dsSet(new TDataSource(this)) {
  setObjectName(QStringLiteral("pnSet"));
  // The fields are the procedure's columns, with the code calculated beside them.
  taSet->AddCalcField(QStringLiteral("HEXCode"), ftString, 4);
  // AfterOpen runs on each opening, so the flags are set again after every reload. Number is not
  // in the list and is not locked here.
  taSet->AfterOpen = [](TDataSet* D) {
    for (const char* Name : {"ID", "Model", "IDKind", "IDModel"})
      D->FieldByName(QLatin1String(Name))->SetReadOnly(true);
  };
  taSet->OnCalcFields = [](TDataSet* D) {
    // The key in upper-case hexadecimal, at least four digits: 255 is 00FF.
    D->FieldByName(QStringLiteral("HEXCode"))
        ->SetValue(HexCode(D->FieldByName(QStringLiteral("ID"))->AsInteger()));
  };
  dsSet->SetDataSet(taSet);
  // Both builders use tbSet and grSet, which the initializer list has already created.
  BuildActions();
  BuildLayout();
}

void TComponentListFR::Perform(QAction* A, void (TComponentListFR::*Slot)()) {
  // Slot is captured by value because the parameter is gone by the time the action fires. Acted
  // comes after Guard returns, so it is also emitted when the slot gave up early, for example on
  // an empty list or a cancelled dialog.
  connect(A, &QAction::triggered, this, [this, Slot] {
    Guard([&] { (this->*Slot)(); });
    Q_EMIT Acted();
  });
}

void TComponentListFR::BuildLayout() {
  tbSet->setObjectName(QStringLiteral("tbSet"));
  tbSet->setIconSize(QSize(22, 22));
  // Icons alone: the words are in the tooltips, and the list keeps its width.
  tbSet->setToolButtonStyle(Qt::ToolButtonIconOnly);
  grSet->setObjectName(QStringLiteral("grSet"));
  grSet->SetDataSource(dsSet);
  // Kind and Code are named variables because their fonts are set after construction; Model and
  // Number need no font and are written in place.
  TDBGridColumn Kind(QStringLiteral("Kind"), QStringLiteral("Тип"), 100, Qt::AlignCenter, true);
  Kind.FontFamily = QStringLiteral("Impact");
  Kind.FontPixelSize = 13;
  TDBGridColumn Code(QStringLiteral("HEXCode"), QStringLiteral("Код"), 46, Qt::AlignCenter, true);
  // A fixed-pitch font keeps the digits of codes in neighbouring rows aligned.
  Code.FontFamily = QStringLiteral("Courier New");
  grSet->SetColumns({Kind,
                     {QStringLiteral("Model"), QStringLiteral("Модель"), 300},
                     {QStringLiteral("Number"), QStringLiteral("Номер"), 120},
                     Code});
  grSet->SetFitColumns(true);
  AddHistoryAction(grSet, QStringLiteral("CompleteSet"), QStringLiteral("ID"),
                   QStringLiteral("Model"));
  // With the bar always present, the width left for the columns does not jump when the number of
  // rows passes what fits on the screen.
  grSet->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->addWidget(tbSet);
  Layout->addWidget(grSet);
  AddQuickFilter(grSet);
}

void TComponentListFR::BuildActions() {
  acSetH = ToolAction(this, "acSetH", QStringLiteral("H"), Img::ClassH,
                      QStringLiteral("Оборудование,\nкомплектующие."));
  acSetM = ToolAction(this, "acSetM", QStringLiteral("M"), Img::ClassM,
                      QStringLiteral("Расходные\nматериалы"));
  acSetS = ToolAction(this, "acSetS", QStringLiteral("S"), Img::ClassS,
                      QStringLiteral("Программное\nОбеспечение"));
  // An action group is exclusive by default, so checking one class unchecks the other two.
  FSetGroup = new QActionGroup(this);
  for (QAction* A : {acSetH, acSetM, acSetS}) {
    A->setCheckable(true);
    FSetGroup->addAction(A);
  }
  // setChecked does not emit triggered, so this marks the button without loading a list.
  acSetH->setChecked(true);
  for (auto [A, Letter] :
       {std::pair{acSetH, "H"}, std::pair{acSetM, "M"}, std::pair{acSetS, "S"}}) {
    // The lambda needs its own copy of the letter: it runs long after the loop has ended, and a
    // structured binding cannot be captured directly before C++20.
    const QString L = QLatin1String(Letter);
    connect(A, &QAction::triggered, this, [this, L] {
      // A class button keeps the device and changes only the class: with device 12 shown, pressing
      // M calls ShowDevice(12, "M").
      Guard([&] { ShowDevice(FDevice, L); });
      Q_EMIT Acted();
    });
  }
  tbSet->addActions({acSetH, acSetM, acSetS});

  acSetInset = ToolAction(this, "acSetInset", QStringLiteral("Добавить"), Img::Add,
                          QStringLiteral("Добавление."));
  acSetClone = ToolAction(this, "acSetClone", QStringLiteral("Клонирование"), Img::Clone,
                          QStringLiteral("Клонирование комплектующего."));
  acSetEdit = ToolAction(this, "acSetEdit", QStringLiteral("Изменить"), Img::Edit,
                         QStringLiteral("Изменение."));
  acSetDelete = ToolAction(this, "acSetDelete", QStringLiteral("Удалить"), Img::Delete,
                           QStringLiteral("Удаление."));
  acSetMove =
      ToolAction(this, "acSetMove", QStringLiteral("Переместить"), Img::Move,
                 QStringLiteral("Перемещение по устройствам,\nрабочим местам или подразделениям."));
  acChainKind = ToolAction(this, "acChainKind", QStringLiteral("Тип"), Img::Catalogues);
  acChainModel = ToolAction(this, "acChainModel", QStringLiteral("Модель"), Img::GoModel);
  acChainClient = ToolAction(this, "acChainClient", QStringLiteral("Производитель, поставщик"),
                             Img::Catalogues);
  spDelCompSet = ProcedureDataSet(this, "spDelCompSet", "DeleteCompleteSet", false);
  spSetClone = ProcedureDataSet(this, "spSetClone", "CloneComponents", false);

  tbSet->addSeparator();
  tbSet->addActions({acSetInset, acSetClone});
  tbSet->addSeparator();
  tbSet->addAction(acSetEdit);
  tbSet->addSeparator();
  tbSet->addAction(acSetDelete);
  tbSet->addSeparator();
  tbSet->addAction(acSetMove);
  tbSet->addSeparator();
  pmChain = new QMenu(this);
  pmChain->setObjectName(QStringLiteral("pmChain"));
  pmChain->addAction(acChainKind);
  pmChain->addAction(acChainModel);
  pmChain->addSeparator();
  pmChain->addAction(acChainClient);
  btChain = new QToolButton(this);
  btChain->setObjectName(QStringLiteral("btChain"));
  btChain->setIcon(ToolBarIcon(Img::Catalogues));
  btChain->setToolTip(QStringLiteral("Справочники"));
  btChain->setMenu(pmChain);
  // The button has no action of its own, so a click opens the menu at once.
  btChain->setPopupMode(QToolButton::InstantPopup);
  tbSet->addWidget(btChain);
  tbSet->addSeparator();
  acGoDocument = ToolAction(this, "acGoDocument", QString(), Img::GoDocument,
                            QStringLiteral("Приходный документ."));
  acGoModel = ToolAction(this, "acGoModel", QStringLiteral("Модель"), Img::GoModel,
                         QStringLiteral("Модель."));
  tbSet->addActions({acGoDocument, acGoModel});
  Perform(acGoDocument, &TComponentListFR::GoDocument);
  Perform(acGoModel, &TComponentListFR::GoModel);

  Perform(acSetInset, &TComponentListFR::AddComponent);
  Perform(acSetClone, &TComponentListFR::CloneComponent);
  Perform(acSetEdit, &TComponentListFR::EditComponent);
  Perform(acSetDelete, &TComponentListFR::DeleteComponent);
  Perform(acSetMove, &TComponentListFR::MoveComponent);
  Perform(acChainKind, &TComponentListFR::ChainKind);
  Perform(acChainModel, &TComponentListFR::ChainModel);
  // Connected without Perform, so opening the firm catalogue does not emit Acted; it changes
  // neither the device nor the row.
  connect(acChainClient, &QAction::triggered, this,
          [] { Guard([] { TFirmListDG::Run(-1, nullptr); }); });
  grSet->BindKey(Qt::Key_Insert, acSetInset);
  grSet->BindKey(Qt::Key_Delete, acSetDelete);
  connect(grSet, &TDBGrid::RowDoubleClicked, this, [this] {
    if (acSetEdit->isEnabled()) acSetEdit->trigger();
  });
}

// Device and class are stored before the query runs, because AddComponent and the class buttons
// use them later. After ShowDevice(12, "S") the S button is checked and a new component is offered
// for device 12, class S. Calls from code and from the buttons both end here; setChecked emits no
// triggered, so the call does not come back. A letter other than H, M or S leaves the buttons as
// they were but still goes to the procedure.
void TComponentListFR::ShowDevice(int Device, const QString& Class) {
  FDevice = Device;
  FSetType = Class;
  if (Class == u"H")
    acSetH->setChecked(true);
  else if (Class == u"M")
    acSetM->setChecked(true);
  else if (Class == u"S")
    acSetS->setChecked(true);
  // The values are passed by position, device first and class second.
  OpenWithParams(taSet, {Device, Class});
}

// The class and its checked button are kept; only the device and the rows are dropped.
void TComponentListFR::Clear() {
  FDevice = 0;
  taSet->Close();
}

// Passes no parameters, so it relies on those given by the last ShowDevice. The key has to be read
// before Close, while the row is still there. The result of Locate is ignored, so a component that
// has left the list, as after a move, is not an error.
void TComponentListFR::Reopen() {
  const int Current = HasRecords(taSet) ? taSet->FieldByName(QStringLiteral("ID"))->AsInteger() : 0;
  taSet->Close();
  taSet->Open();
  taSet->Locate(QStringLiteral("ID"), Current);
}

// DeviceShown comes from the owner and governs the class buttons and adding; the rest depends on
// the rows. A device with an empty list can therefore switch class and add, but not clone, edit,
// delete or move.
void TComponentListFR::UpdateActions(bool DeviceShown) {
  for (QAction* A : {acSetH, acSetM, acSetS})
    A->setEnabled(DeviceShown);
  acSetInset->setEnabled(DeviceShown);
  const bool Rows = HasRecords(taSet);
  for (QAction* A : {acSetClone, acSetEdit, acSetDelete, acSetMove, acGoModel})
    A->setEnabled(Rows);
  // The row test must stay on the left: it keeps FieldByName from being called without a current
  // row.
  acGoDocument->setEnabled(Rows && !taSet->FieldByName(QStringLiteral("Document"))->IsNull());
}

void TComponentListFR::GoDocument() {
  if (!HasRecords(taSet)) return;
  const TField* Document = taSet->FieldByName(QStringLiteral("Document"));
  if (Document->IsNull()) return;
  const TField* Position = taSet->FieldByName(QStringLiteral("DocumentPosition"));
  // A null position becomes -1, so the document opens even when the component is not tied to a
  // line in it.
  Navigator().ShowDocument(Document->AsInteger(), Position->IsNull() ? -1 : Position->AsInteger());
}

void TComponentListFR::GoModel() {
  // Hands over the component's own key, not IDModel, which is what ChainModel uses.
  if (HasRecords(taSet))
    Navigator().ShowModelEntry(taSet->FieldByName(QStringLiteral("ID"))->AsInteger());
}

void TComponentListFR::AddComponent() {
  // Adding needs no row, only the stored device and class, so it also works on an empty list. A
  // false result from the dialog skips the reload.
  if (TCompleteSetEditDG::Run(-1, FDevice, FSetType)) Reopen();
}

void TComponentListFR::CloneComponent() {
  if (!HasRecords(taSet)) return;
  // Declared before the procedure call so that it covers the reload as well; it ends with the
  // method.
  TBusy Busy;
  ExecWithParams(spSetClone, {taSet->FieldByName(QStringLiteral("ID"))->AsInteger()});
  Reopen();
}

// The editor offers the kinds of the component's own class, whatever class is shown.
void TComponentListFR::EditComponent() {
  if (!HasRecords(taSet)) return;
  // The component's key identifies the record, so -1 takes the place of the device that
  // AddComponent passes.
  if (TCompleteSetEditDG::Run(taSet->FieldByName(QStringLiteral("ID"))->AsInteger(), -1,
                              taSet->FieldByName(QStringLiteral("Type"))->AsString()))
    Reopen();
}

void TComponentListFR::DeleteComponent() {
  // The order matters: without a row the method returns before the Model name is read for the
  // question. Declining the question returns too, before anything is run.
  if (!HasRecords(taSet) ||
      !ConfirmWarningFmt(QStringLiteral("Вы действительно хотите удалить \r\"%s\"?"),
                         {taSet->FieldByName(QStringLiteral("Model"))->AsString()}))
    return;
  ExecWithParams(spDelCompSet, {taSet->FieldByName(QStringLiteral("ID"))->AsInteger()});
  // Reopen would look for the key that has just been deleted, so the set is reloaded without
  // seeking a row.
  taSet->Close();
  taSet->Open();
}

// The list reloads only when a move was added: the moved component leaves it.
void TComponentListFR::MoveComponent() {
  if (!HasRecords(taSet)) return;
  if (TElementMoveListDG::Run(taSet->FieldByName(QStringLiteral("ID"))->AsInteger())) Reopen();
}

// The kind of the current component when the list has the focus, else where
// the kinds catalogue was left.
void TComponentListFR::ChainKind() {
  const bool FromList = grSet->hasFocus() && HasRecords(taSet);
  TKindListDG::Run(FromList ? taSet->FieldByName(QStringLiteral("IDKind"))->AsInteger() : -1,
                   nullptr);
}

// The model of the current component, whether or not the list has the focus.
void TComponentListFR::ChainModel() {
  // IDModel is read only when a row exists; otherwise -1 is passed and the catalogue opens without
  // a given model.
  TModelListDG::Run(HasRecords(taSet) ? taSet->FieldByName(QStringLiteral("IDModel"))->AsInteger()
                                      : -1,
                    nullptr, -1);
}
