#pragma once

#include "Field.h"
#include "Parameter.h"
#include "ProcCatalogue.h"
#include "SqlText.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class TConnection;
class TDataSource;
class TMasterLink;
class QSqlQuery;
class TRowSource;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };

/// How the command text is read: SQL with ":Name" parameters (or "EXECUTE
/// Proc :A"), a procedure name ("LoadTree;1"), or a table or view name.
enum TCommandType { cmdText, cmdStoredProc, cmdTable };

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

using TDataSetNotifyEvent = std::function<void(TDataSet*)>;

/// A data set with a static cursor: on open every row is fetched into
/// memory (or, paged, the first page, and the next ones as they are asked
/// for), with typed fields, a current record, client-side order and the
/// browse, edit and insert states. A data set that names its update table
/// posts its record there: an INSERT, or an UPDATE of the changed columns
/// that fails when another user changed or deleted the row meanwhile.
class TDataSet : public QObject {
  Q_OBJECT
public:
  explicit TDataSet(QObject* AOwner = nullptr);
  ~TDataSet() override;

  // --- command
  /// The connection; without one the data set uses the program's default connection.
  void SetConnection(TConnection* Connection);
  TConnection* Connection() const;
  void SetCommandType(TCommandType Type);
  TCommandType CommandType() const { return FCommandType; }
  /// Setting the text makes the parameter list anew: the ":Name"s of a text,
  /// or "@RETURN_VALUE" and the procedure's parameters.
  void SetCommandText(const QString& Text);
  const QString& CommandText() const { return FCommandText; }
  TParameters& Parameters() { return FParameters; }
  const TParameters& Parameters() const { return FParameters; }
  /// A read-only data set refuses Edit, Insert and Append.
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool ReadOnly() const { return FReadOnly; }
  /// Where Post writes, and the key that identifies a row there.
  void SetUpdateTable(const QString& Table, const QString& KeyField);
  const QString& UpdateTable() const { return FUpdateTable; }
  const QString& KeyField() const { return FKeyField; }
  /// Master–detail: parameters named like fields of the master's current
  /// record take their values, and the data set re-queries when that record changes.
  void SetMasterSource(TDataSource* Source);
  TDataSource* MasterSource() const;

  // --- fields
  /// Declares a field before opening: the declared fields give names, types
  /// and sizes; a result column without a declaration is not shown then.
  TField* AddField(const QString& Name, TFieldType Type, int Size = 0, TFieldKind Kind = fkData);
  int FieldCount() const { return int(FFields.size()); }
  TField* Fields(int Index) const { return FFields[size_t(Index)].get(); }
  /// A calculated field beside the fields of the result, which are not
  /// declared for it (with declared fields: one more declared field).
  TField* AddCalcField(const QString& Name, TFieldType Type, int Size = 0);
  TField* FindField(const QString& Name) const;
  /// Throws EDatabaseError when absent.
  TField* FieldByName(const QString& Name) const;

  // --- open and close
  void Open();
  void Close();
  bool Active() const { return FState != dsInactive; }
  void SetActive(bool Value) { Value ? Open() : Close(); }
  /// Close and open with the parameters it has.
  void Requery();
  /// Runs a procedure or statement that returns no rows; output parameters
  /// are read back.
  void ExecProc();

  // --- paging
  /// A command that reads Count rows from the From-th (from 0) when given
  /// the parameters of those names: the data set opens on its first
  /// PageSize rows and reads on when asked (FetchMore, and Next, Last or
  /// Locate past the rows in hand), each page no smaller than the last and
  /// at most 16 pages at once. 0: every row on open.
  void SetPaging(int PageSize, const QString& FromParam = QStringLiteral("From"),
                 const QString& CountParam = QStringLiteral("Count"));
  int PageSize() const { return FPageSize; }
  /// Whether the command may have rows not read yet.
  bool CanFetchMore() const { return Active() && FMore; }
  /// Reads the next page after the rows in hand; a failed read leaves the
  /// rows in hand and reads no more until the data set is opened again.
  void FetchMore();

  // --- navigation
  /// The records in hand (of a paged data set: of the pages read).
  int RecordCount() const { return Active() ? int(FOrder.size()) : 0; }
  bool IsEmpty() const { return RecordCount() == 0; }
  /// The current record's number from 1; 0 when there is none.
  int RecNo() const { return FCurrent + 1; }
  void SetRecNo(int Value);
  void First();
  void Last();
  void Next();
  void Prior();
  void MoveBy(int Distance);
  bool Bof() const { return FBof; }
  bool Eof() const { return FEof; }
  /// Makes the first record (in the current order) whose fields hold the
  /// values current; "A;B" with a list of values for several fields. False
  /// and no move when none matches.
  bool Locate(const QString& KeyFields, const QVariant& KeyValues, TLocateOptions Options = 0);

  // --- quick filter
  /// Keeps in view only the loaded records whose fields (by name) show
  /// every word of the text, case and ё ignored (no field named: any field);
  /// "" shows them all again.
  /// Nothing is read anew: rows read later (the next page, a reopening) are
  /// filtered as they come. The current record stays where it still shows.
  void SetQuickFilter(const QString& Text, const QStringList& Fields);
  const QString& QuickFilter() const { return FFilterText; }
  /// The records read, shown or not (RecordCount: those shown).
  int LoadedCount() const { return RecordCount() + int(FFilteredOut.size()); }

  // --- client-side order
  /// "ModlName DESC;ModlWeight;": a stable sort that keeps the current record;
  /// the empty text restores the order of the result.
  void SetIndexFieldNames(const QString& Names);
  const QString& IndexFieldNames() const { return FIndexFieldNames; }

  // --- editing
  TDataSetState State() const { return FState; }
  void Edit();
  /// A new record before the current one.
  void Insert();
  /// A new record at the end.
  void Append();
  void Post();
  void Cancel();
  /// Deletes the current record (from the update table as well, when there is one).
  void Delete();
  /// Whether a field of the record being edited was assigned.
  bool Modified() const;

  // --- controls
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  // --- events; BeforePost and BeforeDelete may throw to stop the operation
  TDataSetNotifyEvent BeforeOpen, AfterOpen, AfterClose, AfterScroll, BeforePost, AfterPost,
      AfterCancel, BeforeDelete, AfterDelete, OnNewRecord, AfterEdit, AfterInsert;
  /// Fills the calculated fields of the record in hand.
  TDataSetNotifyEvent OnCalcFields;

  // --- access by position, for grids (display position from 0)
  QVariant RowValue(int Row, int FieldIndex) const;
  QString RowDisplayText(int Row, int FieldIndex) const;

  // --- used by fields and data sources
  QVariant CurrentValue(int FieldIndex) const;
  QVariant OriginalValue(int FieldIndex) const;
  void SetFieldValue(TField* Field, const QVariant& Value);
  void AddDataSource(TDataSource* Source);
  void RemoveDataSource(TDataSource* Source);

private:
  friend class TMasterLink;

  void CheckActive() const;
  void CheckBrowseMode();
  void CheckEditable();
  void PrepareParams();
  void ApplyMasterParams();
  /// The columns of a query the engine describes, as declared where the
  /// procedure declares them.
  QList<TColumnDef> ColumnsOf(const QSqlQuery& Query, const QList<TColumnDef>& Declared) const;
  /// The columns of rows read from the engine; an expression is typed by
  /// its value in the first row, which is fetched for it (Has: there is one).
  static QList<TColumnDef> ColumnsOf(TRowSource& Rows, bool& Has);
  /// The one way rows come into the buffer: typed into the fields, every
  /// value coerced to its field's type, the calculated fields filled. When
  /// Fetched, the first row has been asked for already, and Has says whether it came.
  /// Append: the rows go into the buffer after those in hand, not yet in
  /// the display order. Gives the number of rows read.
  int FetchRows(TRowSource& Rows, const QList<TColumnDef>& Columns, bool Fetched, bool Has,
                bool Append);
  /// Rows a procedure built in memory: taken over whole when the fields are its columns.
  int FetchRows(TResultSet& Rows, bool Append);
  /// Runs the command and reads its rows (Append: after those in hand);
  /// Reading is called once the command has given rows, before they are read.
  int ReadResult(bool Append, const std::function<void()>& Reading);
  /// The paging parameters of the page from From.
  void SetPage(int From, int Count);
  void CalcRecords(int First, int Count);
  void OpenSecrets(int First, int Count);
  QVariant Stored(const TField* Field, const QVariant& Value) const;
  bool IsSecret(const TField* Field) const;
  bool ReadsDirectly() const;
  void BindFields(const QList<TColumnDef>& Columns, std::vector<int>& ColumnOfField);
  void RunCommand(TProcContext& Context, QList<TColumnDef>& Declared);
  void MasterChanged(TField* Field);
  void CalcRecord(QVariant* Values);
  QVariant* BufferRow(int BufferRow) { return FBuffer.data() + size_t(BufferRow) * FFields.size(); }
  const QVariant* BufferRow(int BufferRow) const {
    return FBuffer.data() + size_t(BufferRow) * FFields.size();
  }
  int CurrentBufferRow() const { return FCurrent >= 0 ? FOrder[size_t(FCurrent)] : -1; }
  void BeginNewRecord(int Position);
  void MoveTo(int Position, bool Notify = true);
  void DataEvent(int Event, TField* Field = nullptr);
  void SetState(TDataSetState State);
  void ApplyOrder();
  bool FilterMatches(int BufferRow, const std::vector<const TField*>& Fields) const;
  std::vector<const TField*> FilterFields() const;
  /// Moves the unmatched rows among the shown ones from position From on out of view.
  void DropUnmatched(int From);
  void PostToDatabase();
  void CheckTexts();
  void DeleteFromDatabase();
  void NotifyBeginReset();
  void NotifyEndReset();
  void NotifyInsert(int Row, bool Begin, int Count = 1);
  void NotifyRemove(int Row, bool Begin);

  TConnection* FConnection = nullptr;
  TCommandType FCommandType = cmdText;
  QString FCommandText;
  QString FSql;              // the text with "?" placeholders
  QStringList FPlaceholders; // the parameter of each "?"
  TExecCommand FExec;        // set for an "EXECUTE Proc :A" text
  TParameters FParameters;
  bool FReadOnly = false;
  QString FUpdateTable;
  // The stored (sealed) texts of the secret fields, by buffer position: the
  // buffer holds them opened.
  std::unordered_map<size_t, QVariant> FSealed;
  QString FKeyField;
  std::unique_ptr<TMasterLink> FMasterLink;

  std::vector<std::unique_ptr<TField>> FFields;
  bool FDeclaredFields = false; // fields were declared before opening

  std::vector<QVariant> FBuffer; // rows × fields, in the order of the result
  // Rows of the last whole read and what it read (command and parameter
  // values), kept through Close: the engine does not tell a result's size in
  // advance, and a re-read of the same rows is most likely as large again. A
  // read of other rows (a detail's next master row) starts from nothing.
  size_t FLastRows = 0;
  QVariantList FLastRead;
  QVariantList ReadSignature() const;
  std::vector<int> FOrder;       // display position → buffer row
  int FCurrent = -1;             // display position of the current record
  bool FBof = true;
  bool FEof = true;
  QString FIndexFieldNames;
  QString FFilterText;
  QStringList FFilterWords; // folded
  QStringList FFilterFields;
  std::vector<int> FFilteredOut; // buffer rows the quick filter keeps out of view

  int FPageSize = 0;
  QString FFromParam, FCountParam;
  int FFetched = 0;   // rows read from the command, pages together
  bool FMore = false; // the last page was full

  TDataSetState FState = dsInactive;
  std::vector<QVariant> FEditValues; // the record being edited or inserted
  std::vector<char> FAssigned;       // which of its fields were assigned
  bool FModified = false;            // assigned since editing began (OnNewRecord aside)
  QVariant* FCalcTarget = nullptr;   // the record whose calculated fields are being filled

  QList<TDataSource*> FSources;
  int FDisableCount = 0;
  TDataSetState FDisabledState = dsInactive; // state when controls were disabled
};
