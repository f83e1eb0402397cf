#pragma once

// Shorthands for declaring the database's procedures.

#include "Connection.h"
#include "Exceptions.h"
#include "FieldType.h"
#include "ProcCatalogue.h"
#include "Variant.h"

#include <QSqlQuery>

inline TParameter In(const char* Name, TFieldType Type, int Size = 0) {
  return TParameter(QString::fromLatin1(Name), Type, pdInput, Size);
}

inline TParameter Out(const char* Name, TFieldType Type, int Size = 0) {
  return TParameter(QString::fromLatin1(Name), Type, pdOutput, Size);
}

inline TParameter InOut(const char* Name, TFieldType Type, int Size = 0) {
  return TParameter(QString::fromLatin1(Name), Type, pdInputOutput, Size);
}

inline TColumnDef Col(const char* Name, TFieldType Type, int Size = 0) {
  return TColumnDef{QString::fromUtf8(Name), Type, Size};
}

inline void Define(const char* Name, QList<TParameter> Params, QList<TColumnDef> Columns,
                   bool Writes, std::function<void(TProcContext&)> Body) {
  TProcCatalogue::Instance().Register(TProcDef{QString::fromLatin1(Name), std::move(Params),
                                               std::move(Columns), Writes, std::move(Body)});
}

/// A result column of a query procedure: its name, type and size beside the
/// expression that gives it (the column of that name when there is none).
struct TQueryColumn {
  const char* Name;
  TFieldType Type;
  int Size = 0;
  const char* Expr = nullptr;
};

/// The sum of the prices of a document's positions (the document as d).
inline constexpr const char* DocumentSum =
    R"((SELECT COALESCE(SUM(s."Price"), 0) FROM "CompleteSet" s
        WHERE s."DocumentId" = d."IdDocument"))";

/// The columns a data set sees.
QList<TColumnDef> ColumnsOf(const QList<TQueryColumn>& Columns);
/// "SELECT expr AS "Name", ..." of the columns.
QString SelectOf(const QList<TQueryColumn>& Columns);

/// The values a query's "?" take, in their order.
using TBinds = std::function<QVariantList(TProcContext&)>;

/// Declares a procedure that is one SELECT, each column once beside its
/// expression; `From` is the rest of the statement. Its "?" take the input
/// parameters in their declared order, or what `Binds` gives.
void DefineQuery(const char* Name, QList<TParameter> Params, QList<TQueryColumn> Columns,
                 const char* From, TBinds Binds = {});

/// With @Count set, a page of the query's rows from the @From-th (from 0):
/// the clause added to Sql and its values to Binds.
void AddPage(TProcContext& X, QString& Sql, QVariantList& Binds);

/// A refusal of the database in the user's words.
[[noreturn]] inline void Refuse(const QString& Message) {
  throw EDatabaseError(Message);
}

/// The first value of the first row, or an invalid QVariant without rows.
/// The rows are all read: a server's connection reads a result row by row,
/// and a result left unread would take the next statement's rows with it.
inline QVariant FirstValue(TProcContext& X, const QString& Sql, const QVariantList& Binds = {}) {
  QSqlQuery Q = X.Exec(Sql, Binds);
  QVariant First;
  while (Q.next())
    if (!First.isValid()) First = Q.value(0);
  return First;
}

/// The search text of the find procedures, or empty when there is nothing to
/// search for: blank, or the hint text that the find dialogs show when empty.
QString SearchText(TProcContext& X, const char* Hint);

/// A LIKE pattern that finds the text anywhere, its wildcards taken literally.
QString ContainsPattern(const QString& Text);

/// Copies the components that `Where` (one "?" for `Key`) selects to the
/// device `Device`, installed now. A copy carries the model, the manufacture
/// and sale data, the warranty, the document with its position and the price;
/// not the serial and IT numbers, which identify the physical item.
void CopyComponents(TProcContext& X, int Device, const QString& Where, int Key);

// Register the procedures of one area.
void RegisterTreeProcedures();
void RegisterFavoriteProcedures();
void RegisterFindProcedures();
void RegisterLookupProcedures();
void RegisterChainProcedures();
void RegisterCatalogueProcedures();
void RegisterComponentProcedures();
void RegisterBrowseProcedures();
void RegisterSearchProcedures();
void RegisterNetworkProcedures();
void RegisterReportProcedures();
void RegisterHistoryProcedures();
void RegisterTrashProcedures();
void RegisterImportProcedures();
void RegisterExportProcedures();
void RegisterHardwareProcedures();
void RegisterSummaryProcedures();
void RegisterCardProcedures();
