#pragma once

#include "PlaceTree.h"
#include "PropStorage.h"

#include <QWidget>

class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QTreeView;
class TDBGrid;
class TDataSet;
class TDataSource;
class TComponentListFR;
class TNodeCardFR;

/// The placement tab: the organisation as one tree of departments,
/// workplaces and devices, the user's bookmarks beside it, and the
/// components of the selected device below, with the actions that change the tree.
class TLayoutMainFM : public QWidget {
  Q_OBJECT
public:
  explicit TLayoutMainFM(QWidget* Parent = nullptr);
  ~TLayoutMainFM() override;

  // --- what other tabs call
  /// Selects the node of that letter and key (the first node when none is selected and it is
  /// missing).
  void FindNode(const QString& Kind, int ID);
  /// As FindNode; a component class letter ("H", "M", "S") finds the component's device and the
  /// component.
  void FindAny(const QString& Kind, int ID);
  /// Reloads the bookmarks and stands on the bookmark Key (-1: the current one).
  void RefreshFavorite(int Key);

  // --- used by the placement actions
  /// The selected node's letter; the first call on an empty tree loads it and returns "".
  QString GetKind();
  int GetID() const;
  int GetHigher() const;
  /// Reloads the whole tree, keeping the selection.
  void RefreshTree();
  /// Shows the components of the class at the selected device.
  void RefreshSet(const QString& KindType);
  /// Reloads the component list, keeping its current row.
  void ReopenSet();
  /// Brings the enable rules up to date (what the program does whenever it is idle).
  void UpdateActions();

  QTreeView* tvPlace;
  TPlaceTreeModel* FTree;
  TDBGrid* grFavorite;
  /// The components of the selected device.
  TComponentListFR* frSet;
  /// The selected node's card under the tree.
  TNodeCardFR* frCard;
  QSplitter* spSet;
  QSplitter* pnStructure;
  QSplitter* spTree;
  QToolBar* tbMain;
  QAction *acAddDprt, *acAddPlace, *acAddDevice, *acDevClone, *acRefresh, *acEdit, *acDelete,
      *acAddToFavorite, *acPrint, *acUp, *acDown, *acCall, *caFavoriteDelete, *acLastMove,
      *acPrevention, *acLabels, *acHistory, *acDeleted, *acHardware;
  // The jumps to the network and users tabs.
  QAction *acGoNet, *acGoUser;
  QToolButton* btReport;
  QMenu* pmReport;
  QMenu* pmFavorite;
  QMenu* pmTree;
  TDataSet *spLoadTree, *taFavorite, *spFavoriteDo, *taCheck;
  TDataSource* dsFavorite;

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void BuildActions();
  void BuildLayout();
  void SelectNode(int Node);
  int SelectedNode() const;
  void SelectionChanged(int Node);
  void ExecFavorite(int Operation, const QString& Key, const QString& Name = QString());
  void AddToFavorite();
  void CallFavorite();
  void DeleteFavorite();
  void AddDepartment();
  void AddWorkplace();
  void AddDevice();
  void EditNode();
  void CloneDevice();
  void ShowNodeHistory();
  void ShowDeletedObjects();
  void DeleteNode();
  void MoveNode(int Direction);
  void PrintNode();
  /// The stickers of the selected department's or workplace's devices.
  void PrintLabels();
  void ScheduleUpdate();
  /// Runs the slot on the action, shows its error, and brings the actions up to date.
  void Perform(QAction* A, void (TLayoutMainFM::*Slot)());
  /// "Загрузить отчёт об оборудовании…" on a device.
  void LoadHardwareReport();
  void GoNet();
  void GoUser();

  TPropStorage stMain{QStringLiteral("Layout.Form")};
  bool FShownOnce = false;
  bool FUpdateScheduled = false;
};
