// One row of an import: checked whole — its values, what it describes and
// what each part needs, the catalogue entries it names, the places and items
// it meets — and only then written, so that a refused row leaves nothing
// behind and a dry run says of each row what the import does. A row with
// "Объект" describes that one object (the whole-register export writes such
// rows); without it, everything the row names.
#include "CsvText.h"
#include "ImporterState.h"

#include <QRegularExpression>

namespace Import {
namespace {

// Turns one row into matches and inserts. Do reads and checks the values, decides which parts the
// row describes, finds the catalogue entries, places and items it names, and then inserts what was
// not found. Refusals are thrown as ERow before the first insert and become a result in
// TImporter::Row. For most keys here -1 means the row does not name the thing, 0 that it is to be
// added, and a positive number that it exists. After an insert the maps in TState are updated too,
// so a later row matches what an earlier one added.
enum TObject {
  obNone,
  obDepartment,
  obWorkplace,
  obDevice,
  obComponent,
  obModel,
  obFirm,
  obKind,
  obDocKind,
  obDocument,
  obTrademark
};

// A blank text gives obNone, which Do treats as a row that may describe several things at once. An
// unknown word is a refusal and not a guess.
TObject ObjectOf(const QString& Text) {
  // The keys must be written in folded form, since the text is folded before the lookup; a key
  // with a capital letter would never be found.
  static const QHash<QString, TObject> Names{{QStringLiteral("подразделение"), obDepartment},
                                             {QStringLiteral("рабочее место"), obWorkplace},
                                             {QStringLiteral("устройство"), obDevice},
                                             {QStringLiteral("комплектующее"), obComponent},
                                             {QStringLiteral("модель"), obModel},
                                             {QStringLiteral("фирма"), obFirm},
                                             {QStringLiteral("тип"), obKind},
                                             {QStringLiteral("вид документа"), obDocKind},
                                             {QStringLiteral("документ"), obDocument},
                                             {QStringLiteral("торговая марка"), obTrademark}};
  if (Text.isEmpty()) return obNone;
  const auto It = Names.constFind(Fold(Text));
  if (It == Names.constEnd())
    Refuse("Object", QStringLiteral("Непонятный объект «%1»: ожидается подразделение, рабочее "
                                    "место, устройство, комплектующее, модель, фирма, тип, вид "
                                    "документа, документ или торговая марка.")
                         .arg(Text));
  // Refuse does not return, so the iterator points at an entry here.
  return *It;
}

} // namespace

// Gives oSkipped for a row without data, oMatched when nothing had to be inserted and oAdded
// otherwise; a refusal leaves by exception. Keep new checks above the first insert, or a refused
// row could leave part of itself written.
TResult TImporter::TState::Do(const TRow& R) {
  // Values as stored: trimmed, the apostrophe the export puts before a
  // formula's first character taken away.
  const auto V = [&](const char* Name) {
    // A field missing from the row reads as an empty string, so absent and blank cells are treated
    // alike throughout.
    return CsvPlain(R.Values.value(QLatin1String(Name)).trimmed());
  };
  const auto Any = [&](std::initializer_list<const char*> Names) {
    return std::any_of(Names.begin(), Names.end(), [&](const char* N) { return !V(N).isEmpty(); });
  };
  // Starts as matched; the end of the method changes it if an insert took place.
  TResult Res{R.Line, oMatched, {}, {}};
  // Asks about the known fields alone: values under names that Fields() does not list do not make
  // a row worth importing.
  if (!std::any_of(Fields().cbegin(), Fields().cend(),
                   [&](const TField& F) { return !V(F.Name).isEmpty(); })) {
    Res.Outcome = oSkipped;
    Res.Message = QStringLiteral("В строке нет данных.");
    return Res;
  }
  const TObject Object = ObjectOf(V("Object"));

  // The values themselves.
  QStringList Path;
  // Splits on either sign and drops blank levels: "Завод > Цех 1 >" gives the two levels "Завод"
  // and "Цех 1".
  for (const QString& Level : V("Department").split(QRegularExpression(QStringLiteral("[›>]"))))
    if (!Level.trimmed().isEmpty()) Path.append(Level.trimmed());
  // A cell of separators alone, such as ">", has text but no level. Without this refusal it would
  // pass for a row with no department.
  if (Path.isEmpty() && !V("Department").isEmpty())
    Refuse("Department", QStringLiteral("Не понять путь подразделения «%1».").arg(V("Department")));
  // Each level becomes a department of its own, so the limit applies to the level and not to the
  // whole path.
  for (const QString& Level : Path)
    CheckSize("Department", Level, "Department", "DprtName");
  // Pairs a field with the column it is stored in, whose size is the limit. Producer and Supplier
  // share a column because both are firms. A new text field with a limited column needs a line
  // here, or its length is first tested by the insert.
  static const struct {
    const char* Field;
    const char* Table;
    const char* Column;
  } Sizes[] = {{"DepartmentSynonym", "Department", "Synonym"},
               {"Workplace", "Workplace", "WrkpName"},
               {"WorkplaceSynonym", "Workplace", "Synonym"},
               {"Phone", "Workplace", "Phone"},
               {"User", "User", "Name"},
               {"Login", "User", "Login"},
               {"DeviceKind", "Kind", "KindName"},
               {"DeviceName", "DeviceUnit", "DevcName"},
               {"NetworkName", "DeviceUnit", "Domain"},
               {"ItNumber", "DeviceUnit", "DevcNumber"},
               {"Depreciation", "DeviceUnit", "Depreciation"},
               {"ComponentKind", "Kind", "KindName"},
               {"KindShort", "Kind", "ShortName"},
               {"Model", "Model", "ModlName"},
               {"ModelNumber", "Model", "ModlNumber"},
               {"Parameters", "Model", "ModlParametersValue"},
               {"ModelNote", "Model", "ModlNote"},
               {"Producer", "Client", "ClntNameFull"},
               {"ProducerShort", "Client", "ClntNameShort"},
               {"Trademark", "Trademark", "Name"},
               {"Serial", "CompleteSet", "NumberManufact"},
               {"NumberSeller", "CompleteSet", "NumberSeller"},
               {"CmplNumber", "CompleteSet", "CmplNumber"},
               {"DocKind", "DocKind", "Name"},
               {"DocNumber", "Document", "DocNumber"},
               {"DocNote", "Document", "Note"},
               {"Supplier", "Client", "ClntNameFull"}};
  // Runs for all rows, so a value that is too long refuses the row even when its object makes no
  // use of that field.
  for (const auto& S : Sizes)
    CheckSize(S.Field, V(S.Field), S.Table, S.Column);
  // A blank cell gives a null that still has the date type, to be bound as NULL; a date becomes
  // midnight of that day.
  const auto Day = [&](const char* Field) -> QVariant {
    if (V(Field).isEmpty()) return QVariant(QMetaType(QMetaType::QDateTime));
    const std::optional<QDate> D = ParseDay(V(Field));
    if (!D) Refuse(Field, QStringLiteral("«%1» — не дата: ожидается ДД.ММ.ГГГГ.").arg(V(Field)));
    return QDateTime(*D, QTime(0, 0));
  };
  // Both bounds are allowed values. With 0 and 1200, "0" and "1200" pass while "-1", "1201" and
  // "12,5" are refused; a blank cell gives a null.
  const auto Number = [&](const char* Field, int Low, int High, const QString& What) -> QVariant {
    if (V(Field).isEmpty()) return QVariant(QMetaType(QMetaType::Int));
    bool Ok = false;
    const int N = V(Field).toInt(&Ok);
    if (!Ok || N < Low || N > High)
      Refuse(Field, QStringLiteral("«%1» — не %2.").arg(V(Field), What));
    return N;
  };
  // Has three answers: yes, no and null for a blank cell. The null matters, as the device INSERT
  // puts its own default in place of some of them.
  const auto Flag = [&](const char* Field) -> QVariant {
    const QString F = Fold(V(Field));
    if (F.isEmpty()) return QVariant(QMetaType(QMetaType::Bool));
    if (F == u"да" || F == u"1" || F == u"true") return true;
    if (F == u"нет" || F == u"0" || F == u"false") return false;
    // As Refuse never returns, the lambda needs no value after it.
    Refuse(Field, QStringLiteral("«%1» — ожидается «да» или «нет».").arg(V(Field)));
  };
  // All dates are read here, long before they are used, so that a bad one refuses the row while
  // nothing is written.
  const QVariant Made = Day("DateManufact"), DocDay = Day("DocDate"), Sold = Day("DateSeller"),
                 Set = Day("DateSet"), Prevented = Day("Prevention");
  const QVariant Warranty = Number("Warranty", 0, 1200, QStringLiteral("число месяцев гарантии"));
  const QVariant Position = Number("Position", 0, 32767, QStringLiteral("номер позиции"));
  const QVariant Used = Number("Used", 0, 32767, QStringLiteral("число"));
  // The range is that of int itself, so a refusal comes from text that is not a whole number or
  // does not fit.
  const QVariant DepartmentOrder =
      Number("DepartmentOrder", INT_MIN, INT_MAX, QStringLiteral("число"));
  const QVariant WorkplaceOrder =
      Number("WorkplaceOrder", INT_MIN, INT_MAX, QStringLiteral("число"));
  const QVariant KindOrder = Number("KindOrder", INT_MIN, INT_MAX, QStringLiteral("число"));
  const QVariant KindImage = Number("KindImage", 0, 32767, QStringLiteral("номер значка"));
  const QVariant ModelWeight = Number("ModelWeight", INT_MIN, INT_MAX, QStringLiteral("число"));
  const QVariant NeedPrevention = Flag("PreventionNeed"), Express = Flag("PreventionExpress"),
                 Printing = Flag("Printing"), OnLine = Flag("OnLine"),
                 NameOnly = Flag("ModelNameOnly");
  // Stays a typed null when the price is blank, which keeps an unknown price apart from a price of
  // zero.
  QVariant Price(QMetaType(QMetaType::Double));
  if (!V("Price").isEmpty()) {
    QString P = V("Price");
    // Plain and no-break spaces are dropped as they part the thousands: "1 234,50" is read as
    // "1234,50".
    P.remove(QLatin1Char(' '));
    P.remove(QChar(0x00A0));
    const std::optional<TCurrency> C = TCurrency::FromString(P);
    // Zero is accepted, a negative price is not.
    if (!C || C->Value < 0)
      Refuse("Price",
             QStringLiteral("«%1» — не цена: ожидается число, например 1234,50.").arg(V("Price")));
    Price = QVariant::fromValue(*C);
  }
  // The class matters for a row about a kind; other rows keep "D" and their KindClass is not
  // looked at.
  QString Class = QStringLiteral("D");
  if (Object == obKind) {
    const QString C = Fold(V("KindClass"));
    // Takes the letter or the beginning of the word, so "Комплектующие" and "h" both give "H".
    // Blank means devices. Anything else leaves the class empty, which is refused next.
    Class = C.isEmpty() || C == u"d" || C.startsWith(u"устройств") ? QStringLiteral("D")
            : C == u"h" || C.startsWith(u"комплектующ")            ? QStringLiteral("H")
            : C == u"m" || C.startsWith(u"материал")               ? QStringLiteral("M")
            : C == u"s" || C.startsWith(u"программ")               ? QStringLiteral("S")
                                                                   : QString();
    if (Class.isEmpty())
      Refuse("KindClass", QStringLiteral("«%1» — ожидается устройства, комплектующие, материалы "
                                         "или программы.")
                              .arg(V("KindClass")));
  }

  // What the row describes, and what each part needs.
  const bool Free = Object == obNone;
  // One filled field of these is enough to make a free row describe a device, and then a workplace
  // and a device kind are required as well.
  const bool DeviceFields = Any({"DeviceKind", "DeviceName", "NetworkName", "ItNumber",
                                 "Depreciation", "Used", "PreventionNeed", "Prevention",
                                 "PreventionExpress", "Printing", "Description", "OnLine"});
  const bool DocumentFields = Any({"DocKind", "DocNumber", "DocDate", "Supplier", "DocNote"});
  // A row about a component has a device when it fills some device field; without one the
  // component is stored with no device.
  const bool HasDevice =
      Free ? DeviceFields : Object == obDevice || (Object == obComponent && DeviceFields);
  const bool HasDocument =
      Free ? DocumentFields : Object == obDocument || (Object == obComponent && DocumentFields);
  // In a free row document fields alone imply a component. A row with just a DocNumber is
  // therefore refused for its missing model, and no document without a component comes of it.
  const bool HasComponent =
      Free ? HasDocument || Any({"ComponentKind", "Model", "ModelNumber", "Parameters", "ModelNote",
                                 "Producer", "Serial", "NumberSeller", "CmplNumber", "DateManufact",
                                 "DateSeller", "Warranty", "DateSet", "Position", "Price"})
           : Object == obComponent;
  const bool HasModel = HasComponent || Object == obModel;
  const bool HasPlace = Free || Object == obDepartment || Object == obWorkplace ||
                        Object == obDevice || Object == obComponent;
  // Left empty for objects that have no workplace, so the checks and writes below pass over that
  // column for them.
  const QString WorkplaceName = HasPlace && Object != obDepartment ? V("Workplace") : QString();
  if (WorkplaceName.isEmpty() && Free && Any({"User", "Phone"}))
    Refuse("Workplace", QStringLiteral("Пользователь и телефон указываются у рабочего места: "
                                       "укажите его."));
  // One condition serves two cases, and the message tells them apart: a device without a place, or
  // a workplace row without its name.
  if (WorkplaceName.isEmpty() && (HasDevice || Object == obWorkplace))
    Refuse("Workplace", HasDevice
                            ? QStringLiteral("Устройство стоит на рабочем месте: укажите его.")
                            : QStringLiteral("Не указано рабочее место."));
  // A workplace is looked up within its department, so its name alone is not enough to find or add
  // it.
  if ((!WorkplaceName.isEmpty() || Object == obDepartment) && Path.isEmpty())
    Refuse("Department",
           WorkplaceName.isEmpty()
               ? QStringLiteral("Не указано подразделение.")
               : QStringLiteral("Рабочее место входит в подразделение: укажите его."));
  if (HasDevice && V("DeviceKind").isEmpty())
    Refuse("DeviceKind", QStringLiteral("Не указан тип устройства."));
  if (HasModel && V("Model").isEmpty())
    Refuse("Model", QStringLiteral("Не указана модель комплектующего."));
  if ((HasDocument || Object == obDocKind) && V("DocKind").isEmpty())
    Refuse("DocKind", QStringLiteral("Не указан вид документа."));
  if (Object == obFirm && V("Producer").isEmpty())
    Refuse("Producer", QStringLiteral("Не указано название фирмы."));
  if (Object == obTrademark && V("Trademark").isEmpty())
    Refuse("Trademark", QStringLiteral("Не указана торговая марка."));
  // Device kinds and the other kinds are named in different columns; a refusal must point at the
  // one the class reads.
  const char* KindField = Class == u"D" ? "DeviceKind" : "ComponentKind";
  if (Object == obKind && V(KindField).isEmpty())
    Refuse(KindField, QStringLiteral("Не указано название типа."));

  // The catalogue entries it names (0: to be added).
  const auto Card = [&]() -> int {
    // The login goes first: when it is known, its card is taken even if the row spells the name
    // differently. An unknown login falls through to the name.
    if (!V("Login").isEmpty())
      if (const int Id = Logins.value(Fold(V("Login")))) return Id;
    return Entry(Users, V("User"), "User", QStringLiteral("Карточки пользователя"));
  };
  const bool NamesUser = !WorkplaceName.isEmpty() && Any({"User", "Login"});
  // Must stand before Card(), which would otherwise look for a card with an empty name.
  if (NamesUser && V("User").isEmpty() && !Logins.contains(Fold(V("Login"))))
    Refuse("Login", QStringLiteral("Карточки с логином «%1» нет, а имени для новой карточки в "
                                   "строке нет.")
                        .arg(V("Login")));
  // Here -1 means no user is named, and Key() later turns that into NULL.
  const int User = NamesUser ? Card() : -1;
  // Only rows about a firm or a trademark use this column; for the rest it counts as not named.
  const int Trademark =
      Object == obFirm || Object == obTrademark
          ? (V("Trademark").isEmpty()
                 ? -1
                 : Entry(Trademarks, V("Trademark"), "Trademark", QStringLiteral("Торговой марки")))
          : -1;
  int DeviceKind = -1;
  if (HasDevice || (Object == obKind && Class == u"D"))
    DeviceKind =
        Entry(DeviceKinds, V("DeviceKind"), "DeviceKind", QStringLiteral("Типа устройства"));
  int ComponentKind = -1;
  // A named kind is looked up in the catalogue. When a model is described without its kind, the
  // branch below works the kind out from the model.
  if ((HasModel || (Object == obKind && Class != u"D")) && !V("ComponentKind").isEmpty()) {
    ComponentKind = Entry(ComponentKinds, V("ComponentKind"), "ComponentKind",
                          QStringLiteral("Типа комплектующего"));
  } else if (HasModel) {
    // The kind of the model of that name, when only one kind has it.
    QSqlQuery& Q = SelModelKinds.Run({V("Model"), V("Model")});
    // The query gives distinct kinds, so ten models of that name in one kind still count as one.
    QList<int> Kinds;
    while (Q.next())
      Kinds.append(Q.value(0).toInt());
    // No kind and several kinds are both refused, with different messages, as the choice would be
    // a guess.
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
  const int Producer = V("Producer").isEmpty() || !(HasModel || Object == obFirm)
                           ? -1
                           : Entry(Firms, V("Producer"), "Producer", QStringLiteral("Фирмы"));
  // Looked up in the same map as the producer. When both name one new firm, both are 0 here, and
  // the writes below see to it that it is added once.
  const int Supplier = V("Supplier").isEmpty() || !HasDocument
                           ? -1
                           : Entry(Firms, V("Supplier"), "Supplier", QStringLiteral("Фирмы"));
  const bool NamesDocKind = HasDocument || Object == obDocKind;
  // These keys are strings, so an empty one takes the place of 0; NamesDocKind tells "to be added"
  // from "not named".
  const QString DocKind =
      NamesDocKind ? Entry(DocKinds, V("DocKind"), "DocKind", QStringLiteral("Вида документа"))
                   : QString();
  QString NewDocKindKey;
  if (NamesDocKind && DocKind.isEmpty()) {
    // The row's own code is preferred; without it the first free one is taken, which may be none.
    NewDocKindKey = V("DocKindCode").isEmpty() ? FreeDocKindKey() : V("DocKindCode");
    if (NewDocKindKey.isEmpty())
      Refuse("DocKind", QStringLiteral("Для нового вида документа не осталось свободного кода."));
    // Codes are compared as written, so "a" and "A" are two different codes.
    if (NewDocKindKey.size() != 1 ||
        std::any_of(DocKinds.cbegin(), DocKinds.cend(),
                    [&](const QString& K) { return K == NewDocKindKey; }))
      Refuse("DocKindCode", QStringLiteral("Код «%1» не подходит новому виду документа: нужен "
                                           "один знак, ещё не занятый.")
                                .arg(NewDocKindKey));
  }
  int Model = 0;
  // A kind still to be added has no models, so there is nothing to search and the model stays 0,
  // to be added with it.
  if (HasModel && ComponentKind > 0) {
    const QString Name = Fold(V("Model"));
    // A model fits by its name or its number. With no producer named any producer will do, a known
    // one must be equal, and a new firm (0) fits no model: "X1" of firm 4 is not found for a row
    // naming firm 7.
    QList<int> Found;
    for (const TModel& M : ModelsOf(ComponentKind))
      if ((M.Name == Name || M.Number == Name) &&
          (Producer < 0 || (Producer > 0 && M.Producer == Producer)))
        Found.append(M.Id);
    // Refused only when the producer is not named; with a named one the first model found is
    // taken.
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
  // Goes down from the top, where the parent is 0. For "Завод > Цех" the key "0|завод" may give 5,
  // and then "5|цех" is looked up.
  for (const QString& Level : Path) {
    Department = Departments.value(DepartmentKey(Higher, Fold(Level)));
    // Below an unknown level all is new. Going on would look for the next level under the wrong
    // parent.
    if (Department == 0) break;
    Higher = Department;
  }
  int Workplace = 0;
  // Asked only when the whole path is known, since a new department has no workplaces.
  if (Department > 0 && !WorkplaceName.isEmpty())
    Workplace = WorkplacesOf(Department).value(Fold(WorkplaceName));
  int Device = 0;
  if (Workplace > 0 && HasDevice && DeviceKind > 0) {
    const QString Number = Fold(V("ItNumber")), Name = Fold(V("DeviceName"));
    // An inventory number decides alone, whatever the kind or name. Without one, kind and name
    // must both be equal, and two blank names are equal. The search stays within this workplace.
    for (const TDevice& D : DevicesOf(Workplace))
      if (Number.isEmpty() ? D.Kind == DeviceKind && D.Name == Name : D.Number == Number) {
        Device = D.Id;
        break;
      }
  }
  int Component = 0;
  // A component can be recognised by its serial number within a known model and in no other way,
  // so a row without a serial adds one each time it is imported.
  if (HasComponent && Model > 0 && !V("Serial").isEmpty()) {
    QSqlQuery& Q = SelSerial.Run({V("Serial"), Model});
    if (Q.next()) {
      // A component outside any device has NULL here, which reads as 0.
      const int At = Q.value(1).toInt();
      // With a device named, the component must already be in that very device; without one it
      // must be in none. If it is in device 12 and the row means device 15 or a new one, the row
      // is refused.
      if (HasDevice ? Device == 0 || At != Device : At != 0)
        Refuse("Serial", QStringLiteral("Комплектующее «%1» с серийным номером «%2» уже есть "
                                        "в реестре в другом месте.")
                             .arg(V("Model"), V("Serial")));
      Component = Q.value(0).toInt();
    }
  }

  // Everything checked: the writes.
  QStringList New;
  // Tells of an insert twice: in New for this row's message and in Added for the totals of the
  // whole import, each in its own word form.
  const auto Added_ = [&](const char* Row, const char* Total) {
    New.append(QString::fromUtf8(Row));
    Added.Add(QString::fromUtf8(Total));
  };
  // From here on things are inserted before whatever refers to them: trademark before firm, firm
  // before model, department before workplace.
  int TrademarkId = Trademark;
  if (TrademarkId == 0) {
    TrademarkId = InsTrademark.Key({V("Trademark")});
    Trademarks.insert(Fold(V("Trademark")), TrademarkId);
    Added_("торговая марка", "торговых марок");
  }
  // Returns at once for -1 as well as for a known firm. The short name and the trademark are
  // stored just for a row about the firm itself; elsewhere a firm gets its name and nothing more.
  const auto AddFirm = [&](int& Firm, const char* Field) {
    if (Firm != 0) return;
    const bool Own = Object == obFirm;
    Firm = InsFirm.Key({V(Field), Own ? Text(V("ProducerShort")) : Text(QString()),
                        Own ? Key(TrademarkId) : Key(-1)});
    // Needed at once and not only for later rows: the supplier is looked up in this map next.
    Firms.insert(Fold(V(Field)), Firm);
    Added_("фирма", "фирм");
  };
  int ProducerId = Producer, SupplierId = Supplier;
  AddFirm(ProducerId, "Producer");
  // If the supplier is the firm just added as producer, its key is found here. Otherwise the
  // lookup gives 0 again and the firm is added.
  if (Supplier == 0) SupplierId = Firms.value(Fold(V("Supplier")));
  AddFirm(SupplierId, "Supplier");
  int UserId = User;
  if (UserId == 0) {
    UserId = InsUser.Key({V("User"), Text(V("Login"))});
    Users.insert(Fold(V("User")), UserId);
    // Kept under the login too, so a later row that gives the login alone finds this card.
    if (!V("Login").isEmpty()) Logins.insert(Fold(V("Login")), UserId);
    Added_("карточка пользователя", "карточек пользователей");
  }
  const bool OwnKind = Object == obKind;
  // Gives the binds in the order of the kind INSERT. Short name, order and image are taken from
  // rows about a kind; a kind met in passing gets NULL for them.
  const auto KindValues = [&](const QString& Type, const char* Field) -> QVariantList {
    return {Type, V(Field), OwnKind ? Text(V("KindShort")) : Text(QString()),
            OwnKind ? KindOrder : QVariant(QMetaType(QMetaType::Int)),
            OwnKind ? KindImage : QVariant(QMetaType(QMetaType::Int))};
  };
  int DeviceKindId = DeviceKind;
  if (DeviceKindId == 0) {
    DeviceKindId = InsKind.Key(KindValues(QStringLiteral("D"), "DeviceKind"));
    DeviceKinds.insert(Fold(V("DeviceKind")), DeviceKindId);
    // Keep and not insert, as another kind of that name has precedence among the kinds of models,
    // just as when the catalogues are loaded.
    Keep(ComponentKinds, QVariant(V("DeviceKind")), DeviceKindId);
    Added_("тип устройства", "типов");
  }
  int ComponentKindId = ComponentKind;
  if (ComponentKindId == 0) {
    ComponentKindId =
        InsKind.Key(KindValues(OwnKind ? Class : QStringLiteral("H"), "ComponentKind"));
    // A plain insert on purpose of that same precedence: if the row has just added a device kind
    // of this name, this kind replaces it in the map.
    ComponentKinds.insert(Fold(V("ComponentKind")), ComponentKindId);
    Added_("тип комплектующего", "типов");
  }
  if (HasModel && Model == 0) {
    // Read what the kind has before adding to it, so the list stays whole.
    QList<TModel>& Known = ModelsOf(ComponentKindId);
    // The column ModlNameOnly gets false for a blank cell, while a blank ModelWeight goes in as
    // NULL.
    Model = InsModel.Key({ComponentKindId, Key(ProducerId), V("Model"), Text(V("Parameters")),
                          Text(V("ModelNumber")), Text(V("ModelNote")),
                          NameOnly.isNull() ? QVariant(false) : NameOnly, ModelWeight});
    Known.append({Model, ProducerId, Fold(V("Model")), Fold(V("ModelNumber"))});
    Added_("модель", "моделей");
  }
  QString DocKindId = DocKind;
  if (NamesDocKind && DocKindId.isEmpty()) {
    DocKindId = NewDocKindKey;
    InsDocKind.Run({DocKindId, V("DocKind")});
    DocKinds.insert(Fold(V("DocKind")), DocKindId);
    Added_("вид документа", "видов документов");
  }
  // The path is walked again from the top, this time adding the levels it lacks.
  Department = 0;
  Higher = 0;
  for (qsizetype I = 0; I < Path.size(); ++I) {
    const QString K = DepartmentKey(Higher, Fold(Path[I]));
    Department = Departments.value(K);
    if (Department == 0) {
      // A department's own values are for the last level of its path.
      const bool Own = I + 1 == Path.size() && (Free || Object == obDepartment);
      // For a top level Key(0) binds NULL, which is read back as 0, so the key in Departments is
      // the same in this import and the next.
      Department = InsDepartment.Key({Key(Higher), Path[I],
                                      Own ? Text(V("DepartmentSynonym")) : Text(QString()),
                                      Own ? DepartmentOrder : QVariant(QMetaType(QMetaType::Int))});
      Departments.insert(K, Department);
      // An empty list marks the new department as already read, which spares a query for its
      // workplaces.
      Workplaces.insert(Department, {});
      Added_("подразделение", "подразделений");
    }
    Higher = Department;
  }
  if (!WorkplaceName.isEmpty() && Workplace == 0) {
    // Fetched before the INSERT, so that a list read now does not hold the new workplace before it
    // is put in below.
    QHash<QString, int>& Known = WorkplacesOf(Department);
    Workplace = InsWorkplace.Key({Department, WorkplaceName, Text(V("Phone")), Key(UserId),
                                  Text(V("WorkplaceSynonym")), WorkplaceOrder});
    Known.insert(Fold(WorkplaceName), Workplace);
    // As with departments, a new workplace is known to have no devices.
    Devices.insert(Workplace, {});
    Added_("рабочее место", "рабочих мест");
  }
  if (HasDevice && Device == 0) {
    // The list is read before the INSERT; read after it, the new device would stand in it twice.
    QList<TDevice>& Known = DevicesOf(Workplace);
    Device = InsDevice.Key({Workplace, DeviceKindId, Text(V("DeviceName")), Text(V("NetworkName")),
                            Text(V("ItNumber")), Text(V("Depreciation")), Used, NeedPrevention,
                            Prevented, Express, Printing, Text(V("Description")), OnLine});
    Known.append({Device, DeviceKindId, Fold(V("DeviceName")), Fold(V("ItNumber"))});
    Added_("устройство", "устройств");
  }
  int Document = 0;
  if (HasDocument) {
    // The four parts together identify a document. The separator keeps them apart, so that kind
    // "A" with number "12" cannot run into its neighbours.
    const QString K =
        QStringList{DocKindId, V("DocNumber"), DocDay.toString(), QString::number(SupplierId)}.join(
            QChar(0x1F));
    // Rows of one delivery usually repeat the document; the first finds or adds it and the others
    // take it from here.
    Document = Documents.value(K);
    if (Document == 0) {
      QSqlQuery& Q = SelDocuments.Run({DocKindId, V("DocNumber")});
      // Days are compared without the time, and two missing dates are equal. A document without a
      // client reads as 0 while an unnamed supplier is -1, hence the max.
      while (Document == 0 && Q.next())
        if (Q.value(1).toDate() == DocDay.toDate() && Q.value(2).toInt() == std::max(SupplierId, 0))
          Document = Q.value(0).toInt();
    }
    if (Document == 0) {
      Document = InsDocument.Key(
          {DocKindId, Text(V("DocNumber")), DocDay, Key(SupplierId), Text(V("DocNote"))});
      Added_("документ", "документов");
    }
    // Kept for a document found in the database too, so the next row need not ask again.
    Documents.insert(K, Document);
  }
  if (HasComponent && Component == 0) {
    // A component put into a device without a date counts as installed now; one outside a device
    // keeps the date empty.
    const QVariant Installed =
        !Set.isNull() || Device == 0 ? Set : QVariant(QDateTime::currentDateTime());
    // The order is that of the columns in InsComponent; a value moved here would land in another
    // column.
    InsComponent.Key({Key(Device), ComponentKindId, Model, Text(V("Serial")), Made, Warranty,
                      Installed, Key(Document), Price, Text(V("NumberSeller")), Sold,
                      Text(V("CmplNumber")), Position});
    Added_("комплектующее", "комплектующих");
  }
  if (!New.isEmpty()) {
    Res.Outcome = oAdded;
    // The message names a kind of object once, though the totals count all: two new departments
    // are "подразделение" here and 2 there.
    New.removeDuplicates();
    Res.Message = QStringLiteral("Добавлено: %1.").arg(New.join(QStringLiteral(", ")));
  } else {
    Res.Message = QStringLiteral("Всё уже есть в реестре.");
  }
  return Res;
}

} // namespace Import
