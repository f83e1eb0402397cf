#pragma once

#include "Arguments.h"

#include <QString>
#include <QVariant>

class TDataSet;
class TField;

// Small routines over data sets, commands and fields, shared by the three programs.

/// Emptiness by the value's type; throws EVariantError for a type it does not know.
bool IsEmptyValue(const QVariant& Value);
/// Deletes from the table the rows whose key column equals the field's
/// current value; "*" names the column like the field.
void DeleteByKey(const QString& Table, TField* KeyField, const QString& KeyColumn);
/// Binds the arguments to the parameters by position (after "@RETURN_VALUE"
/// of a procedure), Null to the rest, and opens the data set.
void OpenWithParams(TDataSet* DataSet, const TArgs& Args = {});
/// Binds the arguments as OpenWithParams does and runs a procedure that
/// returns no rows.
void ExecWithParams(TDataSet* DataSet, const TArgs& Args = {});
/// Open and holding at least one record.
bool HasRecords(TDataSet* DataSet);
/// Why the row Id of What (a placement letter "D", "W", "V", or a catalogue
/// table such as "Client" or "Document") may not be deleted, asked of the
/// database before the user is asked to confirm; empty when it may go.
QString DeleteRefusal(const QString& What, int Id);
/// Assigns the value only when it differs from the field's.
void SetFieldValue(TField* Field, const QVariant& Value);
/// Puts the data set into edit state unless it is editing or inserting already.
void EnsureEditing(TDataSet* DataSet);
