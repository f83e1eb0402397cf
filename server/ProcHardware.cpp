// A computer's hardware report against the device's components: what
// would be added, what is there, what changes model, what the report lacks;
// and, asked to, the writing of it in one transaction.
#include "ProcHelpers.h"
#include "Transaction.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Loads the device's components, the kinds other than device kinds and the firms into memory, then
// takes the report's parts one at a time: settle the kind, pair the part with a component not yet
// taken, settle the model, add a result row and, outside a dry run, write. Both sides of the
// in-memory comparisons go through Fold, which trims and collapses whitespace before folding, so
// stored text and report text meet in one form. The order of parts matters, since each may claim a
// component or add a kind that later parts then see.
QString Fold(const QString& Text) {
  return TBackEnd::FoldText(Text.simplified());
}

// A component as read at the start. Matched is set once a report part claims it, so that two equal
// memory modules in the report need two components; those left unclaimed are candidates for the
// closing "нет в отчёте" rows. The query below fills the fields by position, so its column order
// must follow this one.
struct TPart {
  int Id, Kind, Model;
  QString KindName, ModelName, ModelNumber, Serial;
  bool Matched = false;
};

// The kind's name as the register spells it, kept because the key of Kinds holds only the folded
// form.
struct TKindEntry {
  int Id;
  QString Name;
};

// HardwareReport: @Rows are the report's parts, [{"what", "kinds": [folded
// names, likeliest first], "model", "vendor", "serial", "parameters"}]. A
// row per part and per component of the kinds met that the report lacks.
// With @DryRun nothing is written; otherwise a refused part refuses all.
void HardwareReport(TProcContext& X) {
  TConnection& Db = X.Connection();
  const int Device = X.ParamInt(QStringLiteral("@Device"));
  const bool Create = X.Param(QStringLiteral("@Create")).toBool();
  const bool DryRun = X.Param(QStringLiteral("@DryRun")).toBool();
  if (!FirstValue(X, QStringLiteral(R"(SELECT 1 FROM "DeviceUnit" WHERE "IdDevice" = ?)"), {Device})
           .isValid())
    Refuse(QStringLiteral("Устройства больше нет в реестре: возможно, его удалили."));
  QJsonParseError Error{};
  const QJsonArray Rows =
      QJsonDocument::fromJson(X.ParamText(QStringLiteral("@Rows")).toUtf8(), &Error).array();
  // Checked after array() because a failed parse yields an empty document, whose array is simply
  // empty; without this check a garbled report would pass for one with no parts.
  if (Error.error != QJsonParseError::NoError)
    Refuse(QStringLiteral("Части отчёта переданы в непонятном виде."));

  // Each query is read whole and let go before the next is sent: a server's
  // result left behind would take the next one's rows with it.
  QList<TPart> Parts;
  {
    QSqlQuery Q = X.Exec(QStringLiteral(R"(SELECT c."IdComponent", m."ModlKind", m."IdModel",
        k."KindName", m."ModlName", m."ModlNumber", c."NumberManufact" FROM "CompleteSet" c
        JOIN "Model" m ON m."IdModel" = c."CmplIdModel" JOIN "Kind" k ON k."IdKind" = m."ModlKind"
        WHERE c."CmplIdDevice" = ? ORDER BY c."IdComponent")"),
                         {Device});
    while (Q.next())
      Parts.append({Q.value(0).toInt(), Q.value(1).toInt(), Q.value(2).toInt(),
                    Q.value(3).toString(), Q.value(4).toString(), Q.value(5).toString(),
                    Q.value(6).toString()});
  }
  QHash<QString, TKindEntry> Kinds;
  {
    // The first holder of a name keeps it, in key order and with the full name before the short
    // one. If kind 3 has the short name "HDD" and kind 7 is called "HDD", that name leads to 3.
    QSqlQuery Q = X.Exec(QStringLiteral(R"(SELECT "IdKind", "KindName", "ShortName" FROM "Kind"
        WHERE "KindType" <> 'D' ORDER BY "IdKind")"));
    while (Q.next())
      for (int C : {1, 2})
        if (!Q.value(C).isNull() && !Kinds.contains(Fold(Q.value(C).toString())))
          Kinds.insert(Fold(Q.value(C).toString()), {Q.value(0).toInt(), Q.value(1).toString()});
  }
  QHash<QString, int> Firms;
  {
    QSqlQuery Q = X.Exec(
        QStringLiteral(R"(SELECT "IdClient", "ClntNameFull", "ClntNameShort" FROM "Client")"));
    while (Q.next())
      for (int C : {1, 2})
        if (!Q.value(C).isNull()) Firms.insert(Fold(Q.value(C).toString()), Q.value(0).toInt());
  }

  // Opened only after the reads above; Commit is reached only at the end of a real run without
  // refusals.
  TTransaction T(Db);
  TResultSet R;
  // The same columns as in RegisterHardwareProcedures; a change to one list has to be made in the
  // other.
  R.Columns = {Col("What", ftString, 40),        Col("Kind", ftString, 30),
               Col("Model", ftString, 100),      Col("Serial", ftString, 50),
               Col("Parameters", ftString, 100), Col("Outcome", ftString, 30),
               Col("Note", ftString, 300)};
  // Kinds already in the register that the report mentions. The closing loop looks only at these,
  // so a report that says nothing of monitors does not list the device's monitors as absent.
  QSet<int> KindsMet;
  int Refused = 0;
  QString FirstRefusal;
  for (const QJsonValue& V : Rows) {
    const QJsonObject P = V.toObject();
    // Texts are cut here, before matching and writing, so the text compared is the text that gets
    // stored.
    const QString What = TextLeft(P.value(u"what").toString().simplified(), 30);
    const QString ModelName = TextLeft(P.value(u"model").toString().simplified(), 60);
    const QString Serial = TextLeft(P.value(u"serial").toString().simplified(), 50);
    const QString Parameters = TextLeft(P.value(u"parameters").toString().simplified(), 100);
    QStringList Candidates;
    for (const QJsonValue& K : P.value(u"kinds").toArray())
      Candidates.append(Fold(K.toString()));
    // The kind: the likeliest the register has, else a new one.
    int Kind = 0;
    QString KindName;
    for (const QString& C : Candidates)
      if (Kinds.contains(C)) {
        Kind = Kinds.value(C).Id;
        KindName = Kinds.value(C).Name;
        break;
      }
    // Captures by reference, so it shows the kind found by the time it is called, or the report's
    // own wording while there is none.
    const auto Row = [&](const QString& Outcome, const QString& Note) {
      R.AddRow({What, KindName.isEmpty() ? What : KindName, ModelName, Serial, Parameters, Outcome,
                Note});
    };
    // Records a refusal without stopping: the loop goes on to the next part, so a dry run lists
    // every refused part. The first one is kept for the final message.
    const auto Refusal = [&](const QString& Note) {
      ++Refused;
      if (FirstRefusal.isEmpty()) FirstRefusal = What + QStringLiteral(": ") + Note;
      Row(QStringLiteral("отказ"), Note);
    };
    // Besides being needed for a new model, a name is needed for matching: an empty one would
    // equal the empty model number of many components.
    if (ModelName.isEmpty()) {
      Refusal(QStringLiteral("В отчёте нет названия модели."));
      continue;
    }
    if (Kind == 0 && !Create) {
      Refusal(QStringLiteral("Типа «%1» нет в справочнике. Разрешите добавлять недостающие "
                             "типы и модели.")
                  .arg(What));
      continue;
    }
    if (Kind > 0) KindsMet.insert(Kind);
    // The component it is: the same serial number, else the same model.
    TPart* Found = nullptr;
    // An equal serial number identifies the item even if its model differs, which is how a change
    // of model is detected.
    for (TPart& C : Parts)
      if (!C.Matched && C.Kind == Kind && !Serial.isEmpty() && Fold(C.Serial) == Fold(Serial))
        Found = &C;
    // Tried only when no serial number matched, and only if one side has none. A component with
    // serial A1 and a part of the same model with serial B2 are two items: the part is added and
    // A1 stays unclaimed.
    for (TPart& C : Parts)
      if (!Found && !C.Matched && C.Kind == Kind &&
          (Fold(C.ModelName) == Fold(ModelName) || Fold(C.ModelNumber) == Fold(ModelName)) &&
          (C.Serial.isEmpty() || Serial.isEmpty()))
        Found = &C;
    // True for every pair made by model; false only for one made by serial number whose model
    // differs.
    const bool Same = Found && (Fold(Found->ModelName) == Fold(ModelName) ||
                                Fold(Found->ModelNumber) == Fold(ModelName));
    // Set before the model is settled, so a component whose new model is refused is not also
    // listed as missing from the report.
    if (Found) Found->Matched = true;
    if (Same) {
      Row(QStringLiteral("совпадает"), QString());
      continue;
    }
    // The model: of the kind and the name, whoever made it.
    int Model = 0;
    // MIN picks the lowest key among equal models. With no match it still returns one row, holding
    // NULL, which becomes 0 and means a new model is needed.
    if (Kind > 0)
      Model =
          FirstValue(X, QStringLiteral(R"(SELECT MIN("IdModel") FROM "Model" WHERE "ModlKind" = ?
                                              AND ("ModlName" = ? OR "ModlNumber" = ?))"),
                     {Kind, ModelName, ModelName})
              .toInt();
    if (Model == 0 && !Create) {
      Refusal(QStringLiteral("Модели «%1» нет в справочнике. Разрешите добавлять недостающие "
                             "типы и модели.")
                  .arg(ModelName));
      continue;
    }
    const QString Outcome =
        Found ? (DryRun ? QStringLiteral("изменится") : QStringLiteral("изменено"))
              : (DryRun ? QStringLiteral("будет добавлено") : QStringLiteral("добавлено"));
    QString Note =
        Found ? QStringLiteral("Модель «%1» → «%2».").arg(Found->ModelName, ModelName) : QString();
    if (Kind == 0) Note += QStringLiteral(" Новый тип «%1».").arg(What);
    if (Model == 0) Note += QStringLiteral(" Новая модель.");
    // The added notes begin with a space to separate them from the text before; trimming removes
    // it when nothing precedes.
    Row(Outcome, Note.trimmed());
    if (DryRun) continue;
    if (Kind == 0) {
      QSqlQuery K = X.Exec(QStringLiteral(R"(INSERT INTO "Kind" ("KindType", "KindName")
          VALUES ('H', ?) RETURNING "IdKind")"),
                           {What});
      // RETURNING delivers the new key as a row, so next() must come before value().
      K.next();
      Kind = K.value(0).toInt();
      // Lets a later part whose kinds include this name reuse the new kind. A dry run stops
      // earlier, so there each such part is noted as a new kind.
      Kinds.insert(Fold(What), {Kind, What});
    }
    if (Model == 0) {
      // An unknown vendor leaves the producer NULL; no firm is added for it.
      const QVariant Producer = Firms.contains(Fold(P.value(u"vendor").toString()))
                                    ? QVariant(Firms.value(Fold(P.value(u"vendor").toString())))
                                    : QVariant(QMetaType(QMetaType::Int));
      QSqlQuery M = X.Exec(
          QStringLiteral(R"(INSERT INTO "Model" ("ModlKind", "ModlIdProducer",
          "ModlName", "ModlParametersValue") VALUES (?, ?, ?, ?) RETURNING "IdModel")"),
          {Kind, Producer, ModelName,
           Parameters.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(Parameters)});
      M.next();
      Model = M.value(0).toInt();
    }
    // A found component changes only its kind and model and keeps its serial number, document and
    // dates. Otherwise a new one is inserted, with NULL for a missing serial number and the
    // present moment as its installation date.
    if (Found)
      X.Exec(QStringLiteral(R"(UPDATE "CompleteSet" SET "ModelKind" = ?, "CmplIdModel" = ?
                               WHERE "IdComponent" = ?)"),
             {Kind, Model, Found->Id});
    else
      X.Exec(QStringLiteral(R"(INSERT INTO "CompleteSet" ("CmplIdDevice", "ModelKind",
          "CmplIdModel", "NumberManufact", "CmplDateSet") VALUES (?, ?, ?, ?, ?))"),
             {Device, Kind, Model,
              Serial.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(Serial),
              QDateTime::currentDateTime()});
  }
  // What the device has of the kinds the report speaks of, and it lacks.
  for (const TPart& C : Parts)
    if (!C.Matched && KindsMet.contains(C.Kind))
      R.AddRow({C.KindName, C.KindName, C.ModelName, C.Serial, QString(),
                QStringLiteral("нет в отчёте"),
                QStringLiteral("Остаётся в устройстве: удалите его сами, если его больше нет.")});
  if (!DryRun) {
    // By now the accepted parts may have been written inside the transaction, so this must stand
    // before Commit. With one refusal among five parts, none of the five is kept. A dry run skips
    // this and returns its refusals as rows.
    if (Refused > 0)
      Refuse(QStringLiteral("Отчёт не загружен: отказано частей — %1 (%2). Ничего не записано.")
                 .arg(Refused)
                 .arg(FirstRefusal));
    T.Commit();
  }
  X.SetResult(std::move(R));
}

} // namespace

void RegisterHardwareProcedures() {
  Define("HardwareReport",
         {In("@Device", ftInteger), In("@Rows", ftMemo), In("@Create", ftBoolean),
          In("@DryRun", ftBoolean)},
         {Col("What", ftString, 40), Col("Kind", ftString, 30), Col("Model", ftString, 100),
          Col("Serial", ftString, 50), Col("Parameters", ftString, 100),
          Col("Outcome", ftString, 30), Col("Note", ftString, 300)},
         true, &HardwareReport);
}
