#pragma once

#include <QFrame>

class QFormLayout;
class QLabel;
class TDataSet;

/// The details pane under the placement tree: the selected node's card,
/// read-only, a caption and value a line; the values that lead somewhere
/// (a department, a device, the user, the computer, the document) are links.
class TNodeCardFR : public QFrame {
  Q_OBJECT
public:
  explicit TNodeCardFR(QWidget* Parent = nullptr);

  /// Shows the card of a node ("D", "W", "V"); anything else empties it.
  void ShowNode(const QString& Kind, int ID);
  /// The card's lines as shown: "Caption: value".
  QStringList Lines() const;

  QLabel* laTitle;
  QFormLayout* loCard;
  TDataSet* spNodeCard;

private:
  void Jump(const QString& Link);
};
