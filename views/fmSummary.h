#pragma once

#include <QList>
#include <QWidget>

class QAction;
class QChartView;
class QBarSet;
class QHorizontalStackedBarSeries;
class QBarSeries;
class QPieSeries;
class QLabel;
class QToolBar;
class TDBGrid;
class TDataSet;
class TDataSource;

/// The summary tab: devices by kind per department, equipment by year of
/// manufacture, computers by their answer at the last availability check,
/// and the lists of warranties ending within 90 days and consumables'
/// replacements due within 30. A department's bar opens it in the placement
/// tab, a slice the network tab at its first computer, a year's bar the
/// list of that year's equipment; a row of a list opens its component.
class TSummaryFM : public QWidget {
  Q_OBJECT
public:
  explicit TSummaryFM(QWidget* Parent = nullptr);

  /// Reads every chart and list anew.
  void Refresh();

  enum TList { lsWarranty, lsReplace, lsYear };
  /// Shows a list below the charts (lsYear: of the year Year).
  void ShowList(TList List, int Year = 0);

  QToolBar* tbSummary;
  QAction *acRefresh, *acPrint;
  QChartView *chKinds, *chYears, *chOnline;
  QHorizontalStackedBarSeries* srKinds;
  QBarSeries* srYears;
  QPieSeries* srOnline;
  QLabel *laWarranty, *laReplace, *laList;
  TDBGrid* grList;
  TDataSet *taKinds, *taYears, *taOnline, *taWarranty, *taWarrantyCount, *taReplace, *taYear;
  TDataSource* dsList;

  /// The days ahead the lists look.
  static constexpr int WarrantyDays = 90, ReplaceDays = 30;

private:
  void FillKinds();
  void FillYears();
  void FillOnline();
  void GoComponent();

  QList<int> FDepartments;   // of the kinds chart's categories
  QList<int> FYears;         // of the years chart's categories
  QList<int> FFirstComputer; // of the slices
};
