#pragma once

#include "KovraNet.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDBLookupComboBox;
class TDataSet;

/// The domain import: the chosen domain's controller is asked for all its
/// accounts, and each (but machine accounts) is handed to CheckDomainUser,
/// whose one-line answer goes to the memo.
class TUserDCScanDG : public QDialog {
  Q_OBJECT
public:
  TUserDCScanDG();

  /// Reloads the domains, preselects the one whose ID is 1 and shows the dialog.
  static int Run();
  static TUserDCScanDG* Instance();

  TDBLookupComboBox* cbDomain;
  QPushButton *btRun, *btExit;
  QPlainTextEdit* mmLog;
  TDataSet* spCheck;

private:
  void Start();
};

/// Asks for the name and password of a directory bind (kept for nothing but
/// that one bind).
class TDirectoryLoginDG : public QDialog {
  Q_OBJECT
public:
  explicit TDirectoryLoginDG(const QString& Server, QWidget* Parent = nullptr);

  /// Shows the dialog; false when the user cancels.
  static bool Ask(const QString& Server, TDirectoryLogin& Login);

  QLineEdit *edName, *edPassword;
};
