#pragma once

#include <QWidget>

class QLabel;

/// The splash window: the program's picture, its name and its version, shown
/// while the program starts.
class TSplashFM : public QWidget {
  Q_OBJECT
public:
  explicit TSplashFM(QWidget* Parent = nullptr);

  /// Waits 1.5 seconds, then hides the window and lets it go.
  void ExFree();
  QString VersionText() const;

protected:
  void showEvent(QShowEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;

private:
  QLabel* laName;
  QLabel* laVersion;
};
