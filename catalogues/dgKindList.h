#pragma once

#include "dgBaseList.h"

class QComboBox;
class QToolButton;

/// The kinds catalogue: the kinds of one class in their order, added,
/// changed, reordered, deleted when nothing uses them, searched and picked.
class TKindListDG : public TCatalogueListDG<TKindListDG> {
  Q_OBJECT
public:
  TKindListDG();

  /// Opens at the kind ID (-1: the one current when the catalogue last
  /// closed); Back receives the chosen kind. True when "Выбрать" closed it.
  static bool Run(int ID, TField* Back);

  QComboBox* cbType;
  TDataSet* taKind;

protected:
  /// The class shown in cbType.
  TArgs ListArgs() const override;
  /// A kind whose class was changed is followed into its class.
  QVariant EditEntry(const QVariant& Key) override;
  void FindClicked() override;
  void UpdateButtons() override;

private:
  QString ClassLetter() const;
  void ShowClass(const QString& Letter);
  bool FShowing = false;
};
