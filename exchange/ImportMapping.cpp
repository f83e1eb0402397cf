// Which column of a spreadsheet goes into which field of the register.
#include "ImportMapping.h"

#include "BackEnd.h"
#include "DataSet.h"
#include "KovraADO.h"
#include "KovraCsv.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace {

// A heading as it is compared: folded, punctuation as blanks.
QString Plain(const QString& Heading) {
  // "Инв. номер ОИТ" becomes "инв номер оит": the full stop turns into a blank, and simplified
  // then joins the two blanks into one.
  QString R = TBackEnd::FoldText(Heading);
  for (QChar& C : R)
    if (!C.isLetterOrNumber()) C = u' ';
  return R.simplified();
}

// Headings that differ only in case or punctuation share a key, but their order counts. The
// separator cannot occur in a Plain text, so "a b", "c" and "a", "b c" stay apart. Hashing also
// keeps the key short and free of slashes, which QSettings would read as groups.
QString SettingsKey(const QStringList& Headings) {
  QStringList Plains;
  for (const QString& H : Headings)
    Plains.append(Plain(H));
  return QStringLiteral("Import/Mappings/") +
         QString::fromLatin1(
             QCryptographicHash::hash(Plains.join(QChar(0x1F)).toUtf8(), QCryptographicHash::Sha256)
                 .toHex()
                 .left(32));
}

QSettings UserSettings() {
  return QSettings(QSettings::UserScope, QStringLiteral("Quillon Studio"),
                   QStringLiteral("Vantorix"));
}

} // namespace

QList<TImportField> ReadImportFields(TConnection* Connection) {
  TDataSet P;
  if (Connection) P.SetConnection(Connection);
  P.SetCommandType(cmdStoredProc);
  P.SetCommandText(QStringLiteral("ImportFields;1"));
  P.SetReadOnly(true);
  OpenWithParams(&P);
  QList<TImportField> R;
  for (P.First(); !P.Eof(); P.Next())
    R.append(
        {P.FieldByName(QStringLiteral("Name"))->AsString(),
         P.FieldByName(QStringLiteral("Caption"))->AsString(),
         P.FieldByName(QStringLiteral("Headings"))->AsString().split(u'|', Qt::SkipEmptyParts)});
  return R;
}

// A remembered mapping wins outright. Otherwise the result has one entry per heading, empty where
// no field fits.
QStringList GuessMapping(const QStringList& Headings, const QList<TImportField>& Fields) {
  QStringList R = RememberedMapping(Headings, Fields);
  if (!R.isEmpty()) return R;
  R = QStringList(Headings.size());
  QStringList Taken;
  // Equal first, then "holds": "Инв. номер ОИТ" holds "номер оит".
  for (const bool Equal : {true, false}) {
    for (qsizetype I = 0; I < Headings.size(); ++I) {
      // A column settled by equality is not reopened in the looser second pass.
      if (!R[I].isEmpty()) continue;
      const QString H = Plain(Headings[I]);
      qsizetype Best = 0;
      for (const TImportField& F : Fields) {
        // A field goes to one column at most; within a pass the leftmost fitting column gets it.
        if (Taken.contains(F.Name)) continue;
        // Only the caption goes through Plain here, so F.Headings must arrive already folded to be
        // found.
        for (const QString& Known : F.Headings + QStringList{Plain(F.Caption)}) {
          // The added blanks make it match whole words only: "номер" is not found in "номера".
          // Texts under four characters count only when equal.
          const bool Fits =
              Equal ? H == Known
                    : Known.size() >= 4 && (u' ' + H + u' ').contains(u' ' + Known + u' ');
          // The longest match wins: for "инв номер оит", "номер оит" with 9 characters beats
          // "номер" with 5. On equal length the earlier field stays.
          if (Fits && Known.size() > Best) {
            Best = Known.size();
            R[I] = F.Name;
          }
        }
      }
      if (!R[I].isEmpty()) Taken.append(R[I]);
    }
  }
  return R;
}

QStringList RememberedMapping(const QStringList& Headings, const QList<TImportField>& Fields) {
  // What is stored is outside input: used only when it still fits.
  const QStringList Stored = UserSettings().value(SettingsKey(Headings)).toStringList();
  // Also the way out when nothing is stored for these headings.
  if (Stored.size() != Headings.size()) return {};
  QStringList Seen;
  for (const QString& S : Stored) {
    if (S.isEmpty()) continue;
    // One unknown or repeated field discards the whole mapping, not just that column; empty
    // entries are columns left out and may repeat.
    if (Seen.contains(S) || std::none_of(Fields.cbegin(), Fields.cend(),
                                         [&](const TImportField& F) { return F.Name == S; }))
      return {};
    Seen.append(S);
  }
  return Stored;
}

// Mapping needs one entry per heading, empty ones included, or RememberedMapping will turn it
// down.
void RememberMapping(const QStringList& Headings, const QStringList& Mapping) {
  UserSettings().setValue(SettingsKey(Headings), Mapping);
}

QString ImportRowsText(const TCsvTable& Table, const QStringList& Mapping) {
  QJsonArray Fields;
  QList<qsizetype> Columns;
  for (qsizetype I = 0; I < Mapping.size(); ++I)
    if (!Mapping[I].isEmpty()) {
      Fields.append(Mapping[I]);
      Columns.append(I);
    }
  QJsonArray Rows;
  for (qsizetype R = 0; R < Table.Rows.size(); ++R) {
    // The line number leads each row, so a row has one cell more than there are fields. A row too
    // short for a mapped column gets an empty cell, which keeps the later ones in place.
    QJsonArray Cells{Table.Lines.value(R)};
    for (const qsizetype C : Columns)
      Cells.append(Table.Rows[R].value(C));
    Rows.append(Cells);
  }
  return QString::fromUtf8(
      QJsonDocument(QJsonObject{{QStringLiteral("fields"), Fields}, {QStringLiteral("rows"), Rows}})
          .toJson(QJsonDocument::Compact));
}
