#pragma once

#include "PropStorage.h"

#include <QWidget>

class QAction;
class QActionGroup;
class QLineEdit;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class TDBGrid;
class TDBText;
class TDataSet;
class TDataSource;

/// The models tab: the kinds of a class, their models, and the entries of
/// the current model with their place, supplier, document and warranty.
class TModelListFM : public QWidget {
  Q_OBJECT
public:
  explicit TModelListFM(QWidget* Parent = nullptr);
  ~TModelListFM() override;

  /// Brings the tab to the model (-1: the current one), switching class and kind.
  void RefreshModel(int Model);
  /// Brings the tab to the entry (-1: the current one), switching class, kind and model.
  void RefreshComponent(int Component);
  /// Shows the kinds of a class; a letter other than H, M, S presses no button.
  void ShowClass(const QString& Letter);
  void UpdateActions();

  QToolBar* tbModel;
  QAction *acH, *acM, *acS, *acChainKind, *acChainModel, *acChainProducer;
  QActionGroup* FClassGroup;
  QToolButton* btChain;
  QMenu* pmChain;
  TDBGrid* grKind;
  TDBGrid* grModel;
  QToolBar* tbSet;
  QAction *acElementEdit, *caElementRefresh, *acMoving, *asGoDevice, *acGoDocunent;
  TDBGrid* grPlace;
  QList<TDBText*> Boxes;
  TDataSet *taKind, *taModel, *taSet;
  TDataSource *dsKind, *dsModel, *dsSet;
  QString FKindType;

protected:
  void resizeEvent(QResizeEvent* Event) override;

private:
  void Locate(int Kind, int Model);
  void EditElement();
  void GoDevice();
  void GoDocument();
  void ChainModel();

  int FRemembered = -1;
  TPropStorage stModel{QStringLiteral("Model.Form")};
};
