// The component list of the placement tab: its toolbar and actions.
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "Navigator.h"
#include "BusyCursor.h"
#include "ToolAction.h"
#include "dgCompleteSetEdit.h"
#include "dgElementMove.h"
#include "dgFirmList.h"
#include "dgKindList.h"
#include "dgModelList.h"
#include "fmLayout.h"

#include <QMenu>
#include <QToolBar>
#include <QToolButton>

// Fills the toolbar, the catalogue menu and the keys of the component list, and holds the slots
// behind them. BuildSetTools ties nearly all actions to their slots through Perform, so tbSet,
// grSet, acGoNet and acGoUser must exist before it runs. The slots take the component's key from
// the current row of taSet, then open a dialog, run a stored procedure or jump to another tab
// through Navigator. Adding is the exception: it takes the device from the tree selection and the
// class from FSetType. Slots that change the list reload it afterwards, and UpdateSetActions
// derives the enabled states from the tree and the current row.
void TLayoutMainFM::BuildSetTools() {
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
  // Both procedures are set up once here and run again with the current component's key by
  // DeleteComponent and CloneComponent.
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
  btChain->setPopupMode(QToolButton::InstantPopup);
  tbSet->addWidget(btChain);
  tbSet->addSeparator();
  acGoDocument = ToolAction(this, "acGoDocument", QString(), Img::GoDocument,
                            QStringLiteral("Приходный документ."));
  acGoModel = ToolAction(this, "acGoModel", QStringLiteral("Модель"), Img::GoModel,
                         QStringLiteral("Модель."));
  tbSet->addActions({acGoDocument, acGoModel});
  // These two actions belong to the tree rather than the list: their slots look at the selected
  // node and never at taSet.
  Perform(acGoNet, &TLayoutMainFM::GoNet);
  Perform(acGoUser, &TLayoutMainFM::GoUser);
  Perform(acGoDocument, &TLayoutMainFM::GoDocument);
  Perform(acGoModel, &TLayoutMainFM::GoModel);

  Perform(acSetInset, &TLayoutMainFM::AddComponent);
  Perform(acSetClone, &TLayoutMainFM::CloneComponent);
  Perform(acSetEdit, &TLayoutMainFM::EditComponent);
  Perform(acSetDelete, &TLayoutMainFM::DeleteComponent);
  Perform(acSetMove, &TLayoutMainFM::MoveComponent);
  Perform(acChainKind, &TLayoutMainFM::ChainKind);
  Perform(acChainModel, &TLayoutMainFM::ChainModel);
  // The firm catalogue needs neither the form nor a row, so it is connected directly with its own
  // Guard instead of going through Perform.
  connect(acChainClient, &QAction::triggered, this,
          [] { Guard([] { TFirmListDG::Run(-1, nullptr); }); });
  grSet->BindKey(Qt::Key_Insert, acSetInset);
  grSet->BindKey(Qt::Key_Delete, acSetDelete);
  // Double-clicking triggers the action instead of calling EditComponent, so the edit takes the
  // same path as the toolbar button.
  connect(grSet, &TDBGrid::RowDoubleClicked, this, [this] {
    if (acSetEdit->isEnabled()) acSetEdit->trigger();
  });
}

// Adding needs a device node ("V") but no row, so it stays available on a device whose list is
// empty. GetKind may load an empty tree and return "", which leaves adding disabled.
void TLayoutMainFM::UpdateSetActions() {
  acSetInset->setEnabled(GetKind() == u"V");
  const bool Rows = HasRecords(taSet);
  for (QAction* A : {acSetClone, acSetEdit, acSetDelete, acSetMove, acGoModel})
    A->setEnabled(Rows);
  // Rows is tested first, so the Document field is read only when there is a current row.
  acGoDocument->setEnabled(Rows && !taSet->FieldByName(QStringLiteral("Document"))->IsNull());
}

// A device and a workplace open different views of the network tab. On any other letter, or "" for
// no node, nothing happens.
void TLayoutMainFM::GoNet() {
  const QString Kind = GetKind();
  if (Kind == u"V")
    Navigator().ShowNetDevice(GetID());
  else if (Kind == u"W")
    Navigator().ShowNetWorkplace(GetID());
}

void TLayoutMainFM::GoUser() {
  if (GetKind() == u"W") Navigator().ShowUserWorkplace(GetID());
}

// The checks repeat those behind the enabled state, so a call without a row or a document simply
// returns. A document without a position is still shown: document 40 with a null DocumentPosition
// gives ShowDocument(40, -1).
void TLayoutMainFM::GoDocument() {
  if (!HasRecords(taSet)) return;
  const TField* Document = taSet->FieldByName(QStringLiteral("Document"));
  if (Document->IsNull()) return;
  const TField* Position = taSet->FieldByName(QStringLiteral("DocumentPosition"));
  Navigator().ShowDocument(Document->AsInteger(),
                            Position->IsNull() ? -1 : Position->AsInteger());
}

void TLayoutMainFM::GoModel() {
  if (HasRecords(taSet))
    Navigator().ShowModelEntry(taSet->FieldByName(QStringLiteral("ID"))->AsInteger());
}

// The -1 stands in the place where EditComponent passes an existing component's key; the new one
// is described by device and class instead.
void TLayoutMainFM::AddComponent() {
  if (TCompleteSetEditDG::Run(-1, GetID(), FSetType)) ReopenSet();
}

void TLayoutMainFM::CloneComponent() {
  if (!HasRecords(taSet)) return;
  // Busy lives until the method returns, so it spans both the procedure and the reload.
  TBusy Busy;
  ExecWithParams(spSetClone, {taSet->FieldByName(QStringLiteral("ID"))->AsInteger()});
  ReopenSet();
}

// The editor offers the kinds of the component's own class, whatever class is shown.
void TLayoutMainFM::EditComponent() {
  if (!HasRecords(taSet)) return;
  if (TCompleteSetEditDG::Run(taSet->FieldByName(QStringLiteral("ID"))->AsInteger(), -1,
                              taSet->FieldByName(QStringLiteral("Type"))->AsString()))
    ReopenSet();
}

void TLayoutMainFM::DeleteComponent() {
  // The row test comes first, so an empty list asks no question and the Model field is not read
  // without a row.
  if (!HasRecords(taSet) ||
      !ConfirmWarningFmt(QStringLiteral("Вы действительно хотите удалить \r\"%s\"?"),
                         {taSet->FieldByName(QStringLiteral("Model"))->AsString()}))
    return;
  ExecWithParams(spDelCompSet, {taSet->FieldByName(QStringLiteral("ID"))->AsInteger()});
  // Plain Close and Open instead of ReopenSet, which tries to keep the current row: that row has
  // just been deleted.
  taSet->Close();
  taSet->Open();
}

// The list reloads only when a move was added: the moved component leaves it.
void TLayoutMainFM::MoveComponent() {
  if (!HasRecords(taSet)) return;
  if (TElementMoveListDG::Run(taSet->FieldByName(QStringLiteral("ID"))->AsInteger())) ReopenSet();
}

// The kind of the current component when the list has the focus, else where
// the kinds catalogue was left.
void TLayoutMainFM::ChainKind() {
  const bool FromList = grSet->hasFocus() && HasRecords(taSet);
  TKindListDG::Run(FromList ? taSet->FieldByName(QStringLiteral("IDKind"))->AsInteger() : -1,
                   nullptr);
}

// The model of the current component, whether or not the list has the focus.
void TLayoutMainFM::ChainModel() {
  // With no current row the catalogue gets -1 in place of a model key, so it can be opened from an
  // empty list too.
  TModelListDG::Run(HasRecords(taSet) ? taSet->FieldByName(QStringLiteral("IDModel"))->AsInteger()
                                      : -1,
                    nullptr, -1);
}
