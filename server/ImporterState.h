/*
 * Holds what lasts from one row to the next: prepared statements and maps from folded names to
 * keys. The constructor reads the catalogues and departments whole, while workplaces, devices and
 * models are read for one parent when first asked for. The helpers turn text and keys into values
 * to bind and throw a refusal when a value will not do. Lookups see the maps and not the database,
 * so code that inserts a row must also put it into the matching map.
 */
#pragma once

// What the import of rows keeps while it runs: the statements it repeats,
// the catalogues and places it has met, and the reading of values.

#include "Import.h"

#include "Connection.h"
#include "Exceptions.h"
#include "FieldType.h"
#include "Variant.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>
#include <tuple>

namespace Import {

// Trims the ends and makes inner runs of whitespace one space before folding, so "Рабочее   место
// " and "рабочее место" are one name. Map keys and the texts compared with them must both pass
// through here.
inline QString Fold(const QString& Text) {
  return TBackEnd::FoldText(Text.simplified());
}

// The first entry of a name wins: the register's oldest of that name.
template <typename K> void Keep(QHash<QString, K>& In, const QVariant& Name, const K& Key) {
  // Writes back the key already there, or the new one if there is none: "Монитор" kept with 3 and
  // then with 9 stays 3. Calls must therefore come in the order of precedence. Null names are
  // passed over.
  if (!Name.isNull()) In.insert(Fold(Name.toString()), In.value(Fold(Name.toString()), Key));
}

// A row's refusal: the field it is about and why.
struct ERow {
  // The field's name and not its caption; TImporter::Row translates it.
  QString Field;
  QString Message;
};

// Marked noreturn so that callers may go on as if the condition had been settled, with no return
// after the call.
[[noreturn]] inline void Refuse(const char* Field, const QString& Message) {
  throw ERow{QLatin1String(Field), Message};
}

// A statement prepared once and run for many rows.
class TStatement {
public:
  // Only stores the text; nothing is sent to the database until the first Run. The connection is
  // held by reference and must outlive the statement.
  TStatement(TConnection& Db, QString Sql) : FDb(Db), FSql(std::move(Sql)) {}

  // The result belongs to the statement: running it again replaces the rows, so read what is
  // needed before the next Run. Values are bound by position and must be as many as the question
  // marks, in their order.
  QSqlQuery& Run(const QVariantList& Binds) {
    if (!FPrepared) {
      FQuery = QSqlQuery(FDb.Database());
      // Rows are read once from first to last, so the driver need not keep them; this has to be
      // set before the query is executed.
      FQuery.setForwardOnly(true);
      if (!FQuery.prepare(FSql)) FDb.RaiseError(FQuery.lastError());
      FPrepared = true;
    }
    // Each value passes through the backend's conversion, which lets the callers build the same
    // binds for any database.
    for (int I = 0; I < Binds.size(); ++I)
      FQuery.bindValue(I, FDb.BackEnd().ToDriver(Binds[I]));
    if (!FQuery.exec()) FDb.RaiseError(FQuery.lastError());
    return FQuery;
  }

  // The key an INSERT … RETURNING gave.
  int Key(const QVariantList& Binds) {
    // For statements that return a key in their first column; InsDocKind returns none and is
    // called through Run.
    QSqlQuery& Q = Run(Binds);
    Q.next();
    const int Key = Q.value(0).toInt();
    // Lets the result go once the key is copied, so that it does not stay open until the
    // statement's next use.
    Q.finish();
    return Key;
  }

private:
  TConnection& FDb;
  QString FSql;
  QSqlQuery FQuery;
  bool FPrepared = false;
};

// Blank text is stored as NULL and not as an empty string.
inline QVariant Text(const QString& Value) {
  return Value.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(Value);
}

// Both "not named" (-1) and "none" (0) become NULL, so callers can pass their key without a test.
inline QVariant Key(int Id) {
  return Id > 0 ? QVariant(Id) : QVariant(QMetaType(QMetaType::Int));
}

// A day as a spreadsheet writes it: 31.12.2024, 31.12.24, 2024-12-31.
inline std::optional<QDate> ParseDay(const QString& Text) {
  // Formats are tried in this order and the first that gives a real date wins. "31.12.24" fails
  // both four-digit forms and is read by the third as 1924; "31.02.2024" is no date in any of
  // them.
  for (const char* Format : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "yyyy-MM-dd"}) {
    QDate D = QDate::fromString(Text, QLatin1String(Format));
    if (D.isValid()) {
      // The turn is at 1950: a two-digit 49 becomes 2049, while 50 stays 1950.
      if (D.year() < 1950) D = D.addYears(100); // "24" is 2024, not 1924
      return D;
    }
  }
  // Reports failure to the caller, which knows the field to name in the refusal.
  return std::nullopt;
}

// What is needed to recognise a device of a workplace. Name and number are folded once on entry,
// so rows are compared without folding them again.
struct TDevice {
  int Id;
  int Kind;
  QString Name;   // folded
  QString Number; // folded
};

// A model as it is matched within its kind. A model stored without a producer is read with
// Producer 0.
struct TModel {
  int Id;
  int Producer;
  QString Name;   // folded
  QString Number; // folded
};

// Lives as long as the importer. The statements and maps are shared by all its rows, which is how
// a row comes to see what earlier rows added.
struct TImporter::TState {
  TConnection& Db;
  // Whether missing catalogue entries may be added; places and devices are added without asking
  // it.
  bool Create;
  TAdded Added;

  // Folded name to key. Kinds and firms are entered under both their full and short names, so
  // either finds them.
  QHash<QString, int> DeviceKinds, ComponentKinds, Firms, Users, Logins, Trademarks;
  // Document kinds have text keys, and their values here also tell which codes are taken.
  QHash<QString, QString> DocKinds;
  QHash<QString, int> Departments; // "parent|name" → key
  // By department. A department missing here has not been read yet; one with an empty map has been
  // read and has no workplaces. Devices and Models work the same way.
  QHash<int, QHash<QString, int>> Workplaces;
  QHash<int, QList<TDevice>> Devices;
  QHash<int, QList<TModel>> Models;
  // Filled with the documents rows have met and never loaded in advance; Do builds the key.
  QHash<QString, int> Documents;

  TStatement InsKind, InsFirm, InsDocKind, InsModel, InsUser, InsDepartment, InsWorkplace,
      InsDevice, InsDocument, InsComponent, InsTrademark, SelWorkplaces, SelDevices, SelModels,
      SelDocuments, SelSerial, SelModelKinds;

  // The question marks stand in the order in which Do passes its values, so a column and its bind
  // must move together. COALESCE gives a device its defaults for blank cells, such as 1 for
  // "Used", and the false literal is written as the backend spells it. The catalogues are read
  // last, when all members are ready.
  TState(TConnection& D, bool C)
      : Db(D), Create(C),
        InsKind(D, QStringLiteral(R"(INSERT INTO "Kind" ("KindType", "KindName", "ShortName",
            "KindOrder", "KindImage") VALUES (?, ?, ?, ?, ?) RETURNING "IdKind")")),
        InsFirm(D, QStringLiteral(R"(INSERT INTO "Client" ("ClntNameFull", "ClntNameShort",
            "Trademark") VALUES (?, ?, ?) RETURNING "IdClient")")),
        InsDocKind(D, QStringLiteral(R"(INSERT INTO "DocKind" ("ID", "Name") VALUES (?, ?))")),
        InsModel(D, QStringLiteral(R"(INSERT INTO "Model" ("ModlKind", "ModlIdProducer",
            "ModlName", "ModlParametersValue", "ModlNumber", "ModlNote", "ModlNameOnly",
            "ModlWeight") VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING "IdModel")")),
        InsUser(D, QStringLiteral(
                       R"(INSERT INTO "User" ("Name", "Login") VALUES (?, ?) RETURNING "ID")")),
        InsDepartment(D, QStringLiteral(R"(INSERT INTO "Department" ("DprtIdHigher", "DprtName",
            "Synonym", "DprtOrder") VALUES (?, ?, ?, ?) RETURNING "IdDepartment")")),
        InsWorkplace(D, QStringLiteral(R"(INSERT INTO "Workplace" ("WrkpIdDepartment",
            "WrkpName", "Phone", "User", "Synonym", "WrkpOrder") VALUES (?, ?, ?, ?, ?, ?)
            RETURNING "IdWorkplace")")),
        InsDevice(D, QStringLiteral(R"(INSERT INTO "DeviceUnit" ("DevcIdWorkplace", "DevcIdKind",
            "DevcName", "Domain", "DevcNumber", "Depreciation", "Used", "PreventionNeed",
            "Prevention", "PreventionExpress", "DevcPrinting", "DevcDescription", "OnLine")
            VALUES (?, ?, ?, ?, ?, ?, COALESCE(?, 1), COALESCE(?, %1), ?, COALESCE(?, %1),
            COALESCE(?, %1), ?, ?) RETURNING "IdDevice")")
                         .arg(D.BackEnd().BooleanLiteral(false))),
        InsDocument(D, QStringLiteral(R"(INSERT INTO "Document" ("DocKind", "DocNumber",
            "DocDate", "DocClient", "Note") VALUES (?, ?, ?, ?, ?) RETURNING "IdDocument")")),
        InsComponent(D, QStringLiteral(R"(INSERT INTO "CompleteSet" ("CmplIdDevice",
            "ModelKind", "CmplIdModel", "NumberManufact", "DateManufact", "Warranty",
            "CmplDateSet", "DocumentId", "Price", "NumberSeller", "DateSeller", "CmplNumber",
            "DocumentPosition") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
            RETURNING "IdComponent")")),
        InsTrademark(
            D, QStringLiteral(R"(INSERT INTO "Trademark" ("Name") VALUES (?) RETURNING "ID")")),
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

  // Fills the maps through Keep, mostly in the order of keys, so that the lowest key has a
  // disputed name. Full and short names compete alike: a short name of kind 2 wins over the same
  // full name of kind 5.
  void LoadCatalogues() {
    QSqlQuery Q = Db.Execute(QStringLiteral(
        R"(SELECT "IdKind", "KindType", "KindName", "ShortName" FROM "Kind" ORDER BY "IdKind")"));
    // A model may be of any kind, a device's kind too; a name both a device
    // kind and another kind bear is the other's among the models'.
    QList<std::tuple<int, QVariant, QVariant>> OfDevices;
    while (Q.next()) {
      if (Q.value(1).toString() == u"D") {
        Keep(DeviceKinds, Q.value(2), Q.value(0).toInt());
        Keep(DeviceKinds, Q.value(3), Q.value(0).toInt());
        OfDevices.append({Q.value(0).toInt(), Q.value(2), Q.value(3)});
      } else {
        Keep(ComponentKinds, Q.value(2), Q.value(0).toInt());
        Keep(ComponentKinds, Q.value(3), Q.value(0).toInt());
      }
    }
    // If "Принтер" is device kind 3 and component kind 7, ComponentKinds already has 7 and keeps
    // it, while DeviceKinds has 3.
    for (const auto& [Id, Name, Short] : OfDevices) {
      Keep(ComponentKinds, Name, Id);
      Keep(ComponentKinds, Short, Id);
    }
    Q = QSqlQuery(); // the last result let go before the next is sent
    Q = Db.Execute(QStringLiteral(
        R"(SELECT "IdClient", "ClntNameFull", "ClntNameShort" FROM "Client" ORDER BY "IdClient")"));
    while (Q.next()) {
      Keep(Firms, Q.value(1), Q.value(0).toInt());
      Keep(Firms, Q.value(2), Q.value(0).toInt());
    }
    Q = QSqlQuery(); // the last result let go before the next is sent
    Q = Db.Execute(QStringLiteral(R"(SELECT "ID", "Name" FROM "DocKind")"));
    while (Q.next())
      Keep(DocKinds, Q.value(1), Q.value(0).toString());
    Q = QSqlQuery(); // the last result let go before the next is sent
    Q = Db.Execute(QStringLiteral(R"(SELECT "ID", "Login", "Name" FROM "User" ORDER BY "ID")"));
    while (Q.next()) {
      Keep(Logins, Q.value(1), Q.value(0).toInt());
      Keep(Users, Q.value(2), Q.value(0).toInt());
    }
    Q = QSqlQuery(); // the last result let go before the next is sent
    Q = Db.Execute(QStringLiteral(R"(SELECT "ID", "Name" FROM "Trademark" ORDER BY "ID")"));
    while (Q.next())
      Keep(Trademarks, Q.value(1), Q.value(0).toInt());
    Q = QSqlQuery(); // the last result let go before the next is sent
    Q = Db.Execute(QStringLiteral(
        R"(SELECT "IdDepartment", "DprtIdHigher", "DprtName" FROM "Department"
           ORDER BY "IdDepartment")"));
    // A top department has NULL for its parent, which reads as 0 and gives keys like "0|завод".
    while (Q.next())
      Departments.insert(DepartmentKey(Q.value(1).toInt(), Fold(Q.value(2).toString())),
                         Q.value(0).toInt());
  }

  // The name must be folded already. The parent's number is part of the key, so "5|цех" and
  // "8|цех" are different departments. The number comes first, so a bar within the name does no
  // harm.
  static QString DepartmentKey(int Higher, const QString& Name) {
    return QString::number(Higher) + QLatin1Char('|') + Name;
  }

  // Reads the department's workplaces once and answers from memory after that. The reference is to
  // the map's own entry: add new workplaces through it, and do not hold it while other departments
  // are put into Workplaces.
  QHash<QString, int>& WorkplacesOf(int Department) {
    auto It = Workplaces.find(Department);
    if (It != Workplaces.end()) return *It;
    // Creates the entry, so a department without workplaces is remembered as read too.
    QHash<QString, int>& L = Workplaces[Department];
    QSqlQuery& Q = SelWorkplaces.Run({Department});
    while (Q.next())
      L.insert(Fold(Q.value(1).toString()), Q.value(0).toInt());
    return L;
  }

  // The same reading on first use, for the devices of one workplace.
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

  // Read by kind, so a new model must be added to the list of the kind it is stored with.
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
    // The map is searched by the folded name, while the refusal shows the name as the row has it.
    const auto It = In.constFind(Fold(Name));
    if (It != In.constEnd()) return *It;
    if (!Create)
      Refuse(Field, QStringLiteral("%1 «%2» нет в справочнике. Добавьте запись или разрешите "
                                   "импорту добавлять недостающие записи справочников.")
                        .arg(What, Name));
    // The empty value of the key's type: 0 for numeric keys, an empty string for document kinds.
    // The caller takes it as the order to insert.
    return K();
  }

  void CheckSize(const char* Field, const QString& Value, const char* Table, const char* Column) {
    // A column that is not found, or has no size, sets no limit and the value passes.
    const TColumnInfo* C = Db.TableInfo(QLatin1String(Table)).Find(QLatin1String(Column));
    // Counted as the database counts: characters, not UTF-16 units.
    if (C && C->Size > 0 && TextLength(Value) > C->Size)
      Refuse(Field, QStringLiteral("Значение длиннее %1 знаков: «%2».").arg(C->Size).arg(Value));
  }

  // A free one-letter key for a new document kind.
  QString FreeDocKindKey() const {
    // Tried in this order, 36 in all: with "A" and "B" taken the answer is "C", and digits come
    // after "Z".
    const QString Letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    for (const QChar C : Letters)
      if (!std::any_of(DocKinds.cbegin(), DocKinds.cend(),
                       [&](const QString& K) { return K == QString(C); }))
        return QString(C);
    // All are taken; the caller must test for this empty string and refuse the row.
    return QString();
  }

  TResult Do(const TRow& R);
};

} // namespace Import
