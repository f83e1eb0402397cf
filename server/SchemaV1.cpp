// The first version of the schema: every table of the register, its views,
// and the triggers that keep the counts, the display names, the order values
// and the history of component places.
#include "Schema.h"

#include "Connection.h"

#include <QRegularExpression>

// Each row reads child, reference, parent, key, count: the first keeps "Kind"."UsesModel" equal to
// the number of "Model" rows whose "ModlKind" is that kind's "IdKind". The number of rows must
// match the size in the declaration of Counts in Schema.h.
const TCount Counts[] = {
    {"Model", "ModlKind", "Kind", "IdKind", "UsesModel"},
    {"DeviceUnit", "DevcIdKind", "Kind", "IdKind", "UsesDevice"},
    {"Client", "Trademark", "Trademark", "ID", "Ranking"},
    {"Document", "DocClient", "Client", "IdClient", "CountDoc"},
    {"Model", "ModlIdProducer", "Client", "IdClient", "CountModel"},
    {"Document", "DocKind", "DocKind", "ID", "Uses"},
};

// The reference is part of the name because one child table can feed several counts: "Model" gives
// Model_ModlKind_count and Model_ModlIdProducer_count, which would clash if named by the table
// alone.
QString TCount::Name() const {
  return QStringLiteral("%1_%2_count").arg(QLatin1String(Child), QLatin1String(Reference));
}

TTrigger TCount::Trigger(const TBackEnd& D, bool LockParents) const {
  const QString Ref = QLatin1String(Reference);
  const QString New = QStringLiteral(R"(NEW."%1")").arg(Ref),
                Old = QStringLiteral(R"(OLD."%1")").arg(Ref);
  // A row moved to another parent: both parents are locked in key order
  // first, so that two users moving rows in opposite directions wait for
  // each other instead of deadlocking.
  const QString Lock =
      LockParents ? D.LockRows(QLatin1String(Parent), QLatin1String(Key), {Old, New}) : QString();
  // An update acts only when the reference itself changes: one is taken from the old parent and
  // one added to the new. A change from NULL to 5 only adds to parent 5, because the step for the
  // old value compares the key with NULL and matches no row. The lock text has to come before both
  // steps, since each of them already locks a parent row.
  return {Name(),
          QLatin1String(Child),
          {{TTrigger::Insert, {}, {}, Step(true)},
           {TTrigger::Delete, {}, {}, Step(false)},
           {TTrigger::Update, {Ref}, D.Differs(New, Old), Lock + Step(false) + Step(true)}}};
}

// For documents of a client the adding step reads UPDATE "Client" SET "CountDoc" = "CountDoc" + 1
// WHERE "IdClient" = NEW."DocClient"; and the closing semicolon is what lets Trigger join several
// steps into one body. The count is changed by one and not recounted, so it stays right only while
// every change of a child row passes through the triggers.
QString TCount::Step(bool Plus) const {
  return QStringLiteral(R"(UPDATE "%1" SET "%2" = "%2" %3 1 WHERE "%4" = %5."%6";)")
      .arg(QLatin1String(Parent), QLatin1String(Count),
           Plus ? QStringLiteral("+") : QStringLiteral("-"), QLatin1String(Key),
           Plus ? QStringLiteral("NEW") : QStringLiteral("OLD"), QLatin1String(Reference));
}

namespace {

// Tokens of the table texts below, for the two engines.
QString Expand(const TBackEnd& D, QString Text) {
  // The closing brace is part of each token, so {T} does not match inside {TS}, nor {ID} inside
  // {ID16}. A token with no line here would stay in the SQL text as it is.
  Text.replace(QStringLiteral("{ID}"), D.IdentityKey(ftInteger));
  Text.replace(QStringLiteral("{ID16}"), D.IdentityKey(ftSmallint));
  Text.replace(QStringLiteral("{BOOL}"), D.TypeName(ftBoolean));
  Text.replace(QStringLiteral("{TS}"), D.TypeName(ftDateTime));
  Text.replace(QStringLiteral("{MONEY}"), D.TypeName(ftBCD));
  Text.replace(QStringLiteral("{BLOB}"), D.TypeName(ftBlob));
  Text.replace(QStringLiteral("{F}"), D.BooleanLiteral(false));
  Text.replace(QStringLiteral("{T}"), D.BooleanLiteral(true));
  Text.replace(QStringLiteral("{NOW}"), D.Now());
  return Text;
}

// The statements run in this order, so a table stands after those its REFERENCES name, and the
// view and indexes come after the tables. In the computed texts, joining with NULL gives NULL, so
// COALESCE around ' — ' || "Name" drops the dash along with a missing name. A full login and name
// make 25 + 3 + 100 = 128 characters, hence the cut to 127; "DisplayParameters" needs at most 100
// + 2 + 100 + 1 = 203 and is not cut.
const char* const Tables[] = {
    R"(CREATE TABLE "User" (
  "ID" {ID},
  "Login" VARCHAR(25),
  "Domain" VARCHAR(20),
  "DomainSource" {BOOL} NOT NULL DEFAULT {F},
  "Name" VARCHAR(100),
  "AddName" VARCHAR(150),
  "ShortName" VARCHAR(50),
  "Pass" VARCHAR(20),
  "EMail" VARCHAR(50),
  "MailPass" VARCHAR(50),
  "EMailGroup" VARCHAR(50),
  "SkypeLogin" VARCHAR(50),
  "SkypePass" VARCHAR(50),
  "Ignored" {BOOL} NOT NULL DEFAULT {F},
  "DisplayLookup" VARCHAR(127) GENERATED ALWAYS AS (
    substr(COALESCE("Login", '') || COALESCE(' — ' || "Name", ''), 1, 127)) STORED))",

    R"(CREATE TABLE "Department" (
  "IdDepartment" {ID},
  "DprtIdHigher" INTEGER REFERENCES "Department" ("IdDepartment"),
  "DprtName" VARCHAR(100) NOT NULL,
  "Synonym" VARCHAR(150),
  "DprtOrder" INTEGER))",

    R"(CREATE TABLE "Workplace" (
  "IdWorkplace" {ID},
  "WrkpIdDepartment" INTEGER NOT NULL REFERENCES "Department" ("IdDepartment"),
  "WrkpName" VARCHAR(50) NOT NULL,
  "WrkpOrder" INTEGER,
  "Phone" VARCHAR(15),
  "Synonym" VARCHAR(150),
  "User" INTEGER REFERENCES "User" ("ID") ON DELETE SET NULL))",

    R"(CREATE TABLE "Kind" (
  "IdKind" {ID16},
  "KindType" CHAR(1) NOT NULL CHECK ("KindType" IN ('D', 'H', 'M', 'S')),
  "KindOrder" INTEGER,
  "KindName" VARCHAR(30) NOT NULL,
  "KindImage" SMALLINT,
  "ShortName" VARCHAR(20),
  "UsesModel" INTEGER NOT NULL DEFAULT 0,
  "UsesDevice" INTEGER NOT NULL DEFAULT 0))",

    R"(CREATE TABLE "Trademark" (
  "ID" {ID16},
  "Name" VARCHAR(50) NOT NULL,
  "Ranking" SMALLINT NOT NULL DEFAULT 0))",

    R"(CREATE TABLE "Client" (
  "IdClient" {ID},
  "ClntNameFull" VARCHAR(100) NOT NULL,
  "Trademark" SMALLINT REFERENCES "Trademark" ("ID"),
  "ClntNameShort" VARCHAR(20),
  "DisplayName" VARCHAR(122),
  "CountDoc" INTEGER NOT NULL DEFAULT 0,
  "CountModel" INTEGER NOT NULL DEFAULT 0))",

    R"(CREATE TABLE "Model" (
  "IdModel" {ID},
  "ModlKind" SMALLINT NOT NULL REFERENCES "Kind" ("IdKind"),
  "ModlWeight" INTEGER,
  "ModlIdProducer" INTEGER REFERENCES "Client" ("IdClient"),
  "ModlNumber" VARCHAR(30),
  "ModlName" VARCHAR(60),
  "ModlNameOnly" {BOOL} NOT NULL DEFAULT {F},
  "ModlParametersValue" VARCHAR(100),
  "ModlNote" VARCHAR(100),
  "DisplayParameters" VARCHAR(203) GENERATED ALWAYS AS (
    COALESCE("ModlParametersValue", '') ||
    CASE WHEN "ModlNote" IS NULL THEN '' ELSE ' (' || "ModlNote" || ')' END) STORED))",

    R"(CREATE TABLE "DocKind" (
  "ID" CHAR(1) PRIMARY KEY,
  "Name" VARCHAR(20) NOT NULL,
  "Uses" INTEGER NOT NULL DEFAULT 0))",

    R"(CREATE TABLE "Document" (
  "IdDocument" {ID},
  "DocKind" CHAR(1) NOT NULL REFERENCES "DocKind" ("ID"),
  "DocNumber" VARCHAR(20),
  "DocDate" {TS},
  "DocClient" INTEGER REFERENCES "Client" ("IdClient"),
  "Note" VARCHAR(500)))",

    R"(CREATE TABLE "DeviceUnit" (
  "IdDevice" {ID},
  "DevcIdWorkplace" INTEGER NOT NULL REFERENCES "Workplace" ("IdWorkplace"),
  "DevcIdKind" SMALLINT NOT NULL REFERENCES "Kind" ("IdKind"),
  "DevcName" VARCHAR(50),
  "DevcNumber" VARCHAR(25),
  "Depreciation" VARCHAR(25),
  "Domain" VARCHAR(50),
  "Used" SMALLINT NOT NULL DEFAULT 1,
  "PreventionNeed" {BOOL} NOT NULL DEFAULT {F},
  "Prevention" {TS},
  "PreventionExpress" {BOOL} NOT NULL DEFAULT {F},
  "DevcDescription" TEXT,
  "DevcPrinting" {BOOL} NOT NULL DEFAULT {F},
  "OnLine" {BOOL}))",

    R"(CREATE TABLE "CompleteSet" (
  "IdComponent" {ID},
  "CmplIdDevice" INTEGER REFERENCES "DeviceUnit" ("IdDevice"),
  "ModelKind" SMALLINT REFERENCES "Kind" ("IdKind"),
  "CmplIdModel" INTEGER NOT NULL REFERENCES "Model" ("IdModel"),
  "NumberManufact" VARCHAR(50),
  "DateManufact" {TS},
  "NumberSeller" VARCHAR(50),
  "Warranty" SMALLINT,
  "DateSeller" {TS},
  "CmplNumber" VARCHAR(50),
  "CmplDateSet" {TS},
  "DocumentId" INTEGER REFERENCES "Document" ("IdDocument"),
  "DocumentPosition" SMALLINT,
  "Price" {MONEY}))",

    // Where each component has stood: a row per place, written by the
    // database whenever a component gets a device.
    R"(CREATE TABLE "ComponentMove" (
  "ID" {ID},
  "IdComponent" INTEGER NOT NULL REFERENCES "CompleteSet" ("IdComponent") ON DELETE CASCADE,
  "Moving" {TS} NOT NULL,
  "IdDevice" INTEGER REFERENCES "DeviceUnit" ("IdDevice") ON DELETE SET NULL,
  "Place" VARCHAR(500),
  "DocumentId" INTEGER,
  "DocumentPosition" SMALLINT))",

    // Bookmarks of the placement tree, each user's own.
    R"(CREATE TABLE "Favorite" (
  "ID" {ID},
  "UserName" VARCHAR(128) NOT NULL,
  "KeyObject" VARCHAR(10) NOT NULL,
  "Name" VARCHAR(100),
  "Used" INTEGER NOT NULL,
  UNIQUE ("UserName", "KeyObject")))",

    R"(CREATE TABLE "DomainController" (
  "ID" {ID},
  "Domain" VARCHAR(50) NOT NULL,
  "Controller" VARCHAR(50) NOT NULL))",

    // The lines every new configuration sheet starts with, and the sheets.
    R"(CREATE TABLE "UserInstallDefault" (
  "ID" {ID},
  "Line" INTEGER NOT NULL,
  "Title" {BOOL} NOT NULL DEFAULT {F},
  "Name" VARCHAR(150) NOT NULL))",

    R"(CREATE TABLE "UserInstall" (
  "ID" {ID},
  "User" INTEGER NOT NULL REFERENCES "User" ("ID") ON DELETE CASCADE,
  "Line" INTEGER NOT NULL,
  "Title" {BOOL} NOT NULL DEFAULT {F},
  "Name" VARCHAR(150) NOT NULL,
  "Done" {BOOL} NOT NULL DEFAULT {F}))",

    R"(CREATE TABLE "VXProgramm" (
  "ID" {ID16},
  "Version" VARCHAR(50) NOT NULL UNIQUE,
  "Programm" {BLOB},
  "Change" TEXT))",

    R"(CREATE VIEW "ClientList" AS
SELECT c."IdClient" AS "ID", t."Name" AS "TradeName", c."ClntNameFull" AS "ClientName",
       c."CountDoc" AS "CountDoc", c."CountModel" AS "CountModel"
FROM "Client" c LEFT JOIN "Trademark" t ON t."ID" = c."Trademark")",

    R"(CREATE INDEX "Department_Higher" ON "Department" ("DprtIdHigher"))",
    R"(CREATE INDEX "Workplace_Department" ON "Workplace" ("WrkpIdDepartment"))",
    R"(CREATE INDEX "DeviceUnit_Workplace" ON "DeviceUnit" ("DevcIdWorkplace"))",
    R"(CREATE INDEX "DeviceUnit_Kind" ON "DeviceUnit" ("DevcIdKind"))",
    R"(CREATE INDEX "CompleteSet_Device" ON "CompleteSet" ("CmplIdDevice"))",
    R"(CREATE INDEX "CompleteSet_Model" ON "CompleteSet" ("CmplIdModel"))",
    R"(CREATE INDEX "CompleteSet_Document" ON "CompleteSet" ("DocumentId"))",
    R"(CREATE INDEX "Model_Kind" ON "Model" ("ModlKind"))",
    R"(CREATE INDEX "Model_Producer" ON "Model" ("ModlIdProducer"))",
    R"(CREATE INDEX "Client_Trademark" ON "Client" ("Trademark"))",
    R"(CREATE INDEX "Document_Client" ON "Document" ("DocClient"))",
    R"(CREATE INDEX "Document_Date" ON "Document" ("DocDate"))",
    R"(CREATE INDEX "ComponentMove_Component" ON "ComponentMove" ("IdComponent"))",
    R"(CREATE INDEX "UserInstall_User" ON "UserInstall" ("User"))",
};

// A new row (or one moved to another group) takes the next order value of its group.
struct TOrder {
  // The names go into the SQL text between double quotes, so they must match the spelling in
  // Tables, case included.
  const char* Table;
  // Used to leave the row itself out when the highest order value of its group is sought.
  const char* Key;
  const char* Order;
  // Rows with the same value here are numbered together. It may be NULL, as for a department with
  // no higher one, and those rows form a group of their own.
  const char* Group;
};

// Numbering starts anew in each group: the first workplace of every department gets 1, whatever
// the other departments hold.
const TOrder Orders[] = {
    {"Department", "IdDepartment", "DprtOrder", "DprtIdHigher"},
    {"Workplace", "IdWorkplace", "WrkpOrder", "WrkpIdDepartment"},
    {"Kind", "IdKind", "KindOrder", "KindType"},
    {"Model", "IdModel", "ModlWeight", "ModlKind"},
};

TTrigger OrderTrigger(const TBackEnd& D, const TOrder& O) {
  const QString T = QLatin1String(O.Table), K = QLatin1String(O.Key), Ord = QLatin1String(O.Order),
                G = QLatin1String(O.Group);
  // A group holding 1, 2 and 5 gives 6, and an empty one gives 1, because MAX over no rows is NULL
  // and COALESCE makes it 0. Gaps are not filled. The key test keeps out the row's own old value:
  // a row moved with order 40 into a group ending at 3 gets 4, not 41. The group is compared
  // null-safely because plain equality with NULL matches nothing, and every top department would
  // then get 1.
  const QString Next =
      QStringLiteral(
          R"((SELECT COALESCE(MAX("%1"), 0) + 1 FROM "%2" WHERE %3 AND "%4" <> NEW."%4"))")
          .arg(Ord, T,
               D.NullSafeEquals(QStringLiteral(R"("%1")").arg(G),
                                QStringLiteral(R"(NEW."%1")").arg(G), ftInteger),
               K);
  // On insert an order value given by the caller is kept, and only NULL is filled in. On a move to
  // another group the next value replaces whatever the row carried, since its old number meant
  // something only among its former neighbours; those keep their numbers, with a gap. The action
  // here is a value, not a statement, so the column that takes it and the table's key go along
  // with it.
  return {T + QStringLiteral("_order"),
          T,
          {{TTrigger::Insert, {}, QStringLiteral(R"(NEW."%1" IS NULL)").arg(Ord), Next},
           {TTrigger::Update,
            {G},
            D.Differs(QStringLiteral(R"(NEW."%1")").arg(G), QStringLiteral(R"(OLD."%1")").arg(G)),
            Next}},
          Ord,
          K};
}

// The firm's display name follows its full name and its trademark's name.
QList<TTrigger> ClientNameTriggers() {
  // %1 stands for the source of the firm's columns, so one expression serves both triggers: NEW
  // for a changed firm, the table "Client" for a renamed trademark. A firm "North" with the
  // trademark "Star" becomes "North (Star)". Without a trademark the subquery gives NULL, which
  // takes the brackets with it and leaves "North". The result is cut to the 122 characters of
  // "DisplayName".
  const QString Expr = QStringLiteral(
      R"(substr(COALESCE(%1."ClntNameFull", '') || COALESCE(' (' || (SELECT t."Name" FROM )"
      R"("Trademark" t WHERE t."ID" = %1."Trademark") || ')', ''), 1, 122))");
  const QString Name = Expr.arg(QStringLiteral("NEW"));
  // The second trigger rewrites every firm of a renamed trademark, which the first would miss
  // because no "Client" name or reference changes then. Both name the columns they watch, so
  // updates of "CountDoc", "CountModel" or "Ranking" by the count triggers do not rebuild names. A
  // new trademark needs no action, as no firm refers to it yet.
  return {
      {QStringLiteral("Client_name"),
       QStringLiteral("Client"),
       {{TTrigger::Insert, {}, {}, Name},
        {TTrigger::Update,
         {QStringLiteral("ClntNameFull"), QStringLiteral("Trademark")},
         {},
         Name}},
       QStringLiteral("DisplayName"),
       QStringLiteral("IdClient")},
      {QStringLiteral("Trademark_name"),
       QStringLiteral("Trademark"),
       {{TTrigger::Update,
         {QStringLiteral("Name")},
         {},
         QStringLiteral(R"(UPDATE "Client" SET "DisplayName" = %1 WHERE "Trademark" = NEW."ID";)")
             .arg(Expr.arg(QStringLiteral(R"("Client")")))}}},
  };
}

// A component that gets a device (new, or moved) gains a row in its history,
// with the place described as it is at that moment.
TTrigger MoveTrigger(const TBackEnd& D) {
  // The place is stored as text, such as "Sales / Desk 1 / PC Alpha", so later renaming or moving
  // the device leaves old history as it was. With no device the subquery finds no row and gives
  // NULL, and COALESCE puts in the fixed text for a component outside devices. So a component
  // created without a device, or taken out of one, gains a row too.
  const QString Insert = Expand(D, QStringLiteral(R"(
INSERT INTO "ComponentMove" ("IdComponent", "Moving", "IdDevice", "Place", "DocumentId",
  "DocumentPosition")
VALUES (NEW."IdComponent", {NOW}, NEW."CmplIdDevice", COALESCE((
  SELECT substr(d."DprtName" || ' / ' || w."WrkpName" || ' / ' || COALESCE(k."KindName" || ' ', '')
    || COALESCE(v."DevcName", ''), 1, 500)
  FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
  JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
  LEFT JOIN "Kind" k ON k."IdKind" = v."DevcIdKind"
  WHERE v."IdDevice" = NEW."CmplIdDevice"), 'Вне устройств'), NEW."DocumentId",
  NEW."DocumentPosition");)"));
  // The update part asks for a real change of device: saving a component with the same
  // "CmplIdDevice", or editing only its price or dates, adds no history row.
  return {
      QStringLiteral("CompleteSet_move"),
      QStringLiteral("CompleteSet"),
      {{TTrigger::Insert, {}, {}, Insert},
       {TTrigger::Update,
        {QStringLiteral("CmplIdDevice")},
        D.Differs(QStringLiteral(R"(NEW."CmplIdDevice")"), QStringLiteral(R"(OLD."CmplIdDevice")")),
        Insert}}};
}

// The one-letter keys are what "Document"."DocKind" must refer to, so no document can be entered
// before these rows exist. {T} and {F} are expanded here as well, because the engines write
// boolean values differently. In the sheet lines {T} marks the headings, and "Line" gives the
// position.
const char* const Defaults[] = {
    R"(INSERT INTO "DocKind" ("ID", "Name") VALUES ('N', 'Накладная'), ('A', 'Акт'),
  ('S', 'Счёт-фактура'), ('D', 'Договор'))",
    R"(INSERT INTO "UserInstallDefault" ("Line", "Title", "Name") VALUES
  (1, {T}, 'Операционная система'),
  (2, {F}, 'Установлена и активирована ОС, установлены обновления'),
  (3, {F}, 'Задано сетевое имя компьютера по правилам организации'),
  (4, {F}, 'Компьютер введён в домен'),
  (5, {T}, 'Учётная запись'),
  (6, {F}, 'Создана учётная запись пользователя, задан пароль'),
  (7, {F}, 'Подключены сетевые диски и принтеры'),
  (8, {T}, 'Почта'),
  (9, {F}, 'Создан почтовый ящик, настроен почтовый клиент'),
  (10, {F}, 'Пользователь внесён в почтовые группы'),
  (11, {T}, 'Программы'),
  (12, {F}, 'Установлен офисный пакет'),
  (13, {F}, 'Установлен антивирус, обновлены базы'),
  (14, {F}, 'Установлены программы по профилю работы'),
  (15, {F}, 'Установлен мессенджер, создана учётная запись'),
  (16, {T}, 'Завершение'),
  (17, {F}, 'Пользователь ознакомлен с правилами работы в сети'),
  (18, {F}, 'Бланк подписан пользователем'))",
};

} // namespace

// Only builds the list; Schema::Migrate executes it in order within one transaction. Tables come
// first because the triggers are attached to them and name their columns, and the default rows
// come last, when everything they go into exists.
QStringList SchemaV1(TConnection& Db) {
  const TBackEnd& D = Db.BackEnd();
  QStringList R;
  for (const char* T : Tables)
    R.append(D.TableText(Expand(D, QString::fromUtf8(T))));
  // With false the triggers carry no lock statement, so a row moved between parents locks them in
  // the order of the two steps, old parent first.
  for (const TCount& C : Counts)
    R.append(D.TriggerText(C.Trigger(D, false)));
  for (const TOrder& O : Orders)
    R.append(D.TriggerText(OrderTrigger(D, O)));
  for (const TTrigger& T : ClientNameTriggers())
    R.append(D.TriggerText(T));
  R.append(D.TriggerText(MoveTrigger(D)));
  // These are plain INSERT statements, so they need their tokens expanded but do not pass through
  // TableText as the table definitions do.
  for (const char* T : Defaults)
    R.append(Expand(D, QString::fromUtf8(T)));
  return R;
}
