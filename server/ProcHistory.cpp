// The history of changes as the program reads it: one object's, line by line,
// and the register's journal, a page at a time, newest first; and its purge.
#include "History.h"
#include "ProcHelpers.h"
#include "RowReader.h"
#include "SqlText.h"
#include "Transaction.h"
#include "Trash.h"

#include <QDateTime>

namespace {

QList<TColumnDef> ObjectHistoryColumns() {
  return {Col("IdChange", ftInteger),  Col("ChgTime", ftDateTime), Col("ChgUser", ftString, 128),
          Col("Action", ftString, 15), Col("Field", ftString, 60), Col("Old", ftMemo),
          Col("New", ftMemo)};
}

QList<TColumnDef> JournalColumns() {
  return {Col("IdChange", ftInteger),    Col("ChgTime", ftDateTime),
          Col("ChgUser", ftString, 128), Col("ChgKind", ftString, 30),
          Col("ChgTable", ftString, 30), Col("ChgKey", ftString, 20),
          Col("Action", ftString, 15),   Col("ChgObject", ftString, 300),
          Col("Changes", ftString, 1000)};
}

// ObjectHistory: the entries of one object (@Table, @Key), newest first, a
// row per line of each; an entry without lines is one row.
void ObjectHistory(TProcContext& X) {
  // Read straight from the engine's result: an object of a long life has
  // many entries, each split into its lines here.
  TRowReader Q(X.Connection(), QStringLiteral(R"(
      SELECT "IdChange", "ChgTime", "ChgUser", "ChgAction", "ChgLines" FROM "ChangeLog"
      WHERE "ChgTable" = ? AND "ChgKey" = ? ORDER BY "IdChange" DESC)"),
               {X.ParamText(QStringLiteral("@Table")), X.ParamText(QStringLiteral("@Key"))});
  TResultSet R;
  R.Columns = ObjectHistoryColumns();
  while (Q.Next()) {
    const QVariant Id = Q.Int(0), Time = Q.Text(1), User = Q.Text(2);
    const QString Action = History::ActionText(Q.Text(3));
    const QList<History::TLine> Lines = History::UnpackLines(Q.Text(4));
    if (Lines.isEmpty()) R.AddRowAs({Id, Time, User, Action, {}, {}, {}});
    for (const History::TLine& L : Lines)
      R.AddRowAs({Id, Time, User, Action, L.Field, L.Old, L.New});
  }
  X.SetResult(std::move(R));
}

// The lines of an entry in one text: "Поле: было → стало; …".
QString Summary(const QString& Packed) {
  QStringList Parts;
  for (const History::TLine& L : History::UnpackLines(Packed)) {
    if (L.Old.isEmpty())
      Parts.append(L.Field + QStringLiteral(": ") + L.New);
    else
      Parts.append(L.Field + QStringLiteral(": ") + L.Old + QStringLiteral(" → ") + L.New);
  }
  return TextLeft(Parts.join(QStringLiteral("; ")), 1000);
}

// ChangeJournal: the register's entries, newest first, within the period
// [@DateFrom, @DateTo), of the person @User (letter case ignored), of the kind
// @Kind, holding the text @Text in their name or lines (case ignored, "ё" as
// "е"); with @Count, a page of them from the @From-th (from 0).
void ChangeJournal(TProcContext& X) {
  const TBackEnd& D = X.Connection().BackEnd();
  QStringList Where;
  QVariantList Binds;
  if (!X.ParamIsNull(QStringLiteral("@DateFrom"))) {
    Where << QStringLiteral(R"("ChgTime" >= ?)");
    Binds << X.Param(QStringLiteral("@DateFrom"));
  }
  if (!X.ParamIsNull(QStringLiteral("@DateTo"))) {
    Where << QStringLiteral(R"("ChgTime" < ?)");
    Binds << X.Param(QStringLiteral("@DateTo"));
  }
  if (const QString User = X.ParamText(QStringLiteral("@User")).trimmed(); !User.isEmpty()) {
    Where << D.Upper(QStringLiteral(R"("ChgUser")")) + QStringLiteral(" = ?");
    Binds << User.toUpper();
  }
  if (const QString Kind = X.ParamText(QStringLiteral("@Kind")); !Kind.isEmpty()) {
    Where << QStringLiteral(R"("ChgTable" = ?)");
    Binds << History::TableOfKind(Kind);
  }
  if (const QString Text = X.ParamText(QStringLiteral("@Text")).trimmed(); !Text.isEmpty()) {
    // Folded as the search folds, letter by letter and without a pattern:
    // a rare text reads every entry, so each must cost little.
    Where << D.Holds(
        QStringLiteral(R"(COALESCE("ChgObject", '') || ' ' || COALESCE("ChgLines", ''))"));
    Binds << TBackEnd::FoldText(Text);
  }
  QString Sql = QStringLiteral(R"(
      SELECT "IdChange", "ChgTime", "ChgUser", "ChgKind", "ChgTable", "ChgKey", "ChgAction",
        "ChgObject", "ChgLines" FROM "ChangeLog")");
  if (!Where.isEmpty()) Sql += QStringLiteral(" WHERE ") + Where.join(QStringLiteral(" AND "));
  Sql += QStringLiteral(R"( ORDER BY "IdChange" DESC)");
  AddPage(X, Sql, Binds);
  QSqlQuery Q = X.Exec(Sql, Binds);
  TResultSet R;
  R.Columns = JournalColumns();
  while (Q.next())
    R.AddRowAs({Q.value(0), Q.value(1), Q.value(2), Q.value(3), Q.value(4), Q.value(5),
                History::ActionText(Q.value(6).toString()), Q.value(7),
                Summary(Q.value(8).toString())});
  X.SetResult(std::move(R));
}

// PurgeHistory: the entries and the deleted objects older than @KeepDays
// days go; @Count and @Deleted say how many of each.
void PurgeHistory(TProcContext& X) {
  const History::TPurged P =
      History::Purge(X.Connection(), X.ParamInt(QStringLiteral("@KeepDays"), 90));
  X.SetParam(QStringLiteral("@Count"), P.Entries);
  X.SetParam(QStringLiteral("@Deleted"), P.Deleted);
}

// HistoryKinds: the kinds of object the history keeps, in the filter's order.
void HistoryKinds(TProcContext& X) {
  TResultSet R;
  R.Columns = {Col("Kind", ftString, 30)};
  for (const QString& Kind : History::Kinds())
    R.AddRow({Kind});
  X.SetResult(std::move(R));
}

// HistoryObjectExists: whether the object of an entry (@Table, @Key) is
// still in the register; the table is one of those the history keeps.
void HistoryObjectExists(TProcContext& X) {
  const QString Table = X.ParamText(QStringLiteral("@Table"));
  const QString Key = History::KeyOf(Table);
  bool Exists = false;
  // The key compared as its column's type, so that the table's index finds it.
  const Trash::TObject* O = Trash::ObjectOf(Table);
  const QString Text = X.ParamText(QStringLiteral("@Key"));
  if (!Key.isEmpty())
    Exists = FirstValue(X, QStringLiteral(R"(SELECT 1 FROM "%1" WHERE "%2" = ?)").arg(Table, Key),
                        {O && O->TextKey ? QVariant(Text) : QVariant(Text.toLongLong())})
                 .isValid();
  X.SetParam(QStringLiteral("@Exists"), Exists);
}

} // namespace

History::TPurged History::Purge(TConnection& Db, int KeepDays) {
  if (KeepDays < 1) Refuse(QStringLiteral("Срок хранения истории — не меньше одного дня."));
  const QDateTime Before = QDateTime::currentDateTime().addDays(-KeepDays);
  TTransaction T(Db);
  TPurged R;
  R.Entries = Db.Execute(QStringLiteral(R"(DELETE FROM "ChangeLog" WHERE "ChgTime" < ?)"), {Before})
                  .numRowsAffected();
  R.Deleted = Trash::Purge(Db, KeepDays);
  T.Commit();
  return R;
}

QString History::TPurged::Text(int KeepDays) const {
  return QStringLiteral("удалено записей старше %1 дн.: %2; удалённых объектов: %3.")
      .arg(KeepDays)
      .arg(Entries)
      .arg(Deleted);
}

void RegisterHistoryProcedures() {
  Define("HistoryKinds", {}, {Col("Kind", ftString, 30)}, false, &HistoryKinds);
  Define("HistoryObjectExists",
         {In("@Table", ftString, 30), In("@Key", ftString, 20), Out("@Exists", ftBoolean)}, {},
         false, &HistoryObjectExists);
  Define("ObjectHistory", {In("@Table", ftString, 30), In("@Key", ftString, 20)},
         ObjectHistoryColumns(), false, &ObjectHistory);
  Define("ChangeJournal",
         {In("@DateFrom", ftDateTime), In("@DateTo", ftDateTime), In("@User", ftString, 128),
          In("@Kind", ftString, 30), In("@Text", ftString, 100), In("@From", ftInteger),
          In("@Count", ftInteger)},
         JournalColumns(), false, &ChangeJournal);
  Define("PurgeHistory",
         {In("@KeepDays", ftInteger), Out("@Count", ftInteger), Out("@Deleted", ftInteger)}, {},
         true, &PurgeHistory);
}
