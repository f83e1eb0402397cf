#pragma once

#include "dgBaseList.h"

/// The firms catalogue: producers and suppliers with their trademark and how
/// many documents and models name each; added, changed, deleted and picked.
class TFirmListDG : public TBASEListDG {
  Q_OBJECT
public:
  TFirmListDG();

  /// Opens at the firm ID (-1: the current one); InField, when given,
  /// receives the chosen firm. True when "Выбрать" closed it.
  static bool Run(int ID, TField* InField);
  static TFirmListDG* Instance();

  TDataSet* taFirm;

  /// Reopens the list standing on the firm (-1: the current one).
  void Requery(int ID);

protected:
  bool HasBackHandler() const override { return true; }
  void BackClicked() override;
  void InsertClicked() override;
  void EditClicked() override;
  void DeleteClicked() override;

private:
  void EditFirm(int ID);
};
