#pragma once

#include <QWidget>

class QAction;
class QSplitter;
class QToolBar;
class TDBGrid;
class TDataSet;
class TDataSource;

/// The network computers tab: every device with a network name, its
/// workplace and telephone, and below the card of the computer's workplace.
class TNetComputerFM : public QWidget {
  Q_OBJECT
public:
  explicit TNetComputerFM(QWidget* Parent = nullptr);
  ~TNetComputerFM() override;

  /// Reloads the list and stands on the computer ID (-1, or one not listed:
  /// the first).
  void RefreshNet(int ID);
  /// Stands, without reloading, on the first computer of the workplace; the
  /// current row stays when it has none.
  void RefreshWorkPlace(int ID);
  void UpdateActions();

  QToolBar* tbMain;
  QAction *acPing, *acRefresh, *acReport, *acGoDevice;
  TDBGrid* grDevice;
  TDBGrid* grUser;
  QSplitter* spNet;
  TDataSet *taNode, *taUser;
  TDataSource *dsNode, *dsUser;

private:
  void GoDevice();
};
