// Rows of a spreadsheet matched against the register and added to it. A row
// is first checked whole — its values, the catalogue entries it names, the
// places and items it meets — and only then written, so that a refused row
// leaves nothing behind and a dry run says of each row what the import does.
#include "Import.h"

#include "Connection.h"
#include "Exceptions.h"
#include "Variant.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace Import {
namespace {

QString Fold(const QString& Text) {
  return TBackEnd::FoldText(Text);
}

// The first entry of a name wins: the register's oldest of that name.
template <typename K> void Keep(QHash<QString, K>& In, const QVariant& Name, const K& Key) {
  if (!Name.isNull()) In.insert(Fold(Name.toString()), In.value(Fold(Name.toString()), Key));
}

// A row's refusal: the field it is about and why.
struct ERow {
  QString Field;
  QString Message;
};

[[noreturn]] void Refuse(const char* Field, const QString& Message) {
  throw ERow{QLatin1String(Field), Message};
}

// A statement prepared once and run for many rows.
class TStatement {
public:
  TStatement(TConnection& Db, QString Sql) : FDb(Db), FSql(std::move(Sql)) {}

  QSqlQuery& Run(const QVariantList& Binds) {
    if (!FPrepared) {
      FQuery = QSqlQuery(FDb.Database());
      FQuery.setForwardOnly(true);
      if (!FQuery.prepare(FSql)) FDb.RaiseError(FQuery.lastError());
      FPrepared = true;
    }
    for (int I = 0; I < Binds.size(); ++I)
      FQuery.bindValue(I, FDb.BackEnd().ToDriver(Binds[I]));
    if (!FQuery.exec()) FDb.RaiseError(FQuery.lastError());
    return FQuery;
  }

  // The key an INSERT … RETURNING gave.
  int Key(const QVariantList& Binds) {
    QSqlQuery& Q = Run(Binds);
    Q.next();
    const int Key = Q.value(0).toInt();
    Q.finish();
    return Key;
  }

private:
  TConnection& FDb;
  QString FSql;
  QSqlQuery FQuery;
  bool FPrepared = false;
};

QVariant Text(const QString& Value) {
  return Value.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(Value);
}

QVariant Key(int Id) {
  return Id > 0 ? QVariant(Id) : QVariant(QMetaType(QMetaType::Int));
}

// A day as a spreadsheet writes it: 31.12.2024, 31.12.24, 2024-12-31.
std::optional<QDate> ParseDay(const QString& Text) {
  for (const char* Format : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "yyyy-MM-dd"}) {
    QDate D = QDate::fromString(Text, QLatin1String(Format));
    if (D.isValid()) {
      if (D.year() < 1950) D = D.addYears(100); // "24" is 2024, not 1924
      return D;
    }
  }
  return std::nullopt;
}

struct TDevice {
  int Id;
  int Kind;
  QString Name;   // folded
  QString Number; // folded
};

struct TModel {
  int Id;
  int Producer;
  QString Name;   // folded
  QString Number; // folded
};

} // namespace

struct TImporter::TState {
  TConnection& Db;
  bool Create;
  TAdded Added;

  QHash<QString, int> DeviceKinds, ComponentKinds, Firms, Users;
  QHash<QString, QString> DocKinds;
  QHash<QString, int> Departments; // "parent|name" → key
  QHash<int, QHash<QString, int>> Workplaces;
  QHash<int, QList<TDevice>> Devices;
  QHash<int, QList<TModel>> Models;
  QHash<QString, int> Documents;

  TStatement InsKind, InsFirm, InsDocKind, InsModel, InsUser, InsDepartment, InsWorkplace,
      InsDevice, InsDocument, InsComponent, SelWorkplaces, SelDevices, SelModels, SelDocuments,
      SelSerial, SelModelKinds;

  TState(TConnection& D, bool C)
      : Db(D), Create(C),
        InsKind(D, QStringLiteral(R"(INSERT INTO "Kind" ("KindType", "KindName") VALUES (?, ?)
            RETURNING "IdKind")")),
        InsFirm(D, QStringLiteral(R"(INSERT INTO "Client" ("ClntNameFull") VALUES (?)
            RETURNING "IdClient")")),
        InsDocKind(D, QStringLiteral(R"(INSERT INTO "DocKind" ("ID", "Name") VALUES (?, ?))")),
        InsModel(D, QStringLiteral(R"(INSERT INTO "Model" ("ModlKind", "ModlIdProducer",
            "ModlName", "ModlParametersValue") VALUES (?, ?, ?, ?) RETURNING "IdModel")")),
        InsUser(D, QStringLiteral(R"(INSERT INTO "User" ("Name") VALUES (?) RETURNING "ID")")),
        InsDepartment(D, QStringLiteral(R"(INSERT INTO "Department" ("DprtIdHigher", "DprtName")
            VALUES (?, ?) RETURNING "IdDepartment")")),
        InsWorkplace(D, QStringLiteral(R"(INSERT INTO "Workplace" ("WrkpIdDepartment",
            "WrkpName", "Phone", "User") VALUES (?, ?, ?, ?) RETURNING "IdWorkplace")")),
        InsDevice(D, QStringLiteral(R"(INSERT INTO "DeviceUnit" ("DevcIdWorkplace", "DevcIdKind",
            "DevcName", "Domain", "DevcNumber") VALUES (?, ?, ?, ?, ?) RETURNING "IdDevice")")),
        InsDocument(D, QStringLiteral(R"(INSERT INTO "Document" ("DocKind", "DocNumber",
            "DocDate", "DocClient") VALUES (?, ?, ?, ?) RETURNING "IdDocument")")),
        InsComponent(D, QStringLiteral(R"(INSERT INTO "CompleteSet" ("CmplIdDevice",
            "ModelKind", "CmplIdModel", "NumberManufact", "DateManufact", "Warranty",
            "CmplDateSet", "DocumentId", "Price") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)
            RETURNING "IdComponent")")),
        SelWorkplaces(D, QStringLiteral(R"(SELECT "IdWorkplace", "WrkpName" FROM "Workplace"
            WHERE "WrkpIdDepartment" = ?)")),
        SelDevices(D, QStringLiteral(R"(SELECT "IdDevice", "DevcIdKind", "DevcName", "DevcNumber"
            FROM "DeviceUnit" WHERE "DevcIdWorkplace" = ?)")),
        SelModels(D, QStringLiteral(R"(SELECT "IdModel", "ModlIdProducer", "ModlName",
            "ModlNumber" FROM "Model" WHERE "ModlKind" = ?)")),
        SelDocuments(D, QStringLiteral(R"(SELECT "IdDocument", "DocDate", "DocClient"
            FROM "Document" WHERE "DocKind" = ? AND COALESCE("DocNumber", '') = ?)")),
        SelSerial(D, QStringLiteral(R"(SELECT "IdComponent", "CmplIdDevice" FROM "CompleteSet"
            WHERE "NumberManufact" = ? AND "CmplIdModel" = ?)")),
        SelModelKinds(D, QStringLiteral(R"(SELECT DISTINCT "ModlKind" FROM "Model"
            WHERE "ModlName" = ? OR "ModlNumber" = ?)")) {
    LoadCatalogues();
  }

  void LoadCatalogues() {
    QSqlQuery Q = Db.Execute(QStringLiteral(
        R"(SELECT "IdKind", "KindType", "KindName", "ShortName" FROM "Kind" ORDER BY "IdKind")"));
    while (Q.next()) {
      QHash<QString, int>& To = Q.value(1).toString() == u"D" ? DeviceKinds : ComponentKinds;
      Keep(To, Q.value(2), Q.value(0).toInt());
      Keep(To, Q.value(3), Q.value(0).toInt());
    }
    Q = Db.Execute(QStringLiteral(
        R"(SELECT "IdClient", "ClntNameFull", "ClntNameShort" FROM "Client" ORDER BY "IdClient")"));
    while (Q.next()) {
      Keep(Firms, Q.value(1), Q.value(0).toInt());
      Keep(Firms, Q.value(2), Q.value(0).toInt());
    }
    Q = Db.Execute(QStringLiteral(R"(SELECT "ID", "Name" FROM "DocKind")"));
    while (Q.next())
      Keep(DocKinds, Q.value(1), Q.value(0).toString());
    Q = Db.Execute(QStringLiteral(R"(SELECT "ID", "Login", "Name" FROM "User" ORDER BY "ID")"));
    while (Q.next()) {
      Keep(Users, Q.value(1), Q.value(0).toInt());
      Keep(Users, Q.value(2), Q.value(0).toInt());
    }
    Q = Db.Execute(QStringLiteral(
        R"(SELECT "IdDepartment", "DprtIdHigher", "DprtName" FROM "Department"
           ORDER BY "IdDepartment")"));
    while (Q.next())
      Departments.insert(DepartmentKey(Q.value(1).toInt(), Fold(Q.value(2).toString())),
                         Q.value(0).toInt());
  }

  static QString DepartmentKey(int Higher, const QString& Name) {
    return QString::number(Higher) + QLatin1Char('|') + Name;
  }

  QHash<QString, int>& WorkplacesOf(int Department) {
    auto It = Workplaces.find(Department);
    if (It != Workplaces.end()) return *It;
    QHash<QString, int>& L = Workplaces[Department];
    QSqlQuery& Q = SelWorkplaces.Run({Department});
    while (Q.next())
      L.insert(Fold(Q.value(1).toString()), Q.value(0).toInt());
    return L;
  }

  QList<TDevice>& DevicesOf(int Workplace) {
    auto It = Devices.find(Workplace);
    if (It != Devices.end()) return *It;
    QList<TDevice>& L = Devices[Workplace];
    QSqlQuery& Q = SelDevices.Run({Workplace});
    while (Q.next())
      L.append({Q.value(0).toInt(), Q.value(1).toInt(), Fold(Q.value(2).toString()),
                Fold(Q.value(3).toString())});
    return L;
  }

  QList<TModel>& ModelsOf(int Kind) {
    auto It = Models.find(Kind);
    if (It != Models.end()) return *It;
    QList<TModel>& L = Models[Kind];
    QSqlQuery& Q = SelModels.Run({Kind});
    while (Q.next())
      L.append({Q.value(0).toInt(), Q.value(1).toInt(), Fold(Q.value(2).toString()),
                Fold(Q.value(3).toString())});
    return L;
  }

  // A catalogue entry by name: its key, 0 when it is to be added (allowed),
  // or the row's refusal.
  template <typename K>
  K Entry(const QHash<QString, K>& In, const QString& Name, const char* Field,
          const QString& What) const {
    const auto It = In.constFind(Fold(Name));
    if (It != In.constEnd()) return *It;
    if (!Create)
      Refuse(Field, QStringLiteral("%1 «%2» нет в справочнике. Добавьте запись или разрешите "
                                   "импорту добавлять недостающие записи справочников.")
                        .arg(What, Name));
    return K();
  }

  void CheckSize(const char* Field, const QString& Value, const char* Table, const char* Column) {
    const TColumnInfo* C = Db.TableInfo(QLatin1String(Table)).Find(QLatin1String(Column));
    if (C && C->Size > 0 && Value.size() > C->Size)
      Refuse(Field, QStringLiteral("Значение длиннее %1 знаков: «%2».").arg(C->Size).arg(Value));
  }

  // A free one-letter key for a new document kind.
  QString FreeDocKindKey() const {
    const QString Letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    for (const QChar C : Letters)
      if (!std::any_of(DocKinds.cbegin(), DocKinds.cend(),
                       [&](const QString& K) { return K == QString(C); }))
        return QString(C);
    return QString();
  }

  TResult Do(const TRow& R);
};

TResult TImporter::TState::Do(const TRow& R) {
  const auto V = [&](const char* Name) { return R.Values.value(QLatin1String(Name)).simplified(); };
  const auto Any = [&](std::initializer_list<const char*> Names) {
    return std::any_of(Names.begin(), Names.end(), [&](const char* N) { return !V(N).isEmpty(); });
  };
  TResult Res{R.Line, oMatched, {}, {}};
  if (!std::any_of(Fields().cbegin(), Fields().cend(),
                   [&](const TField& F) { return !V(F.Name).isEmpty(); })) {
    Res.Outcome = oSkipped;
    Res.Message = QStringLiteral("В строке нет данных.");
    return Res;
  }

  // The values themselves.
  QStringList Path;
  for (const QString& Level : V("Department").split(QRegularExpression(QStringLiteral("[›>]"))))
    if (!Level.trimmed().isEmpty()) Path.append(Level.trimmed());
  if (Path.isEmpty() && !V("Department").isEmpty())
    Refuse("Department", QStringLiteral("Не понять путь подразделения «%1».").arg(V("Department")));
  for (const QString& Level : Path)
    CheckSize("Department", Level, "Department", "DprtName");
  CheckSize("Workplace", V("Workplace"), "Workplace", "WrkpName");
  CheckSize("Phone", V("Phone"), "Workplace", "Phone");
  CheckSize("User", V("User"), "User", "Name");
  CheckSize("DeviceKind", V("DeviceKind"), "Kind", "KindName");
  CheckSize("DeviceName", V("DeviceName"), "DeviceUnit", "DevcName");
  CheckSize("NetworkName", V("NetworkName"), "DeviceUnit", "Domain");
  CheckSize("ItNumber", V("ItNumber"), "DeviceUnit", "DevcNumber");
  CheckSize("ComponentKind", V("ComponentKind"), "Kind", "KindName");
  CheckSize("Model", V("Model"), "Model", "ModlName");
  CheckSize("Parameters", V("Parameters"), "Model", "ModlParametersValue");
  CheckSize("Producer", V("Producer"), "Client", "ClntNameFull");
  CheckSize("Serial", V("Serial"), "CompleteSet", "NumberManufact");
  CheckSize("DocKind", V("DocKind"), "DocKind", "Name");
  CheckSize("DocNumber", V("DocNumber"), "Document", "DocNumber");
  CheckSize("Supplier", V("Supplier"), "Client", "ClntNameFull");
  const auto Day = [&](const char* Field) -> QVariant {
    if (V(Field).isEmpty()) return QVariant(QMetaType(QMetaType::QDateTime));
    const std::optional<QDate> D = ParseDay(V(Field));
    if (!D) Refuse(Field, QStringLiteral("«%1» — не дата: ожидается ДД.ММ.ГГГГ.").arg(V(Field)));
    return QDateTime(*D, QTime(0, 0));
  };
  const QVariant Made = Day("DateManufact"), DocDay = Day("DocDate");
  QVariant Warranty(QMetaType(QMetaType::Int));
  if (!V("Warranty").isEmpty()) {
    bool Ok = false;
    const int Months = V("Warranty").toInt(&Ok);
    if (!Ok || Months < 0 || Months > 1200)
      Refuse("Warranty", QStringLiteral("«%1» — не число месяцев гарантии.").arg(V("Warranty")));
    Warranty = Months;
  }
  QVariant Price(QMetaType(QMetaType::Double));
  if (!V("Price").isEmpty()) {
    QString P = V("Price");
    P.remove(QLatin1Char(' '));
    P.remove(QChar(0x00A0));
    const std::optional<TCurrency> C = TCurrency::FromString(P);
    if (!C || C->Value < 0)
      Refuse("Price",
             QStringLiteral("«%1» — не цена: ожидается число, например 1234,50.").arg(V("Price")));
    Price = QVariant::fromValue(*C);
  }

  // What the row describes, and what each part needs.
  const bool HasDevice = Any({"DeviceKind", "DeviceName", "NetworkName", "ItNumber"});
  const bool HasDocument = Any({"DocKind", "DocNumber", "DocDate", "Supplier"});
  const bool HasComponent = HasDocument || Any({"ComponentKind", "Model", "Parameters", "Producer",
                                                "Serial", "DateManufact", "Warranty", "Price"});
  if (V("Workplace").isEmpty() && Any({"User", "Phone"}))
    Refuse("Workplace", QStringLiteral("Пользователь и телефон указываются у рабочего места: "
                                       "укажите его."));
  if (V("Workplace").isEmpty() && HasDevice)
    Refuse("Workplace", QStringLiteral("Устройство стоит на рабочем месте: укажите его."));
  if (!V("Workplace").isEmpty() && Path.isEmpty())
    Refuse("Department", QStringLiteral("Рабочее место входит в подразделение: укажите его."));
  if (HasDevice && V("DeviceKind").isEmpty())
    Refuse("DeviceKind", QStringLiteral("Не указан тип устройства."));
  if (HasComponent && V("Model").isEmpty())
    Refuse("Model", QStringLiteral("Не указана модель комплектующего."));
  if (HasDocument && V("DocKind").isEmpty())
    Refuse("DocKind", QStringLiteral("Не указан вид документа."));

  // The catalogue entries it names (0: to be added).
  const int User = V("User").isEmpty()
                       ? -1
                       : Entry(Users, V("User"), "User", QStringLiteral("Карточки пользователя"));
  const int DeviceKind = HasDevice ? Entry(DeviceKinds, V("DeviceKind"), "DeviceKind",
                                           QStringLiteral("Типа устройства"))
                                   : -1;
  int ComponentKind = -1;
  if (HasComponent && !V("ComponentKind").isEmpty()) {
    ComponentKind = Entry(ComponentKinds, V("ComponentKind"), "ComponentKind",
                          QStringLiteral("Типа комплектующего"));
  } else if (HasComponent) {
    // The kind of the model of that name, when only one kind has it.
    QSqlQuery& Q = SelModelKinds.Run({V("Model"), V("Model")});
    QList<int> Kinds;
    while (Q.next())
      Kinds.append(Q.value(0).toInt());
    if (Kinds.size() != 1)
      Refuse("ComponentKind",
             Kinds.isEmpty()
                 ? QStringLiteral("Не указан тип комплектующего, а модели «%1» в справочнике нет.")
                       .arg(V("Model"))
                 : QStringLiteral("Модель «%1» есть у нескольких типов: укажите тип "
                                  "комплектующего.")
                       .arg(V("Model")));
    ComponentKind = Kinds.first();
  }
  const int Producer = V("Producer").isEmpty()
                           ? -1
                           : Entry(Firms, V("Producer"), "Producer", QStringLiteral("Фирмы"));
  const int Supplier = V("Supplier").isEmpty()
                           ? -1
                           : Entry(Firms, V("Supplier"), "Supplier", QStringLiteral("Фирмы"));
  const QString DocKind =
      HasDocument ? Entry(DocKinds, V("DocKind"), "DocKind", QStringLiteral("Вида документа"))
                  : QString();
  if (HasDocument && DocKind.isEmpty() && FreeDocKindKey().isEmpty())
    Refuse("DocKind", QStringLiteral("Для нового вида документа не осталось свободного кода."));
  int Model = 0;
  if (HasComponent && ComponentKind > 0) {
    const QString Name = Fold(V("Model"));
    QList<int> Found;
    for (const TModel& M : ModelsOf(ComponentKind))
      if ((M.Name == Name || M.Number == Name) &&
          (Producer < 0 || (Producer > 0 && M.Producer == Producer)))
        Found.append(M.Id);
    if (Found.size() > 1 && Producer < 0)
      Refuse("Producer", QStringLiteral("Модель «%1» есть у нескольких производителей: укажите "
                                        "производителя.")
                             .arg(V("Model")));
    if (!Found.isEmpty())
      Model = Found.first();
    else if (!Create)
      Refuse("Model", QStringLiteral("Модели «%1» нет в справочнике. Добавьте её или разрешите "
                                     "импорту добавлять недостающие записи справочников.")
                          .arg(V("Model")));
  }

  // The places and items it meets.
  int Department = 0, Higher = 0;
  for (const QString& Level : Path) {
    Department = Departments.value(DepartmentKey(Higher, Fold(Level)));
    if (Department == 0) break;
    Higher = Department;
  }
  int Workplace = 0;
  if (Department > 0 && !V("Workplace").isEmpty())
    Workplace = WorkplacesOf(Department).value(Fold(V("Workplace")));
  int Device = 0;
  if (Workplace > 0 && HasDevice && DeviceKind > 0) {
    const QString Number = Fold(V("ItNumber")), Name = Fold(V("DeviceName"));
    for (const TDevice& D : DevicesOf(Workplace))
      if (Number.isEmpty() ? D.Kind == DeviceKind && D.Name == Name : D.Number == Number) {
        Device = D.Id;
        break;
      }
  }
  int Component = 0;
  if (Model > 0 && !V("Serial").isEmpty()) {
    QSqlQuery& Q = SelSerial.Run({V("Serial"), Model});
    if (Q.next()) {
      const int At = Q.value(1).toInt();
      if (HasDevice ? Device == 0 || At != Device : At != 0)
        Refuse("Serial", QStringLiteral("Комплектующее «%1» с серийным номером «%2» уже есть "
                                        "в реестре в другом месте.")
                             .arg(V("Model"), V("Serial")));
      Component = Q.value(0).toInt();
    }
  }

  // Everything checked: the writes.
  QStringList New;
  const auto Added_ = [&](const char* Row, const char* Total) {
    New.append(QString::fromUtf8(Row));
    Added.Add(QString::fromUtf8(Total));
  };
  const auto AddFirm = [&](int& Firm, const char* Field) {
    if (Firm != 0) return;
    Firm = InsFirm.Key({V(Field)});
    Firms.insert(Fold(V(Field)), Firm);
    Added_("фирма", "фирм");
  };
  int ProducerId = Producer, SupplierId = Supplier;
  AddFirm(ProducerId, "Producer");
  if (Supplier == 0) SupplierId = Firms.value(Fold(V("Supplier")));
  AddFirm(SupplierId, "Supplier");
  int UserId = User;
  if (UserId == 0) {
    UserId = InsUser.Key({V("User")});
    Users.insert(Fold(V("User")), UserId);
    Added_("карточка пользователя", "карточек пользователей");
  }
  int DeviceKindId = DeviceKind;
  if (DeviceKindId == 0) {
    DeviceKindId = InsKind.Key({QStringLiteral("D"), V("DeviceKind")});
    DeviceKinds.insert(Fold(V("DeviceKind")), DeviceKindId);
    Added_("тип устройства", "типов");
  }
  int ComponentKindId = ComponentKind;
  if (ComponentKindId == 0) {
    ComponentKindId = InsKind.Key({QStringLiteral("H"), V("ComponentKind")});
    ComponentKinds.insert(Fold(V("ComponentKind")), ComponentKindId);
    Added_("тип комплектующего", "типов");
  }
  if (HasComponent && Model == 0) {
    // Read what the kind has before adding to it, so the list stays whole.
    QList<TModel>& Known = ModelsOf(ComponentKindId);
    Model = InsModel.Key({ComponentKindId, Key(ProducerId), V("Model"), Text(V("Parameters"))});
    Known.append({Model, ProducerId, Fold(V("Model")), QString()});
    Added_("модель", "моделей");
  }
  QString DocKindId = DocKind;
  if (HasDocument && DocKindId.isEmpty()) {
    DocKindId = FreeDocKindKey();
    InsDocKind.Run({DocKindId, V("DocKind")});
    DocKinds.insert(Fold(V("DocKind")), DocKindId);
    Added_("вид документа", "видов документов");
  }
  Department = 0;
  Higher = 0;
  for (const QString& Level : Path) {
    const QString K = DepartmentKey(Higher, Fold(Level));
    Department = Departments.value(K);
    if (Department == 0) {
      Department = InsDepartment.Key({Key(Higher), Level});
      Departments.insert(K, Department);
      Workplaces.insert(Department, {});
      Added_("подразделение", "подразделений");
    }
    Higher = Department;
  }
  if (!V("Workplace").isEmpty() && Workplace == 0) {
    QHash<QString, int>& Known = WorkplacesOf(Department);
    Workplace = InsWorkplace.Key({Department, V("Workplace"), Text(V("Phone")), Key(UserId)});
    Known.insert(Fold(V("Workplace")), Workplace);
    Devices.insert(Workplace, {});
    Added_("рабочее место", "рабочих мест");
  }
  if (HasDevice && Device == 0) {
    QList<TDevice>& Known = DevicesOf(Workplace);
    Device = InsDevice.Key({Workplace, DeviceKindId, Text(V("DeviceName")), Text(V("NetworkName")),
                            Text(V("ItNumber"))});
    Known.append({Device, DeviceKindId, Fold(V("DeviceName")), Fold(V("ItNumber"))});
    Added_("устройство", "устройств");
  }
  int Document = 0;
  if (HasDocument) {
    const QString K =
        QStringList{DocKindId, V("DocNumber"), DocDay.toString(), QString::number(SupplierId)}.join(
            QChar(0x1F));
    Document = Documents.value(K);
    if (Document == 0) {
      QSqlQuery& Q = SelDocuments.Run({DocKindId, V("DocNumber")});
      while (Document == 0 && Q.next())
        if (Q.value(1).toDate() == DocDay.toDate() && Q.value(2).toInt() == std::max(SupplierId, 0))
          Document = Q.value(0).toInt();
    }
    if (Document == 0) {
      Document = InsDocument.Key({DocKindId, Text(V("DocNumber")), DocDay, Key(SupplierId)});
      Added_("документ", "документов");
    }
    Documents.insert(K, Document);
  }
  if (HasComponent && Component == 0) {
    InsComponent.Key({Key(Device), ComponentKindId, Model, Text(V("Serial")), Made, Warranty,
                      Device > 0 ? QVariant(QDateTime::currentDateTime())
                                 : QVariant(QMetaType(QMetaType::QDateTime)),
                      Key(Document), Price});
    Added_("комплектующее", "комплектующих");
  }
  if (!New.isEmpty()) {
    Res.Outcome = oAdded;
    New.removeDuplicates();
    Res.Message = QStringLiteral("Добавлено: %1.").arg(New.join(QStringLiteral(", ")));
  } else {
    Res.Message = QStringLiteral("Всё уже есть в реестре.");
  }
  return Res;
}

TImporter::TImporter(TConnection& Db, bool CreateEntries)
    : F(std::make_unique<TState>(Db, CreateEntries)) {}

TImporter::~TImporter() = default;

const TAdded& TImporter::Added() const {
  return F->Added;
}

TResult TImporter::Row(const TRow& Row) {
  try {
    return F->Do(Row);
  } catch (const ERow& E) {
    return TResult{Row.Line, oRefused, CaptionOf(E.Field), E.Message};
  }
}

} // namespace Import
