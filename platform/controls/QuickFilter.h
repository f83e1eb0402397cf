#pragma once

#include <QLineEdit>
#include <QWidget>

class QLabel;
class TDBGrid;

/// The box above a list grid that narrows the rows read to those showing
/// the typed words in any shown column (case and ё ignored), with the count
/// "12 из 340" beside it. It never reads the database again; Escape clears
/// it (and, with nothing typed, goes on to the window, which may close).
class TQuickFilter : public QWidget {
  Q_OBJECT
public:
  explicit TQuickFilter(TDBGrid* Grid, QWidget* Parent = nullptr);

  QLineEdit* edFilter;
  QLabel* laCount;

  /// Applies the typed text to the grid's rows now (typing applies it at once too).
  void Apply();

private:
  void ShowCount();

  TDBGrid* FGrid;
};

/// Puts a quick filter above the grid, where the grid stands in its layout
/// or splitter, and returns it.
TQuickFilter* AddQuickFilter(TDBGrid* Grid);
/// The quick filter above a grid, nullptr when it has none.
TQuickFilter* QuickFilterOf(const TDBGrid* Grid);
