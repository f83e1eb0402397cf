// Rows of a spreadsheet added to the register: places, devices and
// components made or matched, catalogue entries added only when allowed,
// each refusal with its field and reason, a dry run that keeps nothing, an
// import that is all or nothing and one entry of the history.
#include "Exceptions.h"
#include "Import.h"
#include "ServerFixture.h"
#include "Transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using TCells = QList<std::pair<const char*, const char*>>;

// Each test hands rows to ImportRows as JSON and gets back one string per row, which it compares
// whole or in parts. The row counts of the main tables serve as the measure of whether an import
// left anything behind. Tests run once per engine.
class Import_ : public TServerTest {
protected:
  // The rows as the program hands them over, lines from 2.
  static QString RowsText(const QList<TCells>& Rows) {
    // The union of the names in all rows, in the order they first appear, so a row may leave out
    // cells that another row has.
    QStringList Fields;
    for (const TCells& R : Rows)
      for (const auto& [Name, Value] : R)
        if (!Fields.contains(QLatin1String(Name))) Fields.append(QLatin1String(Name));
    QJsonArray List;
    int Line = 2;
    for (const TCells& R : Rows) {
      QJsonArray Cells{Line++};
      for (const QString& F : Fields) {
        // Stays empty when the row has no such cell, so a cell left out and a cell given as ""
        // reach the import alike. A name given twice in a row takes its last value.
        QString V;
        for (const auto& [Name, Value] : R)
          if (F == QLatin1String(Name)) V = QString::fromUtf8(Value);
        Cells.append(V);
      }
      List.append(Cells);
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("fields"), QJsonArray::fromStringList(Fields)},
                                  {QStringLiteral("rows"), List}})
            .toJson(QJsonDocument::Compact));
  }
  // "line:outcome:field:message" of each row.
  QStringList Outcomes(const QList<TCells>& Rows, bool Create, bool DryRun) {
    // Create lets the import add missing catalogue entries; without it a row that needs one is
    // refused. The file name comes back in the entry of the history.
    auto P = Open("ImportRows", {RowsText(Rows), Create, DryRun, "склад.csv"});
    QStringList R;
    for (P->First(); !P->Eof(); P->Next())
      R << QStringList{P->FieldByName(QStringLiteral("Line"))->AsString(),
                       P->FieldByName(QStringLiteral("Outcome"))->AsString(),
                       P->FieldByName(QStringLiteral("Field"))->AsString(),
                       P->FieldByName(QStringLiteral("Message"))->AsString()}
               .join(u':');
    // The message is last because it may hold colons itself ("Добавлено: …"). Splitting on ':'
    // therefore gives the line, outcome and field reliably, but not the whole message.
    return R;
  }
  int Count(const char* Table) {
    return Value(QStringLiteral(R"(SELECT COUNT(*) FROM "%1")").arg(QLatin1String(Table))).toInt();
  }
  QString Counts() {
    QStringList R;
    // ImportRun is among them, so even an import that only matches changes the result. Rows
    // altered in place do not show here, as only their number is compared.
    for (const char* T : {"Department", "Workplace", "DeviceUnit", "CompleteSet", "Model", "Client",
                          "Kind", "DocKind", "Document", "User", "ImportRun"})
      R << QStringLiteral("%1=%2").arg(QLatin1String(T)).arg(Count(T));
    return R.join(u' ');
  }
};

VX_INSTANTIATE_ENGINES(Import_);

const QList<TCells> Sheet{
    {{"Department", "Бухгалтерия › Расчётный отдел"},
     {"Workplace", "Кассир"},
     {"User", "Петрова Анна"},
     {"Phone", "21-05"},
     {"DeviceKind", "Компьютер"},
     {"DeviceName", "HP ProDesk"},
     {"NetworkName", "buh-kassa"},
     {"ItNumber", "ОИТ-0042"},
     {"ComponentKind", "Процессор"},
     {"Model", "Core i5-8500"},
     {"Producer", "Intel"},
     {"Serial", "SN-1"},
     {"DocKind", "Накладная"},
     {"DocNumber", "17"},
     {"DocDate", "03.02.2024"},
     {"Supplier", "ООО «Ромашка»"},
     {"Price", "12 500,50"}},
    // The same device: a second component, of the same document.
    {{"Department", "бухгалтерия › расчетный отдел"},
     {"Workplace", "Кассир"},
     {"DeviceKind", "Компьютер"},
     {"ItNumber", "оит-0042"},
     {"ComponentKind", "Процессор"},
     {"Model", "Core i5-8500"},
     {"Producer", "Intel"},
     {"Serial", "SN-2"},
     {"DocKind", "Накладная"},
     {"DocNumber", "17"},
     {"DocDate", "2024-02-03"},
     {"Supplier", "ООО «Ромашка»"}},
    {{"Department", ""}, {"Workplace", ""}},
    // A workplace alone, and a component in no device.
    {{"Department", "Бухгалтерия"}, {"Workplace", "Главный бухгалтер"}},
    {{"ComponentKind", "Процессор"}, {"Model", "Core i5-8500"}, {"Serial", "SN-3"}},
};

// The same sheet goes through three times: a dry run on a register without it, the real import,
// then its first rows once more. The order matters: a dry run after the import would report
// matches and could not foretell the additions.
TEST_P(Import_, ASheetBecomesPlacesDevicesAndComponentsAndComesAgainAsMatched) {
  const QString Before = Counts();
  const QStringList Dry = Outcomes(Sheet, true, true);
  EXPECT_EQ(Counts(), Before) << "a dry run keeps nothing";
  const QStringList Done = Outcomes(Sheet, true, false);
  EXPECT_EQ(Done, Dry) << "the dry run says what the import does";
  ASSERT_EQ(Done.size(), 5);
  EXPECT_TRUE(Done[0].startsWith(u"2:добавлено::Добавлено: фирма, карточка пользователя, тип "
                                 u"устройства, тип комплектующего, модель, "
                                 u"подразделение, рабочее место, устройство, документ, "
                                 u"комплектующее."))
      << Done[0].toStdString();
  EXPECT_EQ(Done[1], u"3:добавлено::Добавлено: комплектующее.");
  EXPECT_EQ(Done[2], u"4:пропущено::В строке нет данных.");
  EXPECT_EQ(Done[3], u"5:добавлено::Добавлено: рабочее место.");
  EXPECT_EQ(Done[4], u"6:добавлено::Добавлено: комплектующее.");

  EXPECT_EQ(
      Value(QStringLiteral(R"(
      SELECT h."DprtName" || '/' || d."DprtName" || '/' || w."WrkpName" || '/' || w."Phone" || '/' ||
        u."Name" || '/' || k."KindName" || '/' || v."DevcName" || '/' || v."Domain" || '/' ||
        v."DevcNumber"
      FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
      JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
      JOIN "Department" h ON h."IdDepartment" = d."DprtIdHigher"
      JOIN "User" u ON u."ID" = w."User" JOIN "Kind" k ON k."IdKind" = v."DevcIdKind")"))
          .toString(),
      QStringLiteral("Бухгалтерия/Расчётный отдел/Кассир/21-05/Петрова Анна/Компьютер/HP ProDesk/"
                     u"buh-kassa/ОИТ-0042"));
  EXPECT_EQ(Value(QStringLiteral(R"(
      SELECT COUNT(DISTINCT c."DocumentId") || '/' || COUNT(c."CmplIdDevice") || '/' ||
        SUM(CASE WHEN c."Price" IS NULL THEN 0 ELSE 1 END) || '/' || MIN(m."ModlName")
      FROM "CompleteSet" c JOIN "Model" m ON m."IdModel" = c."CmplIdModel")"))
                .toString(),
            QStringLiteral("1/2/1/Core i5-8500"))
      << "one document, two components in the device, one outside";
  // "12 500,50" is read with a space between thousands and a decimal comma. The value is exact in
  // binary, so comparing doubles for equality is sound here.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "Price" FROM "CompleteSet" WHERE "Price" IS NOT NULL)"))
                .toDouble(),
            12500.5);

  // One entry of the history by the importing user for the whole import.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "ChgObject" || '/' || "ChgUser" FROM "ChangeLog"
                                    WHERE "ChgKind" = 'Импорт')")),
            QStringLiteral("Импорт из «склад.csv»/") + Db->UserName());
  EXPECT_TRUE(
      Value(QStringLiteral(R"(SELECT "ChgLines" FROM "ChangeLog" WHERE "ChgKind" = 'Импорт')"))
          .toString()
          .contains(u"комплектующих: 3"));

  // Again: everything is there (a serial-less component is another item).
  const QString After = Counts();
  const QStringList Again = Outcomes(Sheet.mid(0, 4), false, false);
  EXPECT_EQ(Again[0], u"2:совпало::Всё уже есть в реестре.");
  EXPECT_EQ(Again[1], u"3:совпало::Всё уже есть в реестре.");
  EXPECT_EQ(Again[3], u"5:совпало::Всё уже есть в реестре.");
  EXPECT_EQ(Count("CompleteSet"), 3);
  // The second import is recorded though it added nothing. That extra row is why the counts below
  // differ from After while CompleteSet stays at three.
  EXPECT_EQ(Count("ImportRun"), 2);
  EXPECT_NE(Counts(), After);
}

TEST_P(Import_, ARowTheRegisterCannotTakeIsRefusedWithItsFieldAndTheImportKeepsNothing) {
  // A register with an entry of each catalogue the rows name.
  const int Pc = Kind(QStringLiteral("Компьютер"));
  // The component kind that the models below belong to.
  const int Cpu = Kind(QStringLiteral("Процессор"), "H");
  const int Intel = Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("Intel")});
  const int Amd = Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("AMD")});
  // Two models of one name from different producers, so that a row naming only "Core" cannot be
  // settled and is refused at the producer.
  Model(Cpu, QStringLiteral("Core"), Intel);
  Model(Cpu, QStringLiteral("Core"), Amd);
  // A device in a place that none of the rows below names; it holds the component with serial R-1,
  // which a row then claims for somewhere else.
  const int Elsewhere =
      Device(Workplace(Department(QStringLiteral("Склад")), QStringLiteral("Полка")), Pc,
             QStringLiteral("Старый"));
  Run("CloneComponents",
      {Add("CompleteSet", "IdComponent",
           {"CmplIdDevice", "ModelKind", "CmplIdModel", "NumberManufact"},
           {Elsewhere, Cpu, Model(Cpu, QStringLiteral("Ryzen"), Amd), QStringLiteral("R-1")})});
  // Neither the department nor the workplace is in the register. Places are no catalogue entries:
  // rows with them are refused for another cell, or accepted, even with Create false.
  const TCells Place{{"Department", "Отдел"}, {"Workplace", "Место"}};
  const auto With = [&](TCells Cells, const TCells& More) {
    Cells.append(More);
    return Cells;
  };
  // Field is the label shown to the user, not the name used in the row, and Message is a piece of
  // the reason. "Ryzen" is the only model of its name, so rows can give it bare and be refused for
  // their other cell. 31.02.2024 has the form of a date but names no day, and the telephone has 25
  // characters against the 15 allowed.
  const struct {
    TCells Row;
    const char* Field;
    const char* Message;
  } Cases[] = {
      {{{"Department", "Отдел"}, {"DeviceKind", "Компьютер"}}, "Рабочее место", "Устройство стоит"},
      {{{"Workplace", "Место"}}, "Подразделение", "Рабочее место входит"},
      {With(Place, {{"DeviceName", "ПК"}}), "Тип устройства", "Не указан тип устройства."},
      {With(Place, {{"DeviceKind", "Сервер"}}), "Тип устройства", "Типа устройства «Сервер» нет"},
      {{{"Serial", "X"}}, "Модель", "Не указана модель"},
      {{{"Model", "Core"}, {"ComponentKind", "Процессор"}},
       "Производитель",
       "нескольких производителей"},
      {{{"Model", "Core"}, {"Producer", "VIA"}, {"ComponentKind", "Процессор"}},
       "Производитель",
       "Фирмы «VIA» нет"},
      {{{"Model", "Pentium"}, {"ComponentKind", "Процессор"}}, "Модель", "Модели «Pentium» нет"},
      {{{"Model", "Нечто"}}, "Тип комплектующего", "Не указан тип комплектующего"},
      {{{"Model", "Ryzen"}, {"Serial", "R-1"}},
       "Серийный номер",
       "уже есть в реестре в другом месте"},
      {{{"Model", "Ryzen"}, {"DocNumber", "5"}}, "Вид документа", "Не указан вид документа."},
      {{{"Model", "Ryzen"}, {"DateManufact", "31.02.2024"}}, "Дата изготовления", "не дата"},
      {{{"Model", "Ryzen"}, {"Price", "12 руб."}}, "Цена", "не цена"},
      {{{"Model", "Ryzen"}, {"Warranty", "-1"}}, "Гарантия, мес.", "не число месяцев"},
      {With(Place, {{"Phone", "+7 (495) 123-45-67 доб. 1"}}), "Телефон", "длиннее 15 знаков"},
      {{{"Department", "›"}}, "Подразделение", "Не понять путь"},
  };
  const QString Before = Counts();
  for (const auto& C : Cases) {
    // Alone and as a dry run, so no case affects the next, and a refusal comes back as a row
    // instead of an exception. Create is false, since otherwise the unknown kind, firm and model
    // could be added.
    const QStringList R = Outcomes({C.Row}, false, true);
    ASSERT_EQ(R.size(), 1);
    const QStringList Parts = R[0].split(u':');
    EXPECT_EQ(Parts.value(1), u"отказ") << C.Message;
    EXPECT_EQ(Parts.value(2), QString::fromUtf8(C.Field)) << C.Message;
    // Looked for in the whole string, because a colon inside the message would cut it across
    // several parts.
    EXPECT_TRUE(R[0].contains(QString::fromUtf8(C.Message))) << R[0].toStdString();
  }
  // With one refused row among good ones the import adds nothing.
  try {
    Outcomes({With(Place, {{"DeviceKind", "Компьютер"}}), Cases[0].Row}, false, false);
    ADD_FAILURE() << "an import with a refused row went through";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().contains(u"Импорт не выполнен: строк с отказом — 1 (первая — строка 3"))
        << E.Message().toStdString();
  }
  // Before was taken ahead of the cases, so this covers their dry runs as well as the failed
  // import, its ImportRun row included.
  EXPECT_EQ(Counts(), Before);
  // The rows as handed over are outside input too.
  EXPECT_THROW(Open("ImportRows", {QStringLiteral("{\"fields\":[\"Password\"],\"rows\":[]}"), true,
                                   true, "x.csv"}),
               EDatabaseError);
  EXPECT_THROW(Open("ImportRows", {QStringLiteral("not json"), true, true, "x.csv"}),
               EDatabaseError);
}

// An import plans its statements on the rows it has added so far, whoever
// imports: a login that owns none of the tables refreshes their statistics
// through the owner's function, inside its own transaction, and another
// import at the same time does not wait for it.
TEST(ImportStatistics, AnOrdinaryLoginRefreshesTheFilledTablesStatistics) {
  // Without a server the test is skipped on a developer's machine but fails under CI, where a skip
  // could go unnoticed.
  if (!TTestDatabase::PostgresAvailable()) {
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "CI=true but no PostgreSQL server";
    GTEST_SKIP() << "no PostgreSQL server configured (VX_PGHOST)";
  }
  TTestDatabase Database(engPostgreSQL, &RegisterTemplate());
  TConnection& Db = *Database.Connection();
  // Declared after Database and so destroyed before it, while the connection still exists.
  const TGrantedRole Staff(Db, QStringLiteral("vx_importer"));
  // From here on the statements of this session run with the rights of the role, not of the
  // tables' owner.
  Db.Execute(QStringLiteral(R"(SET ROLE "%1")").arg(Staff.Name()));
  auto Estimate = [&Db](const char* Table) {
    // reltuples is the planner's estimate of the table's rows, which ANALYZE writes. The quotes
    // around the name keep its capitals, and -2 stands for no answer, a value the catalogue does
    // not give.
    QSqlQuery Q =
        Db.Execute(QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = ?::regclass"),
                   {QStringLiteral(R"("%1")").arg(QLatin1String(Table))});
    return Q.next() ? Q.value(0).toDouble() : -2;
  };
  {
    // Stays open to the end of the block: the statistics must count rows not yet committed, and
    // the second connection must meet a transaction still in progress.
    TTransaction T(Db);
    for (int I = 0; I < 300; ++I)
      Db.Execute(QStringLiteral(R"(INSERT INTO "Department" ("DprtName") VALUES (?))"),
                 {QStringLiteral("Отдел %1").arg(I)});
    // Counted instead of taken as 300, so departments already in the template do not matter.
    QSqlQuery Count = Db.Execute(QStringLiteral(R"(SELECT COUNT(*) FROM "Department")"));
    ASSERT_TRUE(Count.next());
    // Ties the test to the import: Department must be among the tables it refreshes itself.
    ASSERT_TRUE(Import::FilledTables().contains(QStringLiteral("Department")));
    // A name the function was not made for is passed over, not analysed.
    const double Kept = Estimate("ChangeLog");
    // One table the function serves, one that exists but is not served, and one name with a quote
    // in it, which would break a statement that pasted names in unquoted. The call must get
    // through all three.
    Db.BackEnd().RefreshStatistics(
        Db, {QStringLiteral("Department"), QStringLiteral("ChangeLog"), QStringLiteral("x\"; --")});
    // Equality can be asked of an estimate because ANALYZE reads a table this small in full.
    EXPECT_EQ(Estimate("Department"), Count.value(0).toDouble());
    EXPECT_EQ(Estimate("ChangeLog"), Kept);
    // Another import meanwhile passes over the table this one analysed
    // instead of waiting for this one to end (were it to wait, the time-out
    // would end its statement with an error).
    TConnection Other;
    // A session of its own is needed, since a transaction never waits for locks it holds itself.
    Other.SetEngine(Db.Engine());
    Other.SetDataSource(Db.DataSource());
    Other.SetDatabaseName(Db.DatabaseName());
    Other.Open();
    Other.Execute(QStringLiteral("SET statement_timeout = '120s'"));
    TTransaction OtherT(Other);
    // ANALYZE takes a lock that conflicts with itself and is held until the transaction ends. T
    // still holds it on Department, so a plain ANALYZE here would wait until the time-out.
    EXPECT_NO_THROW(Other.BackEnd().RefreshStatistics(Other, {QStringLiteral("Department")}));
  }
}

} // namespace
