#pragma once

#include "dgBaseList.h"

/// The kinds of incoming documents, the most used first; added, changed,
/// deleted while unused and picked.
class TDocumentKindListDG : public TBASEListDG {
  Q_OBJECT
public:
  TDocumentKindListDG();

  /// Opens at the first kind; InField, when given, receives the chosen code.
  static bool Run(TField* InField);
  static TDocumentKindListDG* Instance();

  TDataSet* taKind;

  /// Reopens the list standing on the kind with the code (empty: the current one).
  void Requery(QString Code);

protected:
  bool HasBackHandler() const override { return true; }
  void BackClicked() override;
  void InsertClicked() override;
  void EditClicked() override;
  void DeleteClicked() override;

private:
  void EditKind(const QString& Code);
};
