#pragma once

#include <QWidget>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TDBGrid;
class TDBText;
class TDataSet;
class TDataSource;

/// The users tab: the cards of the organisation's users with their account,
/// workplace and telephone, and under the list the current card's
/// passwords, mailbox and messenger account.
class TNetUserFM : public QWidget {
  Q_OBJECT
public:
  explicit TNetUserFM(QWidget* Parent = nullptr);
  ~TNetUserFM() override;

  /// Reloads the list and stands on the card ID (-1: the current one; one
  /// not listed: the first).
  void RefreshDCUser(int ID);
  /// Stands, without reloading, on the first card of the workplace, or on
  /// the first card when none has it.
  void RefreshWorkplace(int ID);
  void UpdateActions();

  QToolBar* tbMain;
  QAction *acCheckUser, *acUserInsert, *acUserEdit, *acUserDelete, *acRefresh, *acUserInfo, *asReportList,
      *acReportMail, *acGoWorkplace, *acUserInstall;
  QToolButton* btReport;
  QMenu* pmReport;
  TDBGrid* grUsers;
  TDBText *edLogin, *edPass, *edName, *edMail, *edMailPass, *edGroup, *edSkype, *edSkypePass;
  TDataSet *taDCUser, *spIgnore;
  TDataSource* dsDCUser;

private:
  void Perform(QAction* A, void (TNetUserFM::*Slot)());
  void CheckUser();
  void UserInsert();
  void UserEdit();
  void UserDelete();
  void UserInfo();
  void GoWorkplace();
  void UserInstall();
  int CurrentID() const;
};
