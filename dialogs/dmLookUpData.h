#pragma once

#include <QObject>

class TDataSet;
class TDataSource;

/// The lookup module: the shared pick lists behind the editors' lookup
/// boxes. The lists are closed until a dialog reloads the ones it needs;
/// several dialogs share a list, so the last reload wins.
class TdmLookUp : public QObject {
  Q_OBJECT
public:
  explicit TdmLookUp(QObject* AOwner = nullptr);
  ~TdmLookUp() override;

  TDataSet *taDepart, *taWork, *taKind, *taModel, *taClient, *taSupplier, *taTrade, *taDocKind,
      *taDocument, *taDevice, *taUser, *taDomain;
  TDataSource *dsDepart, *dsWork, *dsKind, *dsModel, *dsClient, *dsSupplier, *dsTrade, *dsDocKind,
      *dsDocument, *dsDevice, *dsUser, *dsDomain;

  /// The kinds of a class ("D", "H", "M", "S").
  void SetKindType(const QString& Tp);
  /// The models of a kind.
  void SetKind(int KD);
  /// The workplaces of a department, in their order.
  void SetWorkplace(int Dep);
};

/// The module the program created at start (nullptr before).
extern TdmLookUp* dmLookUp;
