#pragma once

#include "dgBaseList.h"

class QComboBox;
class QToolButton;

/// The kinds catalogue: the kinds of one class in their order, added,
/// changed, reordered, deleted when nothing uses them, searched and picked.
class TKindListDG : public TBASEListDG {
  Q_OBJECT
public:
  TKindListDG();

  /// Opens at the kind ID (-1: the one current when the catalogue last
  /// closed); Back receives the chosen kind. True when "Выбрать" closed it.
  static bool Run(int ID, TField* Back);
  static TKindListDG* Instance();

  QComboBox* cbType;
  TDataSet* taKind;
  QToolButton* btUp;
  QToolButton* btDown;
  TDataSet* spMove;

  /// Re-queries the class shown in cbType and stands on the kind (-1: the current one).
  void Requery(int ID);

protected:
  bool HasBackHandler() const override { return true; }
  void BackClicked() override;
  void InsertClicked() override;
  void EditClicked() override;
  void DeleteClicked() override;
  void FindClicked() override;
  void UpdateButtons() override;

private:
  QString ClassLetter() const;
  void ShowClass(const QString& Letter);
  void Move(int Direction);
  void EditKind(int ID);
  bool FShowing = false;
};
