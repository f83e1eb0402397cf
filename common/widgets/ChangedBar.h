#pragma once

#include <QFrame>

class QPushButton;

/// The quiet bar over a tab whose data another user changed: it says so and
/// offers "Обновить"; nothing is read again until the user asks.
class TChangedBar : public QFrame {
  Q_OBJECT
public:
  explicit TChangedBar(QWidget* Parent = nullptr);
  QPushButton* btRefresh;

Q_SIGNALS:
  /// The user asked for the data anew; the bar has hidden itself.
  void Refresh();
};
