#pragma once

#include "dgBaseList.h"

class QToolButton;
class TDBLookupComboBox;

/// How the models list is ordered: by name, or in the user's own order.
enum TModelSort { msName, msWeight };

/// The models catalogue: the models of one kind, in the user's order or by
/// name; added, changed, reordered, deleted and picked.
class TModelListDG : public TBASEListDG {
  Q_OBJECT
public:
  TModelListDG();

  /// Opens at the model (-1: the one current when the catalogue last
  /// closed) among the models of Kind (-1: the model's kind); Back, when
  /// given, receives the chosen model. True when "Выбрать" closed it; taModel
  /// then stands on the chosen model.
  static bool Run(int Model, TField* Back, int Kind);
  static TModelListDG* Instance();

  TDBLookupComboBox* lcKind;
  QToolButton* btKind;
  TDataSet* taModel;
  QToolButton* btUp;
  QToolButton* btDown;
  TDataSet* spMove;

  TModelSort Sort() const { return FSort; }
  void SetSort(TModelSort Mode);
  /// Reopens the models of the shown kind, standing on the model (negative: the current one).
  void Requery(int Model);
  /// Shows the kinds of the kind's class, that kind chosen.
  void ShowKind(int Kind);
  /// Shows the model among the models of its kind.
  void ShowModel(int Model);

protected:
  bool HasBackHandler() const override { return true; }
  void BackClicked() override;
  void InsertClicked() override;
  void EditClicked() override;
  void DeleteClicked() override;
  void UpdateButtons() override;

private:
  int KindShown() const;
  void EditModel(int ID);
  void Move(int Direction);
  void TitleClicked(int Column);
  void KindCatalogue();

  TModelSort FSort = msName;
  bool FShowing = false;
};
