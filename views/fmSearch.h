#pragma once

#include "PropStorage.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;
class TDBGrid;
class TDataSet;
class TDataSource;

/// The search tab: a piece of text found anywhere in the register, each hit
/// with the picture of what it is and the occurrence in bold, and the jumps
/// to the hit in the placement tree, to its model and to its document.
class TSearchFM : public QWidget {
  Q_OBJECT
public:
  explicit TSearchFM(QWidget* Parent = nullptr);
  ~TSearchFM() override;

  /// A name split around the first occurrence of the search text (letter
  /// case ignored, "ё" taken for "е"), each part in the name's own letters;
  /// Match is empty when the text does not occur.
  struct TSplit {
    QString Before, Match, After;
  };
  static TSplit SplitName(const QString& Name, const QString& Text);

  /// "Найти": the hits of the box's text.
  void Find();
  /// Puts the box's text at the end of its history, which keeps the 16 latest.
  void RememberText();
  QStringList History() const;
  void UpdateActions();

  QToolBar* tbSearch;
  QAction *acFind, *acGoTree, *acGoDocument, *acGoModel;
  QComboBox* cbFind;
  QLabel* lbMore;
  TDBGrid* grSearch;
  TDataSet* taSearch;
  TDataSource* dsSearch;

private:
  class TNameDelegate;
  QString Text() const;
  void GoTree();
  void GoDocument();
  void GoModel();

  TPropStorage stSearch{QStringLiteral("Search.Form")};
};
