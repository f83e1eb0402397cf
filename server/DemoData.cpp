// The demo organisation: a mid-sized plant with its offices, their people and
// their equipment. Random choices come from a fixed seed, so every run
// builds the same register.
#include "DemoData.h"

#include "Secrets.h"

#include "Connection.h"
#include "Exceptions.h"
#include "FieldType.h"
#include "RegisterBuilder.h"
#include "Transaction.h"
#include "Variant.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <random>

namespace {

// All random choices draw from this one engine, so the order of the calls is part of the result: a
// draw added, dropped or moved changes the choices after it.
class TRandom {
public:
  int Int(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FEngine); }
  // Int takes both ends in, so Chance(15) holds for 1 to 15 out of 100; 0 never holds and 100
  // always does.
  bool Chance(int Percent) { return Int(1, 100) <= Percent; }

private:
  // A fixed seed on purpose: the same demo register on every machine, so that
  // a walk-through and its screenshots match (no secret comes from it).
  std::mt19937 FEngine{20261215}; // NOLINT(cert-msc32-c,cert-msc51-cpp)
};

QString S(const char* Utf8) {
  return QString::fromUtf8(Utf8);
}

// Name is the key by which models, devices and components find the kind's id, so it must be
// spelled the same in all of them. In this file kinds of type 'D' are placed by Device, the others
// are fitted by Component.
struct TKindDef {
  char Type;
  const char* Name;
  const char* Short;
};

const TKindDef Kinds[] = {
    {'D', "Системный блок", "ПК"},
    {'D', "Ноутбук", "Ноутбук"},
    {'D', "Монитор", "Монитор"},
    {'D', "Принтер", "Принтер"},
    {'D', "Многофункциональное устройство", "МФУ"},
    {'D', "Источник питания (ИБП)", "ИБП"},
    {'D', "IP-телефон", "Телефон"},
    {'D', "Сервер", "Сервер"},
    {'D', "Коммутатор", "Коммутатор"},
    {'H', "Процессор", "Процессор"},
    {'H', "Материнская плата", "Мат. плата"},
    {'H', "Оперативная память", "ОЗУ"},
    {'H', "Твердотельный накопитель", "SSD"},
    {'H', "Жёсткий диск", "HDD"},
    {'H', "Видеокарта", "Видеокарта"},
    {'H', "Блок питания", "БП"},
    {'H', "Клавиатура", "Клавиатура"},
    {'H', "Мышь", "Мышь"},
    {'M', "Картридж лазерный", "Картридж"},
    {'M', "Фотобарабан", "Барабан"},
    {'M', "Аккумуляторная батарея", "Батарея"},
    {'S', "Операционная система", "ОС"},
    {'S', "Офисный пакет", "Офис"},
    {'S', "Антивирус", "Антивирус"},
    {'S', "Бухгалтерская программа", "1С"},
    {'S', "Система проектирования", "САПР"},
};

struct TFirmDef {
  const char* Trademark; // nullptr: a supplier without a trademark
  const char* FullName;
};

// At least one entry must have no trademark: those firms become the suppliers, and BuildDocuments
// divides by their number to share the documents out.
const TFirmDef Firms[] = {
    {"Intel", "Intel Corporation"},
    {"AMD", "Advanced Micro Devices, Inc."},
    {"ASUS", "ASUSTeK Computer Inc."},
    {"Kingston", "Kingston Technology Company, Inc."},
    {"Samsung", "ООО «Самсунг Электроникс Рус Компани»"},
    {"WD", "Western Digital Corporation"},
    {"HP", "ООО «ЭйчПи Инк»"},
    {"Kyocera", "ООО «Киосера Документ Солюшенс Рус»"},
    {"Logitech", "Logitech International S.A."},
    {"APC", "ООО «Шнейдер Электрик»"},
    {"Lenovo", "ООО «Леново (Восток)»"},
    {"Cisco", "ООО «Сиско Солюшенз»"},
    {"Microsoft", "ООО «Майкрософт Рус»"},
    {"Kaspersky", "АО «Лаборатория Касперского»"},
    {"1С", "ООО «1С-Софт»"},
    {"Аскон", "ООО «Аскон-Системы проектирования»"},
    {nullptr, "ООО «Компьютерный мир»"},
    {nullptr, "АО «Техносервис»"},
    {nullptr, "ООО «Офисные решения»"},
    {nullptr, "ИП Петров Алексей Викторович"},
    {nullptr, "ООО «СофтЛайн Трейд»"},
};

// Kind must match a TKindDef::Name and Producer a TFirmDef::Trademark. A misspelt one isn't
// reported: the hash lookup in BuildModels returns 0 instead of an id. A null Producer means a
// model without a producer.
struct TModelDef {
  const char* Kind;
  const char* Producer;
  const char* Number;
  const char* Parameters;
  const char* Note;
  int Price; // roubles
};

// A kind handed to PickModel needs at least one model here, because the pick is made from 0 to
// size - 1 and an empty list leaves no valid range.
const TModelDef Models[] = {
    {"Системный блок", "Lenovo", "ThinkCentre M70s", "Intel Core i5, 16 ГБ, SSD 512 ГБ", nullptr,
     68000},
    {"Системный блок", "HP", "ProDesk 400 G7", "Intel Core i3, 8 ГБ, SSD 256 ГБ", nullptr, 52000},
    {"Системный блок", nullptr, "Сборка ОИТ-2023", "AMD Ryzen 5, 16 ГБ, SSD 500 ГБ", "собран в ОИТ",
     48000},
    {"Ноутбук", "Lenovo", "ThinkPad E15", "15,6\", Intel Core i5, 16 ГБ", nullptr, 85000},
    {"Ноутбук", "HP", "ProBook 450 G8", "15,6\", Intel Core i5, 8 ГБ", nullptr, 79000},
    {"Монитор", "Samsung", "S24R350", "23,8\", IPS, 1920×1080", nullptr, 11500},
    {"Монитор", "HP", "P24 G4", "23,8\", IPS, 1920×1080", nullptr, 14200},
    {"Монитор", "Lenovo", "ThinkVision T27i", "27\", IPS, 1920×1080", nullptr, 19800},
    {"Принтер", "HP", "LaserJet Pro M404dn", "A4, лазерный, дуплекс", nullptr, 27000},
    {"Принтер", "Kyocera", "ECOSYS P2040dn", "A4, лазерный, 40 стр/мин", nullptr, 24500},
    {"Многофункциональное устройство", "Kyocera", "ECOSYS M2540dn", "A4, печать, копия, скан",
     nullptr, 38000},
    {"Многофункциональное устройство", "HP", "LaserJet Pro MFP M428fdn", "A4, факс", nullptr,
     46000},
    {"Источник питания (ИБП)", "APC", "Back-UPS BX950MI", "950 ВА", nullptr, 9800},
    {"Источник питания (ИБП)", "APC", "Smart-UPS SMT1500I", "1500 ВА, стойка", "для серверной",
     61000},
    {"IP-телефон", "Cisco", "IP Phone 7821", "2 линии, PoE", nullptr, 9400},
    {"Сервер", "Lenovo", "ThinkSystem SR250", "Xeon E-2224, 32 ГБ, 2×1 ТБ", nullptr, 240000},
    {"Коммутатор", "Cisco", "Catalyst 2960-X", "48 портов, PoE", nullptr, 156000},
    {"Процессор", "Intel", "Core i5-10400", "6 ядер, 2,9 ГГц", nullptr, 13500},
    {"Процессор", "Intel", "Core i3-10100", "4 ядра, 3,6 ГГц", nullptr, 8900},
    {"Процессор", "AMD", "Ryzen 5 5600G", "6 ядер, 3,9 ГГц", nullptr, 12800},
    {"Материнская плата", "ASUS", "PRIME H510M-K", "LGA1200, mATX", nullptr, 7200},
    {"Материнская плата", "ASUS", "PRIME B450M-A II", "AM4, mATX", nullptr, 7900},
    {"Оперативная память", "Kingston", "KVR26N19S8/8", "DDR4 8 ГБ 2666 МГц", nullptr, 2300},
    {"Оперативная память", "Kingston", "KVR32N22D8/16", "DDR4 16 ГБ 3200 МГц", nullptr, 4100},
    {"Твердотельный накопитель", "Samsung", "870 EVO MZ-77E500", "500 ГБ, SATA", nullptr, 5600},
    {"Твердотельный накопитель", "Kingston", "NV2 SNV2S/500G", "500 ГБ, NVMe", nullptr, 3900},
    {"Жёсткий диск", "WD", "WD10EZEX", "1 ТБ, 7200 об/мин", nullptr, 4300},
    {"Видеокарта", "ASUS", "GT 1030", "2 ГБ", "для САПР не годится", 8600},
    {"Блок питания", nullptr, "FSP ATX-450PNR", "450 Вт", nullptr, 2900},
    {"Клавиатура", "Logitech", "K120", "USB", nullptr, 900},
    {"Мышь", "Logitech", "B100", "USB, оптическая", nullptr, 450},
    {"Картридж лазерный", "HP", "CF259A", "3000 стр.", nullptr, 8300},
    {"Картридж лазерный", "Kyocera", "TK-1170", "7200 стр.", nullptr, 5400},
    {"Фотобарабан", "Kyocera", "DK-1150", "100000 стр.", nullptr, 6900},
    {"Аккумуляторная батарея", "APC", "RBC17", "12 В, 9 А·ч", nullptr, 4200},
    {"Операционная система", "Microsoft", "Windows 10 Pro", "64-разрядная, OEM", nullptr, 14500},
    {"Операционная система", nullptr, "Astra Linux SE 1.7", "релиз «Смоленск»", nullptr, 19000},
    {"Офисный пакет", "Microsoft", "Office 2019 Standard", "бессрочная", nullptr, 29000},
    {"Офисный пакет", nullptr, "Р7-Офис Профессиональный", "годовая подписка", nullptr, 5600},
    {"Антивирус", "Kaspersky", "Endpoint Security для бизнеса", "1 год", nullptr, 2800},
    {"Бухгалтерская программа", "1С", "1С:Бухгалтерия 8 КОРП", "клиентская лицензия", nullptr,
     25000},
    {"Система проектирования", "Аскон", "КОМПАС-3D v21", "сетевая лицензия", nullptr, 138000},
};

// What a workplace is for decides what stands at it: an office computer, one
// with the accounting program, a design station, an IT laptop, the servers or
// the IT workshop's bench.
enum TPlaceRole { prOffice, prAccounting, prDesign, prIt, prServerRoom, prWorkshop };

struct TWorkplaceDef {
  const char* Name;
  // The default lets the table below name a role just for the workplaces that aren't plain
  // offices.
  TPlaceRole Role = prOffice;
};

struct TDepartmentDef {
  // Links the departments to one another while they are built; it isn't written to the register.
  const char* Key;
  const char* Parent; // the key of the higher department, nullptr for the top
  const char* Name;
  const char* Synonym;
  QList<TWorkplaceDef> Workplaces;
};

// A department must stand after its parent: BuildPlaces looks the parent's id up among the
// departments already inserted, and one not yet there would give 0.
const QList<TDepartmentDef>& Departments() {
  static const QList<TDepartmentDef> List{
      {"admin",
       nullptr,
       "Администрация",
       "руководство, дирекция",
       {{"Генеральный директор"}, {"Заместитель директора"}}},
      {"reception", "admin", "Приёмная", "секретариат", {{"Секретарь"}, {"Делопроизводитель"}}},
      {"legal",
       "admin",
       "Юридический отдел",
       "юристы",
       {{"Начальник юридического отдела"}, {"Юрисконсульт"}}},
      {"accounts",
       nullptr,
       "Бухгалтерия",
       "финансы",
       {{"Главный бухгалтер", prAccounting},
        {"Бухгалтер по материалам", prAccounting},
        {"Кассир", prAccounting},
        {"Бухгалтер по основным средствам", prAccounting}}},
      {"payroll",
       "accounts",
       "Расчётная группа",
       "зарплата",
       {{"Бухгалтер-расчётчик", prAccounting}, {"Бухгалтер по налогам", prAccounting}}},
      {"personnel",
       nullptr,
       "Отдел кадров",
       "кадры, персонал",
       {{"Начальник отдела кадров"},
        {"Специалист по кадрам"},
        {"Табельщик"},
        {"Специалист по охране труда"}}},
      {"it",
       nullptr,
       "Отдел информационных технологий",
       "ОИТ, ИТ, АСУ",
       {{"Начальник ОИТ", prIt}, {"Серверная", prServerRoom}}},
      {"support",
       "it",
       "Группа сопровождения",
       "техподдержка",
       {{"Инженер-программист", prIt}, {"Техник", prIt}, {"Мастерская", prWorkshop}}},
      {"network",
       "it",
       "Группа сетевого администрирования",
       "сеть",
       {{"Сетевой администратор", prIt}, {"Инженер связи", prIt}}},
      {"planning",
       nullptr,
       "Планово-экономический отдел",
       "ПЭО, экономисты",
       {{"Начальник ПЭО"}, {"Экономист"}, {"Экономист по труду"}}},
      {"supply",
       nullptr,
       "Отдел снабжения",
       "закупки, ОМТС",
       {{"Начальник отдела снабжения"}, {"Менеджер по закупкам"}, {"Кладовщик"}}},
      {"store", "supply", "Склад", "материальный склад", {{"Заведующий складом"}, {"Приёмка"}}},
      {"production",
       nullptr,
       "Производственный отдел",
       "производство, ПО",
       {{"Начальник производства"},
        {"Диспетчер"},
        {"Технолог", prDesign},
        {"Конструктор", prDesign},
        {"Инженер по качеству"}}},
      {"shop1",
       "production",
       "Цех № 1",
       "механический цех",
       {{"Начальник цеха № 1"}, {"Мастер участка"}, {"Кладовая цеха"}, {"Технолог цеха № 1"}}},
      {"shop2",
       "production",
       "Цех № 2",
       "сборочный цех",
       {{"Начальник цеха № 2"}, {"Мастер сборки"}, {"Контролёр ОТК"}, {"Технолог цеха № 2"}}},
      {"sales",
       nullptr,
       "Отдел продаж",
       "сбыт, коммерческий отдел",
       {{"Начальник отдела продаж"},
        {"Менеджер по продажам"},
        {"Менеджер по работе с клиентами"},
        {"Логист"}}},
      {"security",
       nullptr,
       "Служба безопасности",
       "охрана, СБ",
       {{"Начальник службы безопасности"},
        {"Пост охраны"},
        {"Бюро пропусков"},
        {"Видеонаблюдение"}}},
      {"archive", nullptr, "Архив", "документы, хранение", {{"Архивариус"}, {"Читальный зал"}}},
      {"mechanic",
       nullptr,
       "Отдел главного механика",
       "ОГМ, ремонт",
       {{"Главный механик"}, {"Инженер-механик"}, {"Энергетик"}}},
      {"laboratory",
       nullptr,
       "Лаборатория",
       "ОТК, испытания",
       {{"Заведующий лабораторией"}, {"Лаборант"}, {"Инженер-лаборант"}}},
  };
  return List;
}

// Surnames and SurnameLogins are read with the same index, so entry N of one must be the login
// form of entry N of the other. Both hold 30, the range BuildUser draws from (0 to 29). Each
// surname must form its feminine by adding "а".
const char* const Surnames[] = {
    "Иванов",  "Смирнов", "Кузнецов", "Попов",    "Васильев", "Петров",   "Соколов", "Михайлов",
    "Новиков", "Фёдоров", "Морозов",  "Волков",   "Алексеев", "Лебедев",  "Семёнов", "Егоров",
    "Павлов",  "Козлов",  "Степанов", "Николаев", "Орлов",    "Андреев",  "Макаров", "Никитин",
    "Захаров", "Зайцев",  "Соловьёв", "Борисов",  "Яковлев",  "Григорьев"};
const char* const SurnameLogins[] = {
    "ivanov",   "smirnov", "kuznetsov", "popov",    "vasilev",  "petrov",  "sokolov", "mikhailov",
    "novikov",  "fedorov", "morozov",   "volkov",   "alekseev", "lebedev", "semenov", "egorov",
    "pavlov",   "kozlov",  "stepanov",  "nikolaev", "orlov",    "andreev", "makarov", "nikitin",
    "zakharov", "zaitsev", "solovev",   "borisov",  "yakovlev", "grigorev"};
const char* const MaleNames[] = {"Александр", "Сергей",  "Дмитрий", "Андрей",   "Алексей",
                                 "Максим",    "Евгений", "Игорь",   "Владимир", "Николай"};
const char* const FemaleNames[] = {"Елена",    "Ольга", "Наталья", "Татьяна", "Ирина",
                                   "Светлана", "Анна",  "Мария",   "Юлия",    "Марина"};
// These run parallel to MaleNames and FemaleNames, ten entries each. Several names share a letter,
// which is how two different people can arrive at the same login.
const char* const MaleInitials[] = {"a", "s", "d", "a", "a", "m", "e", "i", "v", "n"};
const char* const FemaleInitials[] = {"e", "o", "n", "t", "i", "s", "a", "m", "y", "m"};

// A password as the cards keep it: sealed where the program has its key.
QString Sealed(const QString& Plain) {
  return Secrets::HasKey() ? Secrets::Seal(Plain) : Plain;
}

// The alphabet leaves out characters that are easily confused in print: i, l, o, I, O, 0 and 1.
// Each character costs one draw, so a change of Length shifts the random choices that follow.
QString Password(TRandom& R, int Length) {
  static const QString Alphabet =
      QStringLiteral("abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
  QString P;
  for (int I = 0; I < Length; ++I)
    P += Alphabet.at(R.Int(0, int(Alphabet.size()) - 1));
  return P;
}

// Builds the register table by table and remembers the new ids in its fields, so that later steps
// can refer to earlier rows. It is meant for one Build on an empty register: the counters and the
// sets of taken names start from nothing and don't look at what the database holds.
class TDemoBuilder {
  struct TModel {
    int Id;
    int Price;
    QString Name;
  };

public:
  explicit TDemoBuilder(TConnection& Db) : FDb(Db), FBuild(Db) {}

  // The order matters: models need the ids of kinds and producers, documents need suppliers, and
  // the devices made by BuildPlaces need kinds, models and documents.
  void Build() {
    BuildKinds();
    BuildFirms();
    BuildModels();
    BuildDocuments();
    BuildPlaces();
    // SMZ is the domain BuildUser writes on the users' cards.
    FDb.Execute(QStringLiteral(R"(INSERT INTO "DomainController" ("Domain", "Controller")
        VALUES ('SMZ', 'dc1.smz.local'), ('SMZ-LAB', 'dc-lab.smz.local'))"));
  }

private:
  // Type goes in as a one-letter string; a bare char would turn into a number in the variant.
  void BuildKinds() {
    for (const TKindDef& K : Kinds)
      FKinds.insert(S(K.Name),
                    FBuild.Insert("Kind", "IdKind",
                                  {"KindType", "KindName", "ShortName", "KindImage"},
                                  {QString(QLatin1Char(K.Type)), S(K.Name), S(K.Short), 0}));
  }

  void BuildFirms() {
    for (const TFirmDef& F : Firms) {
      // Stays null for a supplier, so its Client row refers to no trademark.
      QVariant Trademark;
      if (F.Trademark) {
        const int T = FBuild.Insert("Trademark", "ID", {"Name"}, {S(F.Trademark)});
        Trademark = T;
        // Only reserves the key: the firm's own id isn't known until its Client row is inserted
        // below, and then takes the place of the 0.
        FProducers.insert(S(F.Trademark), 0);
      }
      const int Id =
          FBuild.Insert("Client", "IdClient", {"ClntNameFull", "Trademark", "ClntNameShort"},
                        {S(F.FullName), Trademark, QStringLiteral("temp befor delete")});
      // Firms with a trademark become producers, found by that name; the rest become suppliers,
      // found by position.
      if (F.Trademark)
        FProducers[S(F.Trademark)] = Id;
      else
        FSuppliers.append(Id);
    }
  }

  void BuildModels() {
    for (const TModelDef& M : Models) {
      const QString Number = S(M.Number);
      const QVariant Producer = M.Producer ? QVariant(FProducers.value(S(M.Producer))) : QVariant();
      // The producer's name goes in front, as in "Samsung S24R350"; a model without one is called
      // by its number alone, as "Сборка ОИТ-2023". The column ModlNameOnly below is true for just
      // the latter.
      const QString Name =
          M.Producer ? TextLeft(S(M.Producer) + QLatin1Char(' ') + Number, 60) : Number;
      const int Id = FBuild.Insert("Model", "IdModel",
                                   {"ModlKind", "ModlIdProducer", "ModlNumber", "ModlName",
                                    "ModlNameOnly", "ModlParametersValue", "ModlNote"},
                                   {FKinds.value(S(M.Kind)), Producer, Number, Name, !M.Producer,
                                    S(M.Parameters), M.Note ? QVariant(S(M.Note)) : QVariant()});
      // Grouped by kind, since PickModel chooses among the models of one kind.
      FModels[S(M.Kind)].append({Id, M.Price, Name});
    }
  }

  void BuildDocuments() {
    // Hides the table of kinds above within this method. Taken in turn by I % 5, the codes give
    // nine N, three A and two S over the 14 documents.
    const char* const Kinds[] = {"N", "N", "N", "A", "S"};
    QDate Date(2022, 2, 14);
    for (int I = 0; I < 14; ++I) {
      // Each date is 35 to 80 days after the one before, so the documents come out in date order.
      // Their numbers join the two-digit year and 100 + I * 17: the third, still in 2022, is
      // "22-134".
      Date = Date.addDays(FRandom.Int(35, 80));
      FDocuments.append(FBuild.Insert(
          "Document", "IdDocument", {"DocKind", "DocNumber", "DocDate", "DocClient", "Note"},
          {S(Kinds[I % 5]), QStringLiteral("%1-%2").arg(Date.year() % 100).arg(100 + I * 17),
           Date.startOfDay(), FSuppliers[I % FSuppliers.size()],
           I % 4 == 0 ? QVariant(S("оплачен по счёту, оригинал в бухгалтерии")) : QVariant()}));
      // Keeps FPositions the same length as FDocuments; Component uses one index for both.
      FPositions.append(0);
    }
  }

  // People get distinct names and logins: a register where two cards read
  // the same cannot tell its users apart. Logins are the transliterated
  // surname and the initial; a taken login gets the next free number.
  int BuildUser() {
    bool Female = false;
    QString Name, Login;
    // Draws again until the full name is new. Thirty surnames with ten male and ten female names
    // make 600 different people; with more users than that the loop would never end.
    do {
      Female = FRandom.Chance(40);
      const int Surname = FRandom.Int(0, 29);
      const int First = FRandom.Int(0, 9);
      QString Family = S(Surnames[Surname]);
      if (Female) Family += QStringLiteral("а");
      Name = Family + QLatin1Char(' ') + S(Female ? FemaleNames[First] : MaleNames[First]);
      Login = S(SurnameLogins[Surname]) + (Female ? QStringLiteral("a") : QString()) +
              QLatin1Char('.') + S(Female ? FemaleInitials[First] : MaleInitials[First]);
    } while (FUserNames.contains(Name));
    FUserNames.insert(Name);
    const QString Base = Login;
    // The first holder keeps the plain login and the numbers start at 2: after "ivanov.a" come
    // "ivanov.a2" and "ivanov.a3". Base is kept apart so that the numbers replace one another and
    // don't pile up.
    for (int N = 2; FLogins.contains(Login); ++N)
      Login = Base + QString::number(N);
    FLogins.insert(Login);
    // The set already holds this user, so its size is 1 for the first: users 1, 5, 9 and so on go
    // to the heads' mail group, whatever their workplace is.
    const bool Head = FUserNames.size() % 4 == 1;
    QString Digits;
    // Four different digits from 2 to 9; a repeated digit is drawn again, so the number of draws
    // varies from user to user.
    while (Digits.size() < 4) {
      const QChar C = QChar(u'0' + FRandom.Int(2, 9));
      if (!Digits.contains(C)) Digits += C;
    }
    // The e-mail address is made from the final login, number included, so it is as distinct as
    // the login. The four digits go to Pass, a separate eight-character password to MailPass.
    return FBuild.Insert(
        "User", "ID",
        {"Login", "Domain", "DomainSource", "Name", "Pass", "EMail", "MailPass", "EMailGroup"},
        {Login, QStringLiteral("SMZ"), true, Name, Sealed(Digits), Login + QStringLiteral("@smz.ru"),
         Sealed(Password(FRandom, 8)), Head ? QVariant(S("Руководители")) : QVariant(S("Сотрудники"))});
  }

  void BuildPlaces() {
    QHash<QByteArray, int> DepartmentIds;
    int Room = 101;
    // Printed as an exchange and two digits: 201 gives 201 / 100 + 3 = 5 and 01, so "5-01", and
    // 305 gives "6-05". Room and Phone go up by at least 1 after each workplace, so neither
    // repeats.
    int Phone = 201;
    for (const TDepartmentDef& D : Departments()) {
      const QVariant Parent = D.Parent ? QVariant(DepartmentIds.value(D.Parent)) : QVariant();
      const int Dep =
          FBuild.Insert("Department", "IdDepartment", {"DprtIdHigher", "DprtName", "Synonym"},
                        {Parent, S(D.Name), S(D.Synonym)});
      DepartmentIds.insert(D.Key, Dep);
      for (const TWorkplaceDef& W : D.Workplaces) {
        // The server room and the workshop belong to nobody: their User stays null and no user is
        // made for them.
        const bool Staffed = W.Role != prServerRoom && W.Role != prWorkshop;
        const QVariant User = Staffed ? QVariant(BuildUser()) : QVariant();
        const int Place = FBuild.Insert(
            "Workplace", "IdWorkplace",
            {"WrkpIdDepartment", "WrkpName", "Phone", "Synonym", "User"},
            {Dep, S(W.Name),
             QStringLiteral("%1-%2").arg(Phone / 100 + 3).arg(Phone % 100, 2, 10, QLatin1Char('0')),
             QStringLiteral("каб. %1").arg(Room), User});
        Room += FRandom.Int(1, 3);
        Phone += FRandom.Int(1, 4);
        // Comes after the Workplace insert because the devices refer to its id.
        BuildDevices(Place, W.Role);
      }
    }
  }

  // The reference points into FModels and holds because nothing is added there once BuildModels is
  // done. Each call is a new draw, so two calls for the same kind may return different models.
  const TModel& PickModel(const char* Kind) {
    const QList<TModel>& L = FModels[S(Kind)];
    return L[FRandom.Int(0, int(L.size()) - 1)];
  }

  int Model(const char* Kind) {
    const TModel& M = PickModel(Kind);
    // Leaves the price of the model just picked for Component, which needs both while this method
    // returns the id alone.
    FLastPrice = M.Price;
    return M.Id;
  }

  // A device is called by its make and model, as it reads on its label; the
  // tree puts the kind before it ("Монитор Samsung S24R350").
  QString Make(const char* Kind) { return PickModel(Kind).Name; }

  int Device(int Place, const char* Kind, const QString& Name, const QVariant& Domain) {
    // Feeds the device number, 10400 + 7 for each device so far: the first gets 10407, the second
    // 10414.
    ++FDeviceCount;
    const bool Prevention = FRandom.Chance(15);
    // The values stand in a braced list, which C++ evaluates from left to right, so the draws in
    // it happen in the order written. The date and the express flag are drawn only where
    // Prevention holds; the date falls within 300 days from 1 January 2025.
    return FBuild.Insert(
        "DeviceUnit", "IdDevice",
        {"DevcIdWorkplace", "DevcIdKind", "DevcName", "DevcNumber", "Domain", "Used",
         "PreventionNeed", "Prevention", "PreventionExpress", "DevcDescription"},
        {Place, FKinds.value(S(Kind)), Name, QStringLiteral("%1").arg(10400 + FDeviceCount * 7),
         Domain, FRandom.Chance(92) ? 1 : 2, Prevention,
         Prevention ? QVariant(QDate(2025, 1, 1).addDays(FRandom.Int(0, 300)).startOfDay())
                    : QVariant(),
         Prevention && FRandom.Chance(30),
         FRandom.Chance(10) ? QVariant(S("Инвентарная карточка в бухгалтерии.")) : QVariant()});
  }

  int Component(int Device, const char* Kind, bool Serial = true) {
    // Must come before the insert below, which takes the price from FLastPrice.
    const int ModelId = Model(Kind);
    const int Doc = FRandom.Int(0, int(FDocuments.size()) - 1);
    const QDate Made = QDate(2021, 1, 1).addDays(FRandom.Int(0, 1200));
    // The entry is set 30 to 200 days after it was made. ++FPositions numbers the entries within
    // their document from 1. The price is scaled to 10000 raw units a rouble, in 64 bits because
    // 240000 roubles would already come to 2,400,000,000, more than a 32-bit int holds.
    return FBuild.Insert(
        "CompleteSet", "IdComponent",
        {"CmplIdDevice", "ModelKind", "CmplIdModel", "NumberManufact", "DateManufact", "Warranty",
         "CmplDateSet", "DocumentId", "DocumentPosition", "Price"},
        {Device, FKinds.value(S(Kind)), ModelId,
         Serial ? QVariant(QStringLiteral("SN%1").arg(FRandom.Int(1000000, 9999999))) : QVariant(),
         Made.startOfDay(), FRandom.Chance(70) ? 12 : 36,
         Made.addDays(FRandom.Int(30, 200)).startOfDay(), FDocuments[Doc], ++FPositions[Doc],
         QVariant::fromValue(TCurrency::FromRaw(qint64(FLastPrice) * 10000))});
  }

  // The cartridges a printer had before its current one, each taken out at
  // the next one's installation: the history the consumables' forecast
  // reads (the history of places, dated as it happened).
  void Replacements(int Printer, int Current) {
    // Reads the model, kind and date back from the row, since Component returns just the id; the
    // earlier cartridges take the same model and kind.
    QSqlQuery Q = FDb.Execute(
        QStringLiteral(R"(SELECT "CmplIdModel", "ModelKind", "CmplDateSet" FROM "CompleteSet"
                          WHERE "IdComponent" = ?)"),
        {Current});
    if (!Q.next()) return;
    const QVariant Model = Q.value(0), Kind = Q.value(1);
    QDate Next = Q.value(2).toDateTime().date();
    // Ends the SELECT before the statements below write to the same table.
    Q.finish();
    // The latest move of an entry, dated as it happened.
    auto Dated = [&](int Entry, const QDate& Day) {
      // The moves aren't inserted here: this counts on the change just made to CompleteSet having
      // recorded one. It finds that move by the highest ID, so it must be called straight after
      // the change it dates.
      FDb.Execute(QStringLiteral(R"(UPDATE "ComponentMove" SET "Moving" = ? WHERE "ID" = (
                      SELECT MAX("ID") FROM "ComponentMove" WHERE "IdComponent" = ?))"),
                  {Day.startOfDay(), Entry});
    };
    Dated(Current, Next);
    // Goes back in time from the current cartridge. If that was set on 1 June 2023 and 90 days are
    // drawn, the one before it was set on 3 March and taken out on 1 June; 3 March is then the day
    // the next older one went.
    for (int N = FRandom.Int(1, 3); N > 0; --N) {
      const QDate Day = Next.addDays(-FRandom.Int(75, 120));
      const int Old = FBuild.Insert("CompleteSet", "IdComponent",
                                    {"CmplIdDevice", "ModelKind", "CmplIdModel", "CmplDateSet"},
                                    {Printer, Kind, Model, Day.startOfDay()});
      // The installation is dated before the cartridge is taken out: the removal adds a newer
      // move, and Dated would then reach that one instead.
      Dated(Old, Day);
      // A null device takes the cartridge out of the printer while its row, and so its history,
      // stays.
      FDb.Execute(
          QStringLiteral(R"(UPDATE "CompleteSet" SET "CmplIdDevice" = NULL WHERE "IdComponent" = ?)"),
          {Old});
      Dated(Old, Next);
      Next = Day;
    }
  }

  // Host is stored as the device's Domain value. A laptop gets software but no separate parts, so
  // a video card goes into desktop design stations only, while the design program goes to either.
  void Computer(int Place, const QString& Host, bool Laptop, bool Accounting, bool Design) {
    const char* Kind = Laptop ? "Ноутбук" : "Системный блок";
    const int Pc = Device(Place, Kind, Make(Kind), Host);
    if (!Laptop) {
      Component(Pc, "Процессор");
      Component(Pc, "Материнская плата");
      Component(Pc, "Оперативная память");
      Component(Pc, FRandom.Chance(70) ? "Твердотельный накопитель" : "Жёсткий диск");
      if (Design) Component(Pc, "Видеокарта");
      // Here and below, false leaves the serial number empty.
      Component(Pc, "Блок питания", false);
      Component(Pc, "Клавиатура", false);
      Component(Pc, "Мышь", false);
    }
    Component(Pc, "Операционная система", false);
    Component(Pc, "Офисный пакет", false);
    Component(Pc, "Антивирус", false);
    if (Accounting) Component(Pc, "Бухгалтерская программа", false);
    if (Design) Component(Pc, "Система проектирования", false);
  }

  // The server room and the workshop are furnished and left early, so they neither use up a PC
  // number nor reach the draws for an ordinary workplace.
  void BuildDevices(int Place, TPlaceRole Role) {
    if (Role == prServerRoom) {
      for (int I = 1; I <= 2; ++I) {
        const QString Host = QStringLiteral("SRV-%1").arg(I, 2, 10, QLatin1Char('0'));
        const int Srv = Device(
            Place, "Сервер", Host + (I == 1 ? S(", контроллер домена") : S(", файлы и 1С")), Host);
        Component(Srv, "Операционная система", false);
        Component(Srv, "Антивирус", false);
      }
      Device(Place, "Коммутатор", Make("Коммутатор") + S(", ядро сети"), QVariant());
      // Named outright, not by Make, which could pick the other APC model for this kind.
      const int Ups =
          Device(Place, "Источник питания (ИБП)", S("APC Smart-UPS SMT1500I, стойка"), QVariant());
      Component(Ups, "Аккумуляторная батарея");
      return;
    }
    if (Role == prWorkshop) {
      // The bench computer is entered without components and under a fixed host name.
      Device(Place, "Системный блок", S("стенд для диагностики и установки"),
             QStringLiteral("PC-STAND"));
      return;
    }
    // Raised before use, so the first ordinary workplace gets PC-001.
    ++FHostCount;
    const QString Host = QStringLiteral("PC-%1").arg(FHostCount, 3, 10, QLatin1Char('0'));
    // The draw stands first so that it is made for IT workplaces too; with the operands swapped,
    // || would skip it there and shift the choices that follow.
    const bool Laptop = FRandom.Chance(12) || Role == prIt;
    Computer(Place, Host, Laptop, Role == prAccounting, Role == prDesign);
    Device(Place, "Монитор", Make("Монитор"), QVariant());
    if (FRandom.Chance(30)) {
      const bool Mfu = FRandom.Chance(50);
      const char* Kind = Mfu ? "Многофункциональное устройство" : "Принтер";
      const int Printer = Device(Place, Kind, Make(Kind), QVariant());
      // The inner call fits the current cartridge first and returns its id; Replacements then
      // works back from that entry's date.
      Replacements(Printer, Component(Printer, "Картридж лазерный", false));
      if (FRandom.Chance(40)) Component(Printer, "Фотобарабан", false);
    }
    if (FRandom.Chance(25)) {
      const int Ups =
          Device(Place, "Источник питания (ИБП)", S("APC Back-UPS BX950MI"), QVariant());
      Component(Ups, "Аккумуляторная батарея", false);
    }
    if (FRandom.Chance(20)) Device(Place, "IP-телефон", Make("IP-телефон"), QVariant());
  }

  TConnection& FDb;
  TRegisterBuilder FBuild;
  TRandom FRandom;
  QHash<QString, int> FKinds;
  QHash<QString, int> FProducers;
  QList<int> FSuppliers;
  // The models by the name of their kind.
  QHash<QString, QList<TModel>> FModels;
  QSet<QString> FUserNames, FLogins;
  QList<int> FDocuments;
  // The last position used in each document, at the same index as in FDocuments.
  QList<int> FPositions;
  // Set by Model and read by Component straight afterwards; any other call of Model in between
  // would replace it.
  int FLastPrice = 0;
  int FDeviceCount = 0;
  int FHostCount = 0;
};

} // namespace

bool DemoData::IsEmpty(TConnection& Db) {
  QSqlQuery Q = Db.Execute(QStringLiteral(R"(SELECT (SELECT COUNT(*) FROM "Department") +
          (SELECT COUNT(*) FROM "Kind") + (SELECT COUNT(*) FROM "Client"))"));
  // Looks at departments, kinds and firms alone; rows in other tables don't count. If the query
  // returns no row the answer is false, so Fill refuses instead of writing.
  return Q.next() && Q.value(0).toInt() == 0;
}

void DemoData::Fill(TConnection& Db) {
  if (!IsEmpty(Db))
    throw EDatabaseError(
        QStringLiteral("Демонстрационные данные заносятся только в пустую базу данных."));
  // The whole build is one transaction, and Commit is reached only if Build didn't throw.
  TTransaction T(Db);
  TDemoBuilder(Db).Build();
  T.Commit();
}
