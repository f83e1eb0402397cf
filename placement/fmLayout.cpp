/*
 * Shows the tree of departments, workplaces and devices with a card of the current node, a list of
 * bookmarks and the components of the current device. The current tree node drives everything:
 * changing it refills the card and the component list, may add a bookmark, and schedules a pass
 * over the enabled state of the actions. A node is addressed by its kind letter and key, since its
 * number in the tree model holds only until the next load. Editing actions go through a dialog or
 * a procedure, reload the tree and select the affected node again.
 */
#include "fmLayout.h"

#include "BusyCursor.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "KovraReports.h"
#include "KovraString.h"
#include "Navigator.h"
#include "QuickFilter.h"
#include "ToolAction.h"
#include "dgDeleted.h"
#include "dgDepartmentEdit.h"
#include "dgDeviceEdit.h"
#include "dgHardwareReport.h"
#include "dgHistory.h"
#include "dgWorkplaceEdit.h"
#include "dmChainData.h"
#include "frComponentList.h"
#include "frNodeCard.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

/// What the form knows of each letter of its nodes.
struct TNodeKind {
  // This letter is the Kind of a tree node and also the first character of a bookmark's key, so it
  // links the tree, the bookmarks and this table.
  char16_t Letter;
  const char* Table;           // where its rows and their history are kept
  const char* Noun;            // for the delete question
  const char* DeleteProcedure; // refuses while children remain
  bool (*Edit)(int Key);       // the editor of a node of that kind
};

// The editors take a parent as their second argument, which matters only for a new row; an
// existing node is edited with 0 there.
const TNodeKind NodeKinds[] = {
    {u'D', "Department", "подразделение", "DeleteDepartment",
     [](int K) { return TDepartmentEditDG::Run(K, 0); }},
    {u'W', "Workplace", "рабочее место", "DeleteWorkPlace",
     [](int K) { return TWorkplaceEditDG::Run(K, 0); }},
    {u'V', "DeviceUnit", "устройство", "DeleteDeviceUnit",
     [](int K) { return TDeviceEditDG::Run(K, 0); }},
};

// Gives nullptr for an empty string, a longer string or a letter not in the table, so a caller has
// to test the result. "V" finds the device row, while the component letter "H" finds nothing.
const TNodeKind* NodeKind(const QString& Letter) {
  for (const TNodeKind& K : NodeKinds)
    if (Letter.size() == 1 && Letter.at(0) == QChar(K.Letter)) return &K;
  return nullptr;
}

/// Runs a procedure that returns no rows with the arguments in its parameters' order.
void Execute(const char* Procedure, const TArgs& Args) {
  TDataSet P;
  P.SetCommandType(cmdStoredProc);
  P.SetCommandText(QLatin1String(Procedure) + QStringLiteral(";1"));
  ExecWithParams(&P, Args);
}

} // namespace

TLayoutMainFM::TLayoutMainFM(QWidget* Parent)
    : QWidget(Parent), tvPlace(new QTreeView(this)), FTree(new TPlaceTreeModel(this)),
      grFavorite(new TDBGrid(this)), frSet(new TComponentListFR),
      spSet(new QSplitter(Qt::Vertical, this)), pnStructure(new QSplitter(Qt::Horizontal)),
      tbMain(new QToolBar(this)) {
  setObjectName(QStringLiteral("LayoutMainFM"));
  setWindowTitle(QStringLiteral("Вычислительная техника"));

  // The data sets come first, then the actions, then the layout that places those actions in
  // toolbars and menus. The bookmarks are opened last, when the grid and all handlers exist.
  spLoadTree = ProcedureDataSet(this, "spLoadTree", "LoadTree");
  taFavorite = ProcedureDataSet(this, "taFavorite", "GridFavorite");
  spFavoriteDo = ProcedureDataSet(this, "spFavoriteDo", "ExecFavorite");
  // Lists the class letter of each component in a device; DeleteNode reads the first one to say
  // what has to be removed beforehand.
  taCheck = ListDataSet(
      this, QStringLiteral("taCheck"),
      QStringLiteral(
          R"(SELECT k."KindType" FROM "CompleteSet" c JOIN "Model" m ON c."CmplIdModel" = m."IdModel"
          JOIN "Kind" k ON m."ModlKind" = k."IdKind" WHERE c."CmplIdDevice" = :DV)"));
  dsFavorite = new TDataSource(this);
  dsFavorite->SetDataSet(taFavorite);
  // The toolbars' rules follow the lists: their rows (a class switched, a
  // list reopened) and their current rows.
  for (TDataSource* Source : {frSet->dsSet, dsFavorite}) {
    connect(Source, &TDataSource::DataChange, this, [this] { ScheduleUpdate(); });
    connect(Source, &TDataSource::StateChange, this, [this] { ScheduleUpdate(); });
  }

  BuildActions();
  BuildLayout();

  // The saved number is the height of the lower pane, and the upper one gets the rest but at least
  // 100. With a splitter 700 high, a saved 267 gives 433 and 267; a saved 650 would leave 50, so
  // 100 is asked for instead.
  stMain.Add(
      QStringLiteral("pnSet.<P>.Height"), [this] { return frSet->height(); },
      [this](const QVariant& V) {
        spSet->setSizes({std::max(100, spSet->height() - V.toInt()), V.toInt()});
      });
  // The same rule sideways: the bookmark list gets its saved width and the tree side what remains,
  // at least 100.
  stMain.Add(
      QStringLiteral("pnStructure.grFavorite.<P>.Width"), [this] { return grFavorite->width(); },
      [this](const QVariant& V) {
        pnStructure->setSizes({std::max(100, pnStructure->width() - V.toInt()), V.toInt()});
      });

  // The guard keeps a failed read of the bookmarks from ending the construction of the form.
  Guard([&] { OpenWithParams(taFavorite); });
}

TLayoutMainFM::~TLayoutMainFM() {
  // The saved sizes are read from child widgets. These are still alive in this body, because
  // QWidget destroys its children only afterwards.
  stMain.SaveIfNeeded();
}

void TLayoutMainFM::BuildActions() {
  acAddDprt = ToolAction(this, "acAddDprt", QStringLiteral("Подразделение"), Img::AddDepartment,
                         QStringLiteral("Добавление\nподразделения"));
  acAddPlace = ToolAction(this, "acAddPlace", QStringLiteral("Рабочего места"), Img::AddWorkplace,
                          QStringLiteral("Добавление\nрабочего места"));
  acAddDevice = ToolAction(this, "acAddDevice", QStringLiteral("Устройство"), Img::AddDevice,
                           QStringLiteral("Добавление\nустройства"));
  acDevClone = ToolAction(this, "acDevClone", QStringLiteral("Клонирование"), Img::Clone,
                          QStringLiteral("Клонирование устройства."));
  acRefresh = ToolAction(this, "ToolButton13", QString(), Img::Refresh,
                         QStringLiteral("Обновление\nданных"));
  acEdit = ToolAction(this, "ToolButton9", QString(), Img::Edit, QStringLiteral("Редактирование"));
  acDelete = ToolAction(this, "acDelete", QString(), Img::Delete, QStringLiteral("Удаление"));
  acAddToFavorite = ToolAction(this, "acAddToFavorite", QStringLiteral("Добавить закладку"),
                               Img::Bookmark, QStringLiteral("Добавить закладку."));
  acPrint = ToolAction(this, "acPrint", QStringLiteral("Печать"), Img::Print);
  acUp = ToolAction(this, "acUp", QStringLiteral("Вверх"), Img::Up);
  acDown = ToolAction(this, "acDown", QStringLiteral("Вниз"), Img::Down);
  acCall = ToolAction(this, "acCall", QStringLiteral("Вызвать"), Img::GoPlace);
  caFavoriteDelete =
      ToolAction(this, "caFavoriteDelete", QStringLiteral("Удалить закладку"), Img::Delete);
  acLastMove = ToolAction(this, "acLastMove", QStringLiteral("Последние перемещения"), Img::Report);
  acPrevention = ToolAction(this, "acPrevention", QStringLiteral("Профилактика"), Img::Report);
  acLabels = ToolAction(this, "acLabels", QStringLiteral("Наклейки"), Img::Report);
  acLabels->setToolTip(QStringLiteral("Наклейки для устройств подразделения или рабочего места."));
  acHistory = ToolAction(this, "acHistory", QStringLiteral("История"), Img::Version,
                         QStringLiteral("История изменений"));
  Perform(acHistory, &TLayoutMainFM::ShowNodeHistory);
  acHardware = ToolAction(this, "acHardware", QStringLiteral("Загрузить отчёт об оборудовании…"),
                          Img::AddDevice, QStringLiteral("Состав компьютера из отчёта lshw -json"));
  Perform(acHardware, &TLayoutMainFM::LoadHardwareReport);
  acDeleted = ToolAction(this, "acDeleted", QStringLiteral("Удалённые…"), Img::Delete,
                         QStringLiteral("Удалённые объекты и их восстановление"));
  Perform(acDeleted, &TLayoutMainFM::ShowDeletedObjects);
  Perform(acAddDprt, &TLayoutMainFM::AddDepartment);
  Perform(acAddPlace, &TLayoutMainFM::AddWorkplace);
  Perform(acAddDevice, &TLayoutMainFM::AddDevice);
  Perform(acDevClone, &TLayoutMainFM::CloneDevice);
  Perform(acRefresh, &TLayoutMainFM::RefreshTree);
  Perform(acEdit, &TLayoutMainFM::EditNode);
  Perform(acDelete, &TLayoutMainFM::DeleteNode);
  Perform(acAddToFavorite, &TLayoutMainFM::AddToFavorite);
  Perform(acPrint, &TLayoutMainFM::PrintNode);
  Perform(acCall, &TLayoutMainFM::CallFavorite);
  Perform(caFavoriteDelete, &TLayoutMainFM::DeleteFavorite);
  // MoveNode needs a direction, so these two are connected by hand; Perform takes only methods
  // without arguments.
  connect(acUp, &QAction::triggered, this, [this] { Guard([&] { MoveNode(-1); }); });
  connect(acDown, &QAction::triggered, this, [this] { Guard([&] { MoveNode(1); }); });
  connect(acLastMove, &QAction::triggered, this,
          [] { Guard([] { ViewReport(QStringLiteral("last.move")); }); });
  connect(acPrevention, &QAction::triggered, this,
          [] { Guard([] { ViewReport(QStringLiteral("prevention")); }); });
  Perform(acLabels, &TLayoutMainFM::PrintLabels);
}

void TLayoutMainFM::BuildLayout() {
  tbMain->setObjectName(QStringLiteral("tbMain"));
  tbMain->setIconSize(QSize(22, 22));
  tbMain->addActions({acAddDprt, acAddPlace, acAddDevice, acDevClone});
  tbMain->addSeparator();
  tbMain->addAction(acRefresh);
  tbMain->addAction(acEdit);
  tbMain->addAction(acDelete);
  tbMain->addSeparator();
  tbMain->addAction(acAddToFavorite);
  tbMain->addSeparator();
  tbMain->addAction(acPrint);
  tbMain->addSeparator();
  pmReport = new QMenu(this);
  pmReport->setObjectName(QStringLiteral("pmReport"));
  pmReport->addAction(acLastMove);
  pmReport->addSeparator();
  pmReport->addAction(acPrevention);
  pmReport->addSeparator();
  pmReport->addAction(acLabels);
  btReport = new QToolButton(this);
  btReport->setObjectName(QStringLiteral("btReport"));
  btReport->setText(QStringLiteral("Отчёты"));
  btReport->setIcon(ToolBarIcon(Img::Reports));
  btReport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  btReport->setPopupMode(QToolButton::InstantPopup);
  btReport->setMenu(pmReport);
  tbMain->addWidget(btReport);
  tbMain->addSeparator();
  tbMain->addActions({acUp, acDown});
  tbMain->addSeparator();
  acGoNet = ToolAction(this, "acGoNet", QStringLiteral("Сеть"), Img::GoNet);
  acGoUser = ToolAction(this, "acGoUser", QStringLiteral("Пользователь"), Img::GoUser);
  tbMain->addActions({acGoNet, acGoUser});
  Perform(acGoNet, &TLayoutMainFM::GoNet);
  Perform(acGoUser, &TLayoutMainFM::GoUser);
  tbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);

  tvPlace->setObjectName(QStringLiteral("tvPlace"));
  tvPlace->setModel(FTree);
  tvPlace->setHeaderHidden(true);
  tvPlace->setIndentation(19);
  tvPlace->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvPlace->setUniformRowHeights(true);
  // The node's own menu: edit, delete and its history.
  pmTree = new QMenu(this);
  pmTree->setObjectName(QStringLiteral("pmTree"));
  pmTree->addActions({acEdit, acDelete});
  pmTree->addSeparator();
  pmTree->addAction(acHistory);
  pmTree->addAction(acDeleted);
  pmTree->addSeparator();
  pmTree->addAction(acHardware);
  tvPlace->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tvPlace, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
    // A scheduled update may still be waiting, so the rules are applied at once and the menu opens
    // with the state of the current node.
    UpdateActions();
    pmTree->popup(tvPlace->viewport()->mapToGlobal(At));
  });
  // The view creates its selection model in setModel, so this connection must come after it.
  // Setting another model later would bring a new selection model without these handlers.
  connect(tvPlace->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& Current) {
            // The current index can become invalid, for instance while the model is reloaded. Then
            // no node is shown, but the actions still have to be brought up to date.
            if (Current.isValid()) Guard([&] { SelectionChanged(FTree->NodeOf(Current)); });
            ScheduleUpdate();
          });
  // The highlighted node is the one every action works on: a click on empty
  // space (or Ctrl and a click on the node) must not take the highlight away
  // while the actions still hold the node.
  connect(tvPlace->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    QItemSelectionModel* Selection = tvPlace->selectionModel();
    const QModelIndex Current = Selection->currentIndex();
    // Selecting here raises selectionChanged again; by then the current node is selected, so the
    // second call does nothing and the recursion ends.
    if (Current.isValid() && !Selection->isSelected(Current))
      Selection->select(Current, QItemSelectionModel::ClearAndSelect);
  });

  grFavorite->setObjectName(QStringLiteral("grFavorite"));
  grFavorite->SetDataSource(dsFavorite);
  grFavorite->SetColumns({{QStringLiteral("Name")}});
  grFavorite->SetShowTitles(false);
  grFavorite->SetFitColumns(true);
  grFavorite->setContextMenuPolicy(Qt::CustomContextMenu);
  pmFavorite = new QMenu(this);
  pmFavorite->setObjectName(QStringLiteral("pmFavorite"));
  pmFavorite->addAction(acCall);
  pmFavorite->addSeparator();
  pmFavorite->addAction(acAddToFavorite);
  pmFavorite->addAction(caFavoriteDelete);
  pmFavorite->addSeparator();
  grFavorite->AddExportActions(pmFavorite);
  connect(grFavorite, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& At) { pmFavorite->popup(grFavorite->viewport()->mapToGlobal(At)); });
  connect(grFavorite, &TDBGrid::RowDoubleClicked, acCall, &QAction::trigger);
  grFavorite->BindKey(Qt::Key_Delete, caFavoriteDelete);

  pnStructure->setObjectName(QStringLiteral("pnStructure"));
  spTree = new QSplitter(Qt::Vertical);
  spTree->setObjectName(QStringLiteral("spTree"));
  frCard = new TNodeCardFR;
  spTree->addWidget(tvPlace);
  spTree->addWidget(frCard);
  spTree->setStretchFactor(0, 1);
  spTree->setSizes({520, 180});
  pnStructure->addWidget(spTree);
  pnStructure->addWidget(grFavorite);
  AddQuickFilter(grFavorite);
  pnStructure->setStretchFactor(0, 1);
  pnStructure->setSizes({700, 317});

  connect(frSet, &TComponentListFR::Acted, this, [this] { UpdateActions(); });

  spSet->setObjectName(QStringLiteral("spSet"));
  spSet->addWidget(pnStructure);
  spSet->addWidget(frSet);
  spSet->setStretchFactor(0, 1);
  spSet->setSizes({400, 267});

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(4, 4, 4, 4);
  Layout->addWidget(tbMain);
  Layout->addWidget(spSet);
}

void TLayoutMainFM::showEvent(QShowEvent* Event) {
  // The restoring functions compute from the splitters' present sizes, so they wait until the form
  // is shown. Doing it once keeps later shows from undoing what the user has dragged since.
  if (!FShownOnce) {
    FShownOnce = true;
    stMain.Restore();
  }
  QWidget::showEvent(Event);
  ScheduleUpdate();
}

void TLayoutMainFM::closeEvent(QCloseEvent* Event) {
  // The sizes are stored while the window still has its layout; the destructor covers a form that
  // is destroyed without being closed.
  stMain.Save();
  QWidget::closeEvent(Event);
}

void TLayoutMainFM::ScheduleUpdate() {
  // The enable rules follow whenever the program has nothing else to do.
  if (FUpdateScheduled) return;
  // However many signals arrive before the event loop turns, one timer is started: a reopened list
  // that reports ten changes causes a single update. The timer is tied to this form, so it does
  // not fire after the form is gone.
  FUpdateScheduled = true;
  QTimer::singleShot(0, this, [this] {
    // The mark is cleared before the update runs. Signals raised by the update itself, such as
    // those of a first tree load, can then schedule another one.
    FUpdateScheduled = false;
    Guard([&] { UpdateActions(); });
  });
}

// --- the tree --------------------------------------------------------------------

int TLayoutMainFM::SelectedNode() const {
  // A negative number means that no node is current, and the callers test for that before they use
  // it.
  return FTree->NodeOf(tvPlace->currentIndex());
}

// Making the node current is enough to refill the card and the component list, because the view's
// currentChanged handler does that. A node without a valid index is ignored and the current one
// stays.
void TLayoutMainFM::SelectNode(int Node) {
  const QModelIndex Index = FTree->IndexOf(Node);
  if (!Index.isValid()) return;
  tvPlace->setCurrentIndex(Index);
  tvPlace->scrollTo(Index);
}

// More than a getter: while the tree is empty, a call loads it and selects a node. That call still
// returns an empty string; the new selection schedules an update, and the next call returns the
// real kind.
QString TLayoutMainFM::GetKind() {
  if (FTree->NodeCount() > 0) {
    const int Node = SelectedNode();
    return Node < 0 ? QString() : FTree->Ref(Node).Kind;
  }
  // The first look at an empty tree loads it and goes to the first bookmark.
  RefreshTree();
  if (HasRecords(taFavorite)) {
    // A bookmark's key is the kind letter followed by the number, as AddToFavorite builds it:
    // "W17" splits into kind "W" and key 17.
    const QString Key = taFavorite->FieldByName(QStringLiteral("KeyObject"))->AsString();
    FindNode(FirstLetter(Key), IntAfterFirst(Key));
  } else if (FTree->FirstNode() >= 0) {
    SelectNode(FTree->FirstNode());
  }
  return QString();
}

int TLayoutMainFM::GetID() const {
  // With no current node the key is 0, which the editors take as no parent.
  const int Node = SelectedNode();
  return Node < 0 ? 0 : FTree->Ref(Node).Id;
}

int TLayoutMainFM::GetHigher() const {
  const int Node = SelectedNode();
  return Node < 0 ? 0 : FTree->Ref(Node).Higher;
}

void TLayoutMainFM::RefreshTree() {
  TBusy Busy;
  // Loading may number the nodes differently, so the current one is remembered by kind and key and
  // looked up again afterwards. Both are copied before Load, while the old number is still valid.
  const int Selected = SelectedNode();
  const QString Kind = Selected < 0 ? QString() : FTree->Ref(Selected).Kind;
  const int Key = Selected < 0 ? -1 : FTree->Ref(Selected).Id;
  tvPlace->setUpdatesEnabled(false);
  // Painting is off during the load. If opening or loading throws, the data set is closed and
  // painting is turned on again before the exception goes on; otherwise the tree would stay
  // frozen.
  try {
    spLoadTree->Close();
    spLoadTree->Open();
    FTree->Load(*spLoadTree);
    spLoadTree->Close();
  } catch (...) {
    spLoadTree->Close();
    tvPlace->setUpdatesEnabled(true);
    throw;
  }
  tvPlace->setUpdatesEnabled(true);
  // If the node no longer exists, FindNode falls back to the first node, provided nothing else is
  // current.
  if (Key > 0) FindNode(Kind, Key);
  // The card reads the node anew too: an edit may have changed it.
  const int Now = SelectedNode();
  if (Now >= 0)
    frCard->ShowNode(FTree->Ref(Now).Kind, FTree->Ref(Now).Id);
  else
    frCard->ShowNode(QString(), 0);
}

// A missing node moves the selection only when there is none: with a workplace current and the
// wanted device absent, the workplace stays current. Callers therefore can't assume that the
// requested node was reached.
void TLayoutMainFM::FindNode(const QString& Kind, int ID) {
  const int Node = FTree->Find(Kind, ID);
  if (Node >= 0)
    SelectNode(Node);
  else if (SelectedNode() < 0 && FTree->FirstNode() >= 0)
    SelectNode(FTree->FirstNode());
}

void TLayoutMainFM::FindAny(const QString& Kind, int ID) {
  if (Kind == u"H" || Kind == u"M" || Kind == u"S") {
    // Components are not tree nodes, so they are reached through their device. SetComponent must
    // come first, because Device and KindType answer for the component set there.
    dmChain->SetComponent(ID);
    FindNode(QStringLiteral("V"), dmChain->Device());
    // Only the component's own device shows its list.
    const int Node = SelectedNode();
    if (Node >= 0 && FTree->Ref(Node).Kind == u"V" && FTree->Ref(Node).Id == dmChain->Device()) {
      // Selecting the device has shown its "H" list already. For a component of class "S" this
      // call switches to that list, and only then can its row be located.
      RefreshSet(dmChain->KindType());
      frSet->taSet->Locate(QStringLiteral("ID"), ID);
    }
    return;
  }
  FindNode(Kind, ID);
}

// Runs for each valid new current node, whether the user clicked it or the code selected it.
void TLayoutMainFM::SelectionChanged(int Node) {
  if (Node < 0) return;
  frCard->ShowNode(FTree->Ref(Node).Kind, FTree->Ref(Node).Id);
  // Visited nodes are bookmarked by themselves while the list is short: with 19 rows the node is
  // added, with 20 only the user's own command adds one. As a result a mere selection can write to
  // the database and reopen taFavorite.
  if (!HasRecords(taFavorite) || taFavorite->RecordCount() < 20) AddToFavorite();
  // A device opens with its "H" components; other nodes have none, so the list of the previous
  // device is cleared.
  if (FTree->Ref(Node).Kind == u"V")
    RefreshSet(QStringLiteral("H"));
  else
    frSet->Clear();
}

void TLayoutMainFM::RefreshSet(const QString& KindType) {
  frSet->ShowDevice(GetID(), KindType);
}

void TLayoutMainFM::ReopenSet() {
  frSet->Reopen();
}

void TLayoutMainFM::GoNet() {
  // Only devices and workplaces have a target here; for a department nothing happens.
  const QString Kind = GetKind();
  if (Kind == u"V")
    Navigator().ShowNetDevice(GetID());
  else if (Kind == u"W")
    Navigator().ShowNetWorkplace(GetID());
}

void TLayoutMainFM::GoUser() {
  if (GetKind() == u"W") Navigator().ShowUserWorkplace(GetID());
}

// --- bookmarks -------------------------------------------------------------------

void TLayoutMainFM::ExecFavorite(int Operation, const QString& Key, const QString& Name) {
  // Only adding names the bookmark.
  ExecWithParams(spFavoriteDo, {Operation, Key, Operation == 1 ? QVariant(Name) : VarNull()});
}

void TLayoutMainFM::RefreshFavorite(int Key) {
  // The value -1 asks to stay on the current row. Its ID has to be read before the list is
  // reopened, since reopening loses the position.
  if (Key == -1)
    Key = HasRecords(taFavorite) ? taFavorite->FieldByName(QStringLiteral("ID"))->AsInteger() : -1;
  OpenWithParams(taFavorite);
  taFavorite->Locate(QStringLiteral("ID"), Key);
}

void TLayoutMainFM::AddToFavorite() {
  const int Node = SelectedNode();
  if (Node < 0) return;
  // Operation 1 adds a bookmark, 2 records that one was called and 3 deletes it; the name is sent
  // only with 1. A device with key 42 is stored as "V42".
  ExecFavorite(1, AppendInt(FTree->Ref(Node).Kind, FTree->Ref(Node).Id), FTree->Caption(Node));
  RefreshFavorite(-1);
}

void TLayoutMainFM::CallFavorite() {
  if (!HasRecords(taFavorite)) {
    if (FTree->FirstNode() >= 0) SelectNode(FTree->FirstNode());
  } else {
    // The key is copied before FindNode, because selecting a node may add a bookmark and reopen
    // this list. Operation 2 then gets the bookmark that was called and not whichever row is
    // current afterwards.
    const QString Key = taFavorite->FieldByName(QStringLiteral("KeyObject"))->AsString();
    FindNode(FirstLetter(Key), IntAfterFirst(Key));
    ExecFavorite(2, Key);
  }
  RefreshFavorite(-1);
}

void TLayoutMainFM::DeleteFavorite() {
  if (!HasRecords(taFavorite)) return;
  ExecFavorite(3, taFavorite->FieldByName(QStringLiteral("KeyObject"))->AsString());
  // RefreshFavorite looks for the ID of the current row, and the deleted one will not come back.
  // Stepping back first lands on its neighbour: of rows 4, 7 and 9, deleting 7 leaves 4 current.
  taFavorite->Prior();
  RefreshFavorite(-1);
}

// --- editing actions -------------------------------------------------------------

void TLayoutMainFM::AddDepartment() {
  // The key -1 asks for a new department and the current node's key is its parent. A cancelled
  // dialog leaves the tree alone.
  if (!TDepartmentEditDG::Run(-1, GetID())) return;
  RefreshTree();
  // The dialog object outlives Run and its data set still holds the saved row, so the new key can
  // be read from it after the reload.
  FindNode(QStringLiteral("D"), TDepartmentEditDG::Instance()
                                    ->taData->FieldByName(QStringLiteral("IdDepartment"))
                                    ->AsInteger());
}

void TLayoutMainFM::AddWorkplace() {
  // A new workplace goes into the current department, or beside the current workplace in the same
  // department. GetHigher is the department in the second case because the action is enabled only
  // on these two kinds.
  const int Department = GetKind() == u"D" ? GetID() : GetHigher();
  if (!TWorkplaceEditDG::Run(-1, Department)) return;
  RefreshTree();
  FindNode(QStringLiteral("W"), TWorkplaceEditDG::Instance()
                                    ->taData->FieldByName(QStringLiteral("IdWorkplace"))
                                    ->AsInteger());
}

void TLayoutMainFM::AddDevice() {
  // The same one level down: the current workplace itself, or the workplace of the current device.
  const int Workplace = GetKind() == u"W" ? GetID() : GetHigher();
  if (!TDeviceEditDG::Run(-1, Workplace)) return;
  RefreshTree();
  // The new device is selected and shown, as a new department or workplace is.
  FindNode(QStringLiteral("V"),
           TDeviceEditDG::Instance()->taData->FieldByName(QStringLiteral("IdDevice"))->AsInteger());
}

void TLayoutMainFM::EditNode() {
  const QString Kind = GetKind();
  bool Saved = false;
  // A kind outside the table has no editor, so Saved stays false and the tree is not reloaded.
  if (const TNodeKind* K = NodeKind(Kind)) Saved = K->Edit(GetID());
  if (Saved) RefreshTree();
}

// What comes back appears in the tree at once.
void TLayoutMainFM::ShowDeletedObjects() {
  TDeletedDG Dialog(this);
  bool Restored = false;
  // The signal only sets a mark, so restoring several objects costs one reload after the dialog
  // closes. The local variable is captured by reference, which works because Dialog is destroyed
  // before it.
  connect(&Dialog, &TDeletedDG::Restored, this, [&] { Restored = true; });
  Dialog.exec();
  if (Restored) RefreshTree();
}

void TLayoutMainFM::ShowNodeHistory() {
  const int Node = SelectedNode();
  if (Node < 0) return;
  if (const TNodeKind* K = NodeKind(FTree->Ref(Node).Kind))
    ShowHistory(this, QLatin1String(K->Table), FTree->Ref(Node).Id, FTree->Caption(Node));
}

void TLayoutMainFM::LoadHardwareReport() {
  const int Node = SelectedNode();
  if (Node < 0 || FTree->Ref(Node).Kind != u"V") return;
  THardwareReportDG Dialog(FTree->Ref(Node).Id, FTree->Caption(Node), this);
  // A hardware report changes components and no tree nodes, so reopening the component list is
  // enough.
  if (Dialog.exec() == QDialog::Accepted) ReopenSet();
}

void TLayoutMainFM::CloneDevice() {
  TBusy Busy;
  Execute("CloneDevice", {GetID()});
  // The procedure returns no key, so the reload brings the copy into the tree while the original
  // stays current.
  RefreshTree();
}

// The checks go from cheap to final: components of a device, the refusal from the database, the
// user's consent, and only then the delete. The first one that stops leaves everything unchanged.
void TLayoutMainFM::DeleteNode() {
  const int Node = SelectedNode();
  if (Node < 0) return;
  const QString Kind = FTree->Ref(Node).Kind;
  const TNodeKind* Known = NodeKind(Kind);
  if (!Known) return;
  const QString Noun = QString::fromUtf8(Known->Noun);
  // What refuses is said before anyone is asked to confirm: a device's
  // components by their class, anything else as the database says.
  if (Kind == u"V") {
    OpenWithParams(taCheck, {GetID()});
    // The first component is enough, since any of them blocks the delete. A device without
    // components gives a null class and goes on to the next check.
    const QVariant Class = HasRecords(taCheck) ? taCheck->Fields(0)->Value() : VarNull();
    taCheck->Close();
    if (!VarIsClear(Class)) {
      const QString C = Class.toString();
      const QString Label = C == u"H"   ? QStringLiteral("оборудование")
                            : C == u"S" ? QStringLiteral("программы")
                            : C == u"M" ? QStringLiteral("материалы")
                                        : QStringLiteral("компоненты");
      ShowErrorFmt(QStringLiteral("Сначала нужно удалить ") + Label +
                       QStringLiteral(" устройства\r\"%s\""),
                   {FTree->Caption(Node)});
      return;
    }
  }
  if (const QString Why = DeleteRefusal(Kind, GetID()); !Why.isEmpty()) {
    ShowError(Why);
    return;
  }
  if (!ConfirmWarningFmt(QStringLiteral("Вы действительно хотите удалить ") + Noun +
                             QStringLiteral("\r\"%s\"?"),
                         {FTree->Caption(Node)}))
    return;
  // Afterwards: the parent; for a top-level node, the node just before it.
  const int Next = FTree->ParentOf(Node) >= 0 ? FTree->ParentOf(Node) : FTree->PreviousNode(Node);
  // If the procedure throws, the lines below are skipped and the node stays in the tree. Next is
  // worked out before this point, because it is derived from a node that Remove takes away.
  Execute(Known->DeleteProcedure, {GetID()});
  // Only this node is taken out, without a reload of the tree. For a deleted device the selection
  // goes to its workplace; if there is neither a parent nor a previous node, it goes to the first
  // one left.
  FTree->Remove(Node);
  if (Next >= 0)
    SelectNode(Next);
  else if (FTree->FirstNode() >= 0)
    SelectNode(FTree->FirstNode());
}

void TLayoutMainFM::MoveNode(int Direction) {
  const QString Kind = GetKind();
  const int Key = GetID();
  // A direction of -1 moves the node up and 1 moves it down. Kind and key are taken beforehand,
  // because the reload below may number the nodes differently.
  Execute("MoveTree", {Kind, Key, Direction});
  RefreshTree();
  FindNode(Kind, Key);
}

void TLayoutMainFM::PrintNode() {
  const QString Kind = GetKind();
  if (Kind == u"V")
    ViewReport(QStringLiteral("device&rs:Command=Render&DV=") + QString::number(GetID()));
  else if (Kind == u"W")
    ViewReport(QStringLiteral("workplace&rs:Command=Render&WP=") + QString::number(GetID()));
}

void TLayoutMainFM::PrintLabels() {
  const QString Kind = GetKind();
  if (Kind == u"D")
    ViewReport(QStringLiteral("labels&rs:Command=Render&DP=") + QString::number(GetID()));
  else if (Kind == u"W")
    ViewReport(QStringLiteral("labels&rs:Command=Render&WP=") + QString::number(GetID()));
}

// Connects an action to a method of this form. The rules are applied right after it, even when the
// method has failed, because it may have changed part of the data before that.
void TLayoutMainFM::Perform(QAction* A, void (TLayoutMainFM::*Slot)()) {
  connect(A, &QAction::triggered, this, [this, Slot] {
    Guard([&] { (this->*Slot)(); });
    UpdateActions();
  });
}

void TLayoutMainFM::UpdateActions() {
  // GetKind has to come before SelectedNode, because on an empty tree it loads the nodes and
  // selects one. In that first pass Kind is empty although Node may be valid, so most actions stay
  // disabled until the scheduled pass that follows.
  const QString Kind = GetKind();
  const int Node = SelectedNode();
  acAddDprt->setEnabled(Kind == u"D");
  acAddPlace->setEnabled(Kind == u"D" || Kind == u"W");
  acAddDevice->setEnabled(Kind == u"V" || Kind == u"W");
  acDevClone->setEnabled(Kind == u"V");
  // Disabled for what the node holds, the action says so where it is pointed at.
  const bool Holds = Node >= 0 && FTree->HasChildren(Node);
  // This looks at tree children only. A device with components therefore keeps the action enabled,
  // and DeleteNode explains the refusal.
  acDelete->setEnabled(Node >= 0 && !Holds);
  acDelete->setToolTip(!Holds        ? QStringLiteral("Удаление")
                       : Kind == u"D" ? QStringLiteral("Удалить нельзя: в подразделении есть "
                                                       "подчинённые подразделения или рабочие места")
                                      : QStringLiteral("Удалить нельзя: на рабочем месте есть "
                                                       "устройства"));
  acPrint->setEnabled(Kind == u"V" || Kind == u"W");
  acLabels->setEnabled(Kind == u"D" || Kind == u"W");
  acUp->setEnabled(Kind == u"D" || Kind == u"W");
  acDown->setEnabled(Kind == u"D" || Kind == u"W");
  acAddToFavorite->setEnabled(Node >= 0);
  acHistory->setEnabled(NodeKind(Kind) != nullptr);
  acHardware->setEnabled(Kind == u"V");
  acGoNet->setEnabled(Kind == u"V" || Kind == u"W");
  acGoUser->setEnabled(Kind == u"W");
  acCall->setEnabled(HasRecords(taFavorite));
  caFavoriteDelete->setEnabled(HasRecords(taFavorite));
  // The component list applies its own rules and needs to know only whether a device is current.
  frSet->UpdateActions(Kind == u"V");
}
