#pragma once

#include "dgBaseList.h"

class QToolButton;
class TDBLookupComboBox;

/// How the models list is ordered: by name, or in the user's own order.
enum TModelSort { msName, msWeight };

/// The models catalogue: the models of one kind, in the user's order or by
/// name; added, changed, reordered, deleted and picked.
class TModelListDG : public TCatalogueListDG<TModelListDG> {
  Q_OBJECT
public:
  TModelListDG();

  /// Opens at the model (-1: the one current when the catalogue last
  /// closed) among the models of Kind (-1: the model's kind); Back, when
  /// given, receives the chosen model. True when "Выбрать" closed it; taModel
  /// then stands on the chosen model.
  static bool Run(int Model, TField* Back, int Kind);

  TDBLookupComboBox* lcKind;
  QToolButton* btKind;
  TDataSet* taModel;

  TModelSort Sort() const { return FSort; }
  void SetSort(TModelSort Mode);
  /// Shows the kinds of the kind's class, that kind chosen.
  void ShowKind(int Kind);
  /// Shows the model among the models of its kind.
  void ShowModel(int Model);

protected:
  /// The kind shown.
  TArgs ListArgs() const override;
  /// A model moved to another kind is followed there.
  QVariant EditEntry(const QVariant& Key) override;
  void UpdateButtons() override;

private:
  int KindShown() const;
  /// Shows the kind of the model, without re-reading the list.
  void FollowModel(int Model);
  void TitleClicked(int Column);
  void KindCatalogue();

  TModelSort FSort = msName;
  bool FShowing = false;
};
