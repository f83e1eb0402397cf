/*
 * Sets up data sets without opening them; the procedure and detail variants both go through
 * ListDataSet, so the read-only default holds for details too.
 */
#include "DataSetFactory.h"

#include "FieldType.h"
#include "Parameter.h"

TDataSet* ListDataSet(QObject* Owner, const QString& Name, const QString& Command,
                      TCommandType Type, bool ReadOnly) {
  auto* D = new TDataSet(Owner);
  D->setObjectName(Name);
  D->SetCommandType(Type);
  D->SetCommandText(Command);
  D->SetReadOnly(ReadOnly);
  return D;
}

TDataSet* ProcedureDataSet(QObject* Owner, const char* Name, const char* Procedure, bool ReadOnly) {
  return ListDataSet(Owner, QLatin1String(Name), QLatin1String(Procedure) + QStringLiteral(";1"),
                     cmdStoredProc, ReadOnly);
}

TDataSet* DetailDataSet(QObject* Owner, const QString& Name, const QString& Command,
                        TDataSource* Master, const QString& Param) {
  TDataSet* D = ListDataSet(Owner, Name, Command);
  D->Parameters().ParamByName(Param).SetDataType(ftInteger);
  // Attaching the link calls MasterChanged at once, but a new detail is closed and not marked as
  // closed by its master, so opening is left to the caller.
  D->SetMasterSource(Master);
  return D;
}
