// The history's triggers: which objects, which of their fields under which
// captions (those of the editors), and how each value reads. Counts the
// database keeps itself, the order of rows in their lists, generated columns
// and the availability check's answer are not changes a person made, and are
// left out: a change of nothing else writes no entry.
#include "History.h"

#include <QHash>

namespace History {
namespace {

// How a field's stored value turns into the text of an entry. Shown picks the SQL by it, and Line
// also uses it to decide when a field is worth a line.
enum TValue {
  hvText,   // as stored
  hvFlag,   // "да" / "нет"
  hvDay,    // DD.MM.YYYY
  hvSecret, // never the value: "задан", "изменён", "удалён"
  hvLookup, // a name looked up by the stored key
};

// One watched column. In Lookup the %1 becomes the whole column reference, such as
// NEW."DevcIdKind", and Shown uses the query unchecked, so a field marked hvLookup must have one.
struct TField {
  const char* Column;
  const char* Caption;
  TValue Value = hvText;
  const char* Lookup = nullptr; // hvLookup: a query of one value, "%1" the key
};

// One table whose changes are logged. Unlike a field's Lookup, the %1 in Name stands for the alias
// with its dot only, so the text after it must go on with a quoted column: %1"ModlName" becomes
// NEW."ModlName".
struct TObject {
  const char* Table;
  const char* Key;
  // Stored in each entry and searched by TableOfKind, which takes the first match, so no two
  // objects may share this text.
  const char* Kind;
  // The object's name at the time, "%1" the row ("NEW." or "OLD.").
  const char* Name;
  // Both the lines of an entry, in this order, and the condition that lets an update be logged
  // come from this list. A column absent here can change without leaving a trace.
  QList<TField> Fields;
};

// Names of the places and catalogue entries a row points at.
const char* const DepartmentName =
    R"((SELECT "DprtName" FROM "Department" WHERE "IdDepartment" = %1))";
// Evaluated while the trigger runs and stored as text, so an old entry keeps the path as it was
// even after the workplace or its department is renamed.
const char* const WorkplacePath =
    R"((SELECT d."DprtName" || ' › ' || w."WrkpName" FROM "Workplace" w
         JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment" WHERE w."IdWorkplace" = %1))";
const char* const KindName = R"((SELECT "KindName" FROM "Kind" WHERE "IdKind" = %1))";
const char* const FirmName = R"((SELECT "ClntNameFull" FROM "Client" WHERE "IdClient" = %1))";
// Falls back to the number for a model without a name.
const char* const ModelName =
    R"((SELECT COALESCE("ModlName", "ModlNumber") FROM "Model" WHERE "IdModel" = %1))";
// TRIM drops the space left over when the device has no name of its own: a kind "ПК" with a null
// name reads "ПК", not "ПК ". The inner join makes the result null for a device without a kind.
const char* const DeviceName =
    R"((SELECT TRIM(COALESCE(k."ShortName", k."KindName") || ' ' || COALESCE(v."DevcName", ''))
         FROM "DeviceUnit" v JOIN "Kind" k ON k."IdKind" = v."DevcIdKind" WHERE v."IdDevice" = %1))";

// Built once, on the first call, and shared by the functions below. The order of the entries is
// the order in which Kinds lists them. Document's name holds {DAY} instead of plain SQL, because
// the expression for a day's text comes from the back end; NameOf fills it in.
const QList<TObject>& Objects() {
  static const QList<TObject> List{
      {"Department",
       "IdDepartment",
       "Подразделение",
       R"(COALESCE((SELECT h."DprtName" FROM "Department" h
           WHERE h."IdDepartment" = %1"DprtIdHigher") || ' › ', '') || %1"DprtName")",
       {{"DprtIdHigher", "Вышестоящее подразделение", hvLookup, DepartmentName},
        {"DprtName", "Наименование"},
        {"Synonym", "Дополнительные названия для поиска"}}},
      {"Workplace",
       "IdWorkplace",
       "Рабочее место",
       R"(COALESCE((SELECT "DprtName" FROM "Department"
           WHERE "IdDepartment" = %1"WrkpIdDepartment") || ' › ', '') || %1"WrkpName")",
       {{"WrkpIdDepartment", "Подразделение", hvLookup, DepartmentName},
        {"WrkpName", "Наименование"},
        {"Phone", "Телефон"},
        {"User", "Пользователь", hvLookup,
         R"((SELECT COALESCE("Name", "Login") FROM "User" WHERE "ID" = %1))"},
        {"Synonym", "Дополнительные названия для поиска"}}},
      {"DeviceUnit",
       "IdDevice",
       "Устройство",
       R"(COALESCE((SELECT d."DprtName" || ' › ' || w."WrkpName" FROM "Workplace" w
           JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
           WHERE w."IdWorkplace" = %1"DevcIdWorkplace") || ' › ', '') ||
         TRIM(COALESCE((SELECT COALESCE("ShortName", "KindName") FROM "Kind"
           WHERE "IdKind" = %1"DevcIdKind"), '') || ' ' || COALESCE(%1"DevcName", '')))",
       {{"DevcIdWorkplace", "Рабочее место", hvLookup, WorkplacePath},
        {"DevcIdKind", "Тип", hvLookup, KindName},
        {"DevcName", "Наименование"},
        {"DevcNumber", "Номер"},
        {"Depreciation", "Списание"},
        {"Domain", "Доменное имя"},
        {"Used", "Используется"},
        {"PreventionNeed", "Нужна профилактика", hvFlag},
        {"Prevention", "Профилактика проведена", hvDay},
        {"PreventionExpress", "Срочная профилактика", hvFlag},
        {"DevcPrinting", "Печатать", hvFlag},
        {"DevcDescription", "Описание"}}},
      {"CompleteSet",
       "IdComponent",
       "Комплектующее",
       R"(TRIM(COALESCE((SELECT COALESCE("ShortName", "KindName") FROM "Kind"
           WHERE "IdKind" = %1"ModelKind"), '') || ' ' || COALESCE((SELECT
           COALESCE("ModlName", "ModlNumber") FROM "Model" WHERE "IdModel" = %1"CmplIdModel"), ''))
         || COALESCE(' (' || %1"NumberManufact" || ')', ''))",
       {{"CmplIdDevice", "Устройство", hvLookup, DeviceName},
        {"ModelKind", "Тип", hvLookup, KindName},
        {"CmplIdModel", "Модель", hvLookup, ModelName},
        {"NumberManufact", "Серийный номер"},
        {"DateManufact", "Изготовлено", hvDay},
        {"NumberSeller", "Номер продавца"},
        {"DateSeller", "Продано", hvDay},
        {"Warranty", "Гарантия"},
        {"CmplNumber", "Дополнение номера от ОИТ"},
        {"CmplDateSet", "Установлено", hvDay},
        {"DocumentId", "Документ", hvLookup,
         R"((SELECT COALESCE(k."Name" || ' ', '') || COALESCE('№ ' || d."DocNumber", '')
              FROM "Document" d LEFT JOIN "DocKind" k ON k."ID" = d."DocKind"
              WHERE d."IdDocument" = %1))"},
        {"DocumentPosition", "Поз. №"},
        {"Price", "Цена"}}},
      {"Model",
       "IdModel",
       "Модель",
       R"(COALESCE(%1"ModlName", %1"ModlNumber", ''))",
       {{"ModlKind", "Тип", hvLookup, KindName},
        {"ModlIdProducer", "Производитель", hvLookup, FirmName},
        {"ModlNumber", "Номер модели"},
        {"ModlName", "Наименование"},
        {"ModlNameOnly", "Только наименование", hvFlag},
        {"ModlParametersValue", "Характеристики"},
        {"ModlNote", "Примечание"}}},
      {"Client",
       "IdClient",
       "Фирма",
       R"(%1"ClntNameFull")",
       {{"ClntNameFull", "Полное наименование"},
        {"ClntNameShort", "Краткое наименование"},
        {"Trademark", "Торговая марка", hvLookup,
         R"((SELECT "Name" FROM "Trademark" WHERE "ID" = %1))"}}},
      {"Trademark", "ID", "Торговая марка", R"(%1"Name")", {{"Name", "Наименование"}}},
      {"Kind",
       "IdKind",
       "Тип",
       R"(%1"KindName")",
       {{"KindType", "Вид"},
        {"KindName", "Наименование"},
        {"ShortName", "Кратко"},
        {"KindImage", "Значок"}}},
      {"Document",
       "IdDocument",
       "Документ",
       R"(COALESCE((SELECT "Name" FROM "DocKind" WHERE "ID" = %1"DocKind") || ' ', '') ||
         COALESCE('№ ' || %1"DocNumber" || ' ', '') || COALESCE('от ' || {DAY}, ''))",
       {{"DocKind", "Тип", hvLookup, R"((SELECT "Name" FROM "DocKind" WHERE "ID" = %1))"},
        {"DocNumber", "Номер"},
        {"DocDate", "Дата", hvDay},
        {"DocClient", "Поставщик", hvLookup, FirmName},
        {"Note", "Примечание"}}},
      {"DocKind",
       "ID",
       "Вид документа",
       R"(%1"Name")",
       {{"ID", "Код (символ)"}, {"Name", "Название"}}},
      {"User",
       "ID",
       "Пользователь",
       R"(COALESCE(%1"Name", %1"Login", ''))",
       {{"Login", "Учётная запись"},
        {"Domain", "Домен (компьютер)"},
        {"DomainSource", "Из домена", hvFlag},
        {"Name", "Фамилия Имя"},
        {"AddName", "Дополнение"},
        {"ShortName", "Краткое имя"},
        {"Pass", "Пароль", hvSecret},
        {"EMail", "Почтовый ящик"},
        {"MailPass", "Пароль почты", hvSecret},
        {"EMailGroup", "Группа"},
        {"SkypeLogin", "Логин Skype"},
        {"SkypePass", "Пароль Skype", hvSecret},
        {"Ignored", "Не показывать", hvFlag}}},
  };
  // A reference to the static list, so callers may loop over it without copying and it stays valid
  // after the call.
  return List;
}

// Builds a reference such as OLD."DprtName". The column is quoted, which keeps its letter case and
// lets reserved words such as User serve as names; the alias goes in bare.
QString Row(const QString& Alias, const char* Column) {
  return QStringLiteral(R"(%1."%2")").arg(Alias, QLatin1String(Column));
}

// A field's value as the history shows it; Null for none.
QString Shown(const TBackEnd& D, const TField& F, const QString& Value) {
  switch (F.Value) {
  case hvText:
    // The cast lets numbers, such as a price, be joined with the captions and separators as text.
    return QStringLiteral("CAST(%1 AS TEXT)").arg(Value);
  case hvFlag:
    // There is no ELSE on purpose of the null case: a null flag matches neither branch and gives
    // null, which Line then shows as empty instead of "нет".
    return QStringLiteral("CASE WHEN %1 THEN 'да' WHEN NOT %1 THEN 'нет' END").arg(Value);
  case hvDay:
    return D.DayText(Value);
  case hvLookup:
    return QString::fromUtf8(F.Lookup).arg(Value);
  case hvSecret:
    // Gives no SQL at all. Line deals with secrets before it calls Shown, so this empty string
    // must not reach a statement.
    break;
  }
  return QString();
}

// One line of the packed text: caption, old and new value, where the field
// is part of this change.
TTrigger::TPiece Line(const TBackEnd& D, const TField& F, TTrigger::TEvent Event) {
  // Both references are built for every event, but an insert has no OLD row and a delete no NEW
  // one, so each branch below may put only the references its event has into the SQL it returns.
  const QString Old = Row(QStringLiteral("OLD"), F.Column),
                New = Row(QStringLiteral("NEW"), F.Column);
  // Carries the first separator with the caption. A full line is caption, PartEnd, old value,
  // PartEnd, new value, LineEnd, the layout that UnpackLines takes apart.
  const QString Head = TBackEnd::TextLiteral(QString::fromUtf8(F.Caption) + PartEnd);
  const QString Sep = TBackEnd::TextLiteral(QString(PartEnd));
  const QString End = TBackEnd::TextLiteral(QString(LineEnd));
  // Handled apart so that the column appears only in the condition and never in the text written
  // to the log.
  if (F.Value == hvSecret) {
    QString When, NewText;
    switch (Event) {
    case TTrigger::Insert:
      When = New + QStringLiteral(" IS NOT NULL");
      NewText = QStringLiteral("задан");
      break;
    case TTrigger::Delete:
      When = Old + QStringLiteral(" IS NOT NULL");
      NewText = QStringLiteral("удалён");
      break;
    case TTrigger::Update:
      // An update has a single word for it, whether the secret was first set, replaced or emptied.
      When = D.Differs(Old, New);
      NewText = QStringLiteral("изменён");
      break;
    }
    // Two separators in a row leave the old part empty, so the word lands in the new part, for a
    // deletion too.
    return {When, TBackEnd::TextLiteral(QString::fromUtf8(F.Caption) + PartEnd + PartEnd + NewText +
                                        LineEnd)};
  }
  // In SQL, joining text with a null gives null, so without COALESCE one empty value would wipe
  // out the whole line, caption included.
  const QString Was = QStringLiteral("COALESCE(%1, '')").arg(Shown(D, F, Old));
  const QString Is = QStringLiteral("COALESCE(%1, '')").arg(Shown(D, F, New));
  // A new flag that is off, like an empty field, is not worth a line.
  const QString Set = F.Value == hvFlag ? QStringLiteral("%1") : QStringLiteral("%1 IS NOT NULL");
  switch (Event) {
  case TTrigger::Insert:
    // The old part stays empty: for "Номер" set to 5 the line is the caption, two separators, 5
    // and the line's end. The arguments go in with one call, so a percent sign inside one of them
    // is not taken for a placeholder.
    return {Set.arg(New), QStringLiteral("%1 || %2 || %3 || %4").arg(Head, Sep, Is, End)};
  case TTrigger::Delete:
    return {Set.arg(Old), QStringLiteral("%1 || %2 || %3 || %4").arg(Head, Was, Sep, End)};
  case TTrigger::Update:
    break;
  }
  // Compares the stored values, not the shown ones. A lookup field whose key changes gets its line
  // even if both keys lead to the same name.
  return {D.Differs(Old, New),
          QStringLiteral("%1 || %2 || %3 || %4 || %5").arg(Head, Was, Sep, Is, End)};
}

// Adds the dot the names expect, so callers pass the bare alias. {DAY} is replaced by the text of
// "DocDate", so only the name of a table with that column may use the marker.
QString NameOf(const TBackEnd& D, const TObject& O, const QString& Alias) {
  QString Name = QString::fromUtf8(O.Name).arg(Alias + QLatin1Char('.'));
  Name.replace(QStringLiteral("{DAY}"), D.DayText(Row(Alias, "DocDate")));
  return Name;
}

// Builds what the trigger does for one event: the insert into "ChangeLog" plus one piece per
// field. The condition and column list stay empty here; Triggers sets them for updates.
TTrigger::TAction Entry(const TBackEnd& D, const TObject& O, TTrigger::TEvent Event,
                        bool Restores) {
  // A deleted row can be read only through OLD. An update uses NEW, so its entry carries the key
  // and name the row has after the change.
  const QString Alias = Event == TTrigger::Delete ? QStringLiteral("OLD") : QStringLiteral("NEW");
  QString Action = Event == TTrigger::Insert   ? QStringLiteral("'I'")
                   : Event == TTrigger::Delete ? QStringLiteral("'D'")
                                               : QStringLiteral("'U'");
  // A row that comes back with the key of a deleted one is a restore.
  if (Event == TTrigger::Insert && Restores)
    Action = QStringLiteral(R"(CASE WHEN EXISTS (SELECT 1 FROM "Trash" WHERE "TrsTable" = %1
        AND "TrsKey" = CAST(%2 AS TEXT)) THEN 'R' ELSE 'I' END)")
                 .arg(TBackEnd::TextLiteral(QLatin1String(O.Table)), Row(Alias, O.Key));
  const QString Name = NameOf(D, O, Alias);
  TTrigger::TAction A{Event, {}, {}, {}};
  for (const TField& F : O.Fields)
    A.Pieces.append(Line(D, F, Event));
  // The key is cast to text because tables with different key types share one column. The name is
  // cut to 300 characters, and a null name becomes an empty one. {PIECES} stays in the statement
  // as a marker for the lines, which travel separately in A.Pieces.
  A.Statements =
      QStringLiteral(R"(INSERT INTO "ChangeLog" ("ChgTime", "ChgUser", "ChgKind", "ChgTable",
      "ChgKey", "ChgAction", "ChgObject", "ChgLines") VALUES (%1, %2, %3, %4, CAST(%5 AS TEXT),
      %6, substr(COALESCE(%7, ''), 1, 300), {PIECES});)")
          .arg(D.Now(), D.SessionUser(), TBackEnd::TextLiteral(QString::fromUtf8(O.Kind)),
               TBackEnd::TextLiteral(QLatin1String(O.Table)), Row(Alias, O.Key), Action, Name);
  return A;
}

} // namespace

QList<TLine> UnpackLines(const QString& Packed) {
  // Scanned in place: an object's history unpacks every line of every entry.
  QList<TLine> R;
  const QStringView All(Packed);
  // Empty stretches between line ends are skipped, and a last line without its LineEnd is still
  // read up to the end of the text.
  for (qsizetype At = 0; At < All.size();) {
    qsizetype End = All.indexOf(LineEnd, At);
    if (End < 0) End = All.size();
    if (End > At) {
      const QStringView Line = All.sliced(At, End - At);
      // For "Номер", 5 and 7 joined by separators, First is 5 and Second is 7, giving the field
      // "Номер", the old value "5" and the new value "7". Third is normally -1; if there is a
      // third separator, what follows it is dropped.
      const qsizetype First = Line.indexOf(PartEnd);
      const qsizetype Second = First < 0 ? -1 : Line.indexOf(PartEnd, First + 1);
      const qsizetype Third = Second < 0 ? -1 : Line.indexOf(PartEnd, Second + 1);
      if (First < 0)
        R.append({Line.toString(), {}, {}});
      else if (Second < 0)
        R.append({Line.first(First).toString(), Line.sliced(First + 1).toString(), {}});
      else
        R.append(
            {Line.first(First).toString(), Line.sliced(First + 1, Second - First - 1).toString(),
             (Third < 0 ? Line.sliced(Second + 1) : Line.sliced(Second + 1, Third - Second - 1))
                 .toString()});
    }
    // Steps over the separator. After an unterminated last line this goes one past the size, which
    // ends the loop.
    At = End + 1;
  }
  return R;
}

// Makes one trigger per object with an action for each of the three events. Restores has an effect
// on the insert only.
QList<TTrigger> Triggers(const TBackEnd& D, bool Restores) {
  QList<TTrigger> R;
  for (const TObject& O : Objects()) {
    QStringList Columns, Changed;
    for (const TField& F : O.Fields) {
      Columns.append(QLatin1String(F.Column));
      Changed.append(
          D.Differs(Row(QStringLiteral("OLD"), F.Column), Row(QStringLiteral("NEW"), F.Column)));
    }
    TTrigger::TAction Update = Entry(D, O, TTrigger::Update, Restores);
    Update.Columns = Columns;
    // True when at least one listed field differs. An update that touches other columns, or writes
    // back the values already there, therefore leaves no entry instead of one without lines.
    Update.When = Changed.join(QStringLiteral(" OR "));
    TTrigger T{
        QStringLiteral("%1_history").arg(QLatin1String(O.Table)),
        QLatin1String(O.Table),
        {Entry(D, O, TTrigger::Insert, Restores), Entry(D, O, TTrigger::Delete, Restores), Update},
        {},
        {},
        true};
    R.append(T);
  }
  return R;
}

// Uses the same expression as the entries, so a name built here reads like the logged one, apart
// from the cut to 300 characters. The alias is passed without a dot.
QString ObjectName(const TBackEnd& D, const QString& Table, const QString& Alias) {
  for (const TObject& O : Objects())
    if (Table == QLatin1String(O.Table)) return NameOf(D, O, Alias);
  return QString();
}

// An unlisted table comes back under its own name, so the caller still has something to show;
// KeyOf and TableOfKind return an empty string instead.
QString KindOf(const QString& Table) {
  for (const TObject& O : Objects())
    if (Table == QLatin1String(O.Table)) return QString::fromUtf8(O.Kind);
  return Table;
}

QStringList Kinds() {
  QStringList R;
  for (const TObject& O : Objects())
    R.append(QString::fromUtf8(O.Kind));
  return R;
}

QString KeyOf(const QString& Table) {
  for (const TObject& O : Objects())
    if (Table == QLatin1String(O.Table)) return QLatin1String(O.Key);
  return QString();
}

// The reverse of KindOf for listed tables. The text must match exactly, letter case included.
QString TableOfKind(const QString& Kind) {
  for (const TObject& O : Objects())
    if (Kind == QString::fromUtf8(O.Kind)) return QLatin1String(O.Table);
  return QString();
}

// Reads the codes that Entry writes. 'U' has no test of its own: it takes the last return, as
// would an unknown code.
QString ActionText(const QString& Code) {
  if (Code == u"I") return QStringLiteral("Добавлено");
  if (Code == u"D") return QStringLiteral("Удалено");
  if (Code == u"R") return QStringLiteral("Восстановлено");
  return QStringLiteral("Изменено");
}

} // namespace History
