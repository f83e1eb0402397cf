#pragma once

#include "dgBaseList.h"

/// The trademarks catalogue: the trademarks by name with the number of firms
/// that carry each; added, changed, deleted and picked.
class TTrademarkListDG : public TBASEListDG {
  Q_OBJECT
public:
  TTrademarkListDG();

  /// Opens at the trademark ID (-1: the current one); InField, when given,
  /// receives the chosen trademark. True when "Выбрать" closed it.
  static bool Run(int ID, TField* InField);
  static TTrademarkListDG* Instance();

  TDataSet* taTrade;

  /// Reopens the list standing on the trademark (-1: the current one).
  void Requery(int ID);

protected:
  bool HasBackHandler() const override { return true; }
  void BackClicked() override;
  void InsertClicked() override;
  void EditClicked() override;
  void DeleteClicked() override;

private:
  void EditTrademark(int ID);
};
