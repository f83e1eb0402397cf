#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class TConnection;

/// Rows of a spreadsheet added to the register: each row may name a place
/// (department path, workplace with its user and phone), a device in it and
/// a component with its model, producer and incoming document. What the
/// register has is matched; what it lacks is added — places and devices
/// always, catalogue entries (kinds, firms, models, document kinds, user
/// cards) only when the importer allows it. A row the register cannot take
/// is refused with the reason and the field it is about.
namespace Import {

/// A field of a row: its name in the rows, its caption, and the headings a
/// spreadsheet may give it (folded: lower case, "ё" as "е").
struct TField {
  const char* Name;
  const char* Caption;
  QStringList Headings;
};

/// The fields in the order a person reads them.
const QList<TField>& Fields();
/// The caption of a field; the name itself for an unknown one.
QString CaptionOf(const QString& Name);

/// The tables an import fills (their statistics refreshed as it goes).
QStringList FilledTables();

/// One row to import: the values by field name, and its line in the file.
struct TRow {
  int Line = 0;
  QHash<QString, QString> Values;
};

/// What became of a row.
enum TOutcome { oAdded, oMatched, oSkipped, oRefused };

struct TResult {
  int Line = 0;
  TOutcome Outcome = oMatched;
  QString Field; // the caption of the field a refusal is about
  QString Message;
};

/// "добавлено", "совпало", "пропущено", "отказ"
QString OutcomeText(TOutcome Outcome);

/// Counts of what an import added, by kind of object.
struct TAdded {
  QList<std::pair<QString, int>> Counts;
  void Add(const QString& What);
  /// "подразделений: 2; устройств: 5"
  QString Text() const;
};

/// Imports rows on the connection, inside the caller's transaction. Each
/// row is done or refused whole; a refused row leaves nothing behind.
class TImporter {
public:
  TImporter(TConnection& Db, bool CreateEntries);
  ~TImporter();
  TResult Row(const TRow& Row);
  const TAdded& Added() const;

private:
  struct TState;
  std::unique_ptr<TState> F;
};

} // namespace Import
