#pragma once

#include "PropStorage.h"

#include <QColor>
#include <QDate>
#include <QWidget>

class QAction;
class QSplitter;
class QToolBar;
class TDBGrid;
class TDataSet;
class TDataSource;

/// The consumables tab: each consumable in use, its places with the last
/// replacement and the forecast of the next, overdue ones in red and those
/// due within 30 days in green.
class TChangeListFM : public QWidget {
  Q_OBJECT
public:
  explicit TChangeListFM(QWidget* Parent = nullptr);
  ~TChangeListFM() override;

  /// Reloads both lists, keeping the current consumable and place.
  void Refresh();
  void UpdateActions();
  /// The colour of a forecast: red when overdue, green when due within 30
  /// days, invalid (the default) otherwise or without a forecast.
  static QColor NextColor(const QDate& Next, const QDate& Today);

  QToolBar* tbChange;
  QAction *acRefreshDoc, *acGoDevice;
  TDBGrid* grModel;
  TDBGrid* grDevice;
  QSplitter* spChange;
  TDataSet *taModel, *taDevice;
  TDataSource *dsModel, *dsDevice;

private:
  void GoDevice();

  TPropStorage stChange{QStringLiteral("Change.Form")};
};
