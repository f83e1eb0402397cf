#pragma once

#include <QString>
#include <QWidget>

class QAction;
class QActionGroup;
class QMenu;
class QToolBar;
class QToolButton;
class TDBGrid;
class TDataSet;
class TDataSource;

/// The components of one device in one class (equipment "H", consumables
/// "M", programs "S"): the list with its toolbar, the editor, clone, delete,
/// move and the catalogues, and the jumps to a component's document and
/// model. The placement tab feeds it the selected device.
class TComponentListFR : public QWidget {
  Q_OBJECT
public:
  explicit TComponentListFR(QWidget* Parent = nullptr);

  /// Shows the components of the class at the device.
  void ShowDevice(int Device, const QString& Class);
  /// Shows nothing: no device is selected.
  void Clear();
  /// Reloads the list, keeping its current row.
  void Reopen();
  /// Brings the enable rules up to date; DeviceShown: a device is selected.
  void UpdateActions(bool DeviceShown);

  QToolBar* tbSet;
  TDBGrid* grSet;
  TDataSet* taSet;
  TDataSource* dsSet;
  QAction *acSetH, *acSetM, *acSetS;
  QAction *acSetInset, *acSetClone, *acSetEdit, *acSetDelete, *acSetMove, *acChainKind,
      *acChainModel, *acChainClient;
  // The jumps to the documents and models tabs.
  QAction *acGoDocument, *acGoModel;
  QMenu* pmChain;
  QToolButton* btChain;
  TDataSet *spDelCompSet, *spSetClone;
  /// The class shown ("H", "M" or "S").
  QString FSetType = QStringLiteral("H");

Q_SIGNALS:
  /// An action of the list ran: the tab's rules may have changed.
  void Acted();

private:
  void BuildActions();
  void BuildLayout();
  /// Runs the slot on the action, shows its error, and tells the tab.
  void Perform(QAction* A, void (TComponentListFR::*Slot)());
  void AddComponent();
  void CloneComponent();
  void EditComponent();
  void DeleteComponent();
  void MoveComponent();
  void ChainKind();
  void ChainModel();
  void GoDocument();
  void GoModel();

  QActionGroup* FSetGroup;
  int FDevice = 0;
};
