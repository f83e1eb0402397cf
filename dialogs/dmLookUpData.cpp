/*
 * Creates the data sets of the pick lists, each paired with a data source that the editors' boxes
 * can bind to, and opens none of them. The three setters reopen the lists that depend on a choice
 * made elsewhere, passing that choice as the parameter. All of it is shared through dmLookUp, so a
 * setter called for one dialog changes the list for every other user of it.
 */
#include "dmLookUpData.h"

#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "KovraADO.h"

TdmLookUp* dmLookUp = nullptr;

namespace {

// Makes a data set and its source, returning the first and handing the second back through Source.
// Name must start with a two-letter prefix, which is skipped to name the source: "taWork" gives
// "dsWork".
TDataSet* List(QObject* Owner, const char* Name, TCommandType Type, const QString& Command,
               bool ReadOnly, TDataSource*& Source) {
  TDataSet* D = ListDataSet(Owner, QLatin1String(Name), Command, Type, ReadOnly);
  Source = new TDataSource(Owner);
  Source->setObjectName(QStringLiteral("ds") + QLatin1String(Name + 2));
  Source->SetDataSet(D);
  return D;
}

} // namespace

TdmLookUp::TdmLookUp(QObject* AOwner) : QObject(AOwner) {
  dmLookUp = this;
  setObjectName(QStringLiteral("dmLookUp"));
  taDepart = List(this, "taDepart", cmdText,
                  QStringLiteral(
                      R"(SELECT "IdDepartment" AS "ID", "DprtName" AS "Name" FROM "Department"
                   ORDER BY "DprtName")"),
                  true, dsDepart);
  taWork = List(this, "taWork", cmdText,
                QStringLiteral(
                    R"(SELECT "IdWorkplace" AS "ID", "WrkpName" AS "Name" FROM "Workplace"
                   WHERE ("WrkpIdDepartment" = :Department) ORDER BY "WrkpOrder")"),
                true, dsWork);
  // The type is stated by hand, as the text of the query names the parameter but not its type.
  taWork->Parameters().ParamByName(QStringLiteral("Department")).SetDataType(ftInteger);
  taKind = List(this, "taKind", cmdStoredProc, QStringLiteral("LookKind;1"), true, dsKind);
  taModel = List(this, "taModel", cmdStoredProc, QStringLiteral("LookUpModel;1"), true, dsModel);
  taClient =
      List(this, "taClient", cmdStoredProc, QStringLiteral("LookUpClient;1"), false, dsClient);
  taSupplier = List(this, "taSupplier", cmdStoredProc, QStringLiteral("LookUpSupplier;1"), true,
                    dsSupplier);
  taTrade =
      List(this, "taTrade", cmdStoredProc, QStringLiteral("LookUpTrademark;1"), false, dsTrade);
  taDocKind = List(this, "taDocKind", cmdText,
                   QStringLiteral(R"(SELECT * FROM "DocKind" ORDER BY "Name")"), false, dsDocKind);
  // This list is not read-only and comes from a plain query, so the table and the key column for
  // its updates are named here.
  taDocKind->SetUpdateTable(QStringLiteral("DocKind"), QStringLiteral("ID"));
  taDocument =
      List(this, "taDocument", cmdStoredProc, QStringLiteral("LookUpDocument;1"), true, dsDocument);
  taDevice = List(this, "taDevice", cmdStoredProc, QStringLiteral("LookupDeviceAtDepartment;1"),
                  true, dsDevice);
  taUser = List(this, "taUser", cmdText, QStringLiteral(R"(SELECT * FROM "User" ORDER BY "Login")"),
                true, dsUser);
  taDomain =
      List(this, "taDomain", cmdText,
           QStringLiteral(R"(SELECT * FROM "DomainController" ORDER BY "Domain")"), true, dsDomain);
}

TdmLookUp::~TdmLookUp() {
  if (dmLookUp == this) dmLookUp = nullptr;
}

// Reloads the kinds only; taModel keeps the models of the earlier kind until SetKind is called.
void TdmLookUp::SetKindType(const QString& Tp) {
  OpenWithParams(taKind, {Tp});
}

void TdmLookUp::SetKind(int KD) {
  OpenWithParams(taModel, {KD});
}

// Takes a department's key, which fills :Department in the query of taWork.
void TdmLookUp::SetWorkplace(int Dep) {
  OpenWithParams(taWork, {Dep});
}
