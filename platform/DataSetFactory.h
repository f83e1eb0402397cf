#pragma once

#include "DataSet.h"

class QObject;
class TDataSource;

// The data sets the forms and modules hold, made one way.

/// A data set owned by Owner and named Name over a procedure ("GridDocumentList;1",
/// cmdStoredProc), a table (cmdTable) or a statement; read-only unless said.
TDataSet* ListDataSet(QObject* Owner, const QString& Name, const QString& Command,
                      TCommandType Type = cmdText, bool ReadOnly = true);

/// A data set on a named procedure ("LoadTree" → "LoadTree;1").
TDataSet* ProcedureDataSet(QObject* Owner, const char* Name, const char* Procedure,
                           bool ReadOnly = true);

/// A read-only list that follows the master's current row: its parameters
/// take the values of the master's fields of the same names (Param, the key,
/// typed as an integer), and it reopens when one of them changes.
TDataSet* DetailDataSet(QObject* Owner, const QString& Name, const QString& Command,
                        TDataSource* Master, const QString& Param);
