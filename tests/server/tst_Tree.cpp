// The placement tree's procedures: loading, bookmarks, the component list,
// deleting, ordering and cloning.
#include "Exceptions.h"
#include "ServerFixture.h"

#include <QHash>

namespace {

// One row of LoadTree. Ids come from separate tables for departments, workplaces and devices, so
// an Id names an object only together with its Kind letter: D, W or V.
struct TRow {
  QString Kind;
  int Id;
  // Id of the parent, 0 at a root. The parent's letter is implied by Kind: a device (V) hangs
  // under a workplace, a workplace or a department under a department.
  int Higher;
  QString Caption;
};

// Load and Captions open LoadTree anew on each call, so a test can write, read, write again and
// see the tree as it then stands.
class Tree : public TServerTest {
protected:
  // Rows keep the order in which the procedure returns them, and the order tests rest on that. The
  // braces fill TRow by position, so its fields and these reads must stay in step.
  QList<TRow> Load() {
    auto T = Open("LoadTree");
    QList<TRow> R;
    for (T->First(); !T->Eof(); T->Next())
      R.append({T->FieldByName("Kind")->AsString(), T->FieldByName("ID")->AsInteger(),
                T->FieldByName("Higher")->AsInteger(), T->FieldByName("Caption")->AsString()});
    return R;
  }
  // Captions of one kind in tree order, without sorting here, so comparing the result with a list
  // also checks the procedure's own ordering.
  QStringList Captions(const QString& Letter) {
    QStringList R;
    for (const TRow& Row : Load())
      if (Row.Kind == Letter) R.append(Row.Caption);
    return R;
  }
};

} // namespace

// GoogleTest runs a TEST_P body only for a suite that has been instantiated with parameters; here
// the parameters are the database engines.
VX_INSTANTIATE_ENGINES(Tree);

TEST_P(Tree, LoadTreeListsEveryParentBeforeItsChildren) {
  const int Pc = Kind(QStringLiteral("ПК"));
  const int Top = Department(QStringLiteral("Администрация"));
  const int Mid = Department(QStringLiteral("Приёмная"), Top);
  const int Deep = Department(QStringLiteral("Архив приёмной"), Mid);
  const int Other = Department(QStringLiteral("Бухгалтерия"));
  // Created before W1 and then given order 5, so the order of creation cannot produce the sequence
  // expected further down.
  const int W2 = Workplace(Mid, QStringLiteral("Секретарь"));
  const int W1 = Workplace(Mid, QStringLiteral("Делопроизводитель"));
  Db->Execute(QStringLiteral(R"(UPDATE "Workplace" SET "WrkpOrder" = 5 WHERE "IdWorkplace" = ?)"),
              {W2});
  // "бета" goes in first, so a list in order of insertion would fail the check by name.
  Device(W2, Pc, QStringLiteral("бета"));
  Device(W2, Pc, QStringLiteral("Альфа"));
  Device(W2, Pc, QStringLiteral("альфа-2"));
  Workplace(Deep, QStringLiteral("Архивариус"));
  Workplace(Other, QStringLiteral("Кассир"));
  // Two departments that name each other: no root reaches them.
  const int LoopA = Department(QStringLiteral("Петля А"));
  // A loop cannot be inserted in one go, as each department needs the other's id. LoopB is made
  // under LoopA, then LoopA is put under LoopB.
  const int LoopB = Department(QStringLiteral("Петля Б"), LoopA);
  Db->Execute(
      QStringLiteral(R"(UPDATE "Department" SET "DprtIdHigher" = ? WHERE "IdDepartment" = ?)"),
      {LoopB, LoopA});

  const QList<TRow> Rows = Load();
  // Six departments counting the two in the loop, four workplaces and three devices. A row listed
  // twice or left out changes the sum.
  EXPECT_EQ(Rows.size(), 6 + 4 + 3);
  // Used as a set of letter and id, such as "D3"; the stored 1 is not read.
  QHash<QString, int> Seen;
  for (const TRow& R : Rows) {
    // Roots have no parent to look for. In a loop one of the rows has to come before its parent,
    // and the test settles that this is LoopA; LoopB gets no exemption and must follow it.
    if (R.Higher != 0 && !(R.Kind == u"D" && R.Id == LoopA)) {
      EXPECT_TRUE(Seen.contains((R.Kind == u"V" ? QStringLiteral("W") : QStringLiteral("D")) +
                                QString::number(R.Higher)))
          << "parent after child: " << R.Caption.toStdString();
    }
    // Added only after the check, so a row cannot count as its own parent.
    Seen.insert(R.Kind + QString::number(R.Id), 1);
  }
  EXPECT_EQ(Rows.first().Caption, QStringLiteral("Администрация"));
  EXPECT_EQ(Rows.first().Higher, 0);
  const QStringList Places = Captions(QStringLiteral("W"));
  EXPECT_LT(Places.indexOf(QStringLiteral("Делопроизводитель")),
            Places.indexOf(QStringLiteral("Секретарь")))
      << "by WrkpOrder";
  // A device's caption is its kind's name, a space and its own name.
  EXPECT_EQ(Captions(QStringLiteral("V")),
            (QStringList{QStringLiteral("ПК Альфа"), QStringLiteral("ПК альфа-2"),
                         QStringLiteral("ПК бета")}))
      << "devices by name, case ignored";
  // LoopA needs no check of its own: LoopB passed the parent check above only if LoopA had been
  // seen.
  EXPECT_TRUE(Seen.contains(QStringLiteral("D%1").arg(LoopB)))
      << "departments in a loop are listed";
  (void)W1;
}

TEST_P(Tree, DevicesKeepTheirSortKeyOnEveryWrite) {
  const int Pc = Kind(QStringLiteral("ПК"));
  const int Place = Workplace(Department(QStringLiteral("Отдел")), QStringLiteral("Стол"));
  // Starts as "Ёж" and is renamed below, so a key written only on insertion would still hold the
  // old name.
  const int Renamed = Device(Place, Pc, QStringLiteral("Ёж"));
  for (const char* Name : {"жук", "Ель", "apple", "Zebra"})
    Device(Place, Pc, QString::fromUtf8(Name));
  // The statement sets DevcName alone. The key read back next must have followed the name without
  // being mentioned here.
  Db->Execute(QStringLiteral(R"(UPDATE "DeviceUnit" SET "DevcName" = ? WHERE "IdDevice" = ?)"),
              {QStringLiteral("ЯЩИК"), Renamed});
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "DevcSortKey" FROM "DeviceUnit" WHERE "IdDevice" = ?)"),
                  {Renamed})
                .toString(),
            QStringLiteral("ящик"));
  // Folded alike on both engines, then compared character by character.
  EXPECT_EQ(
      Captions(QStringLiteral("V")),
      (QStringList{QStringLiteral("ПК apple"), QStringLiteral("ПК Zebra"), QStringLiteral("ПК Ель"),
                   QStringLiteral("ПК жук"), QStringLiteral("ПК ЯЩИК")}));
}

TEST_P(Tree, LoadTreeWalksAChainDeeperThanAnyStack) {
  // Each department under the one before: a recursive walk overflows here.
  // Their order is given, as each is the only one of its level.
  constexpr int Depth = 60000, First = 1000001;
  // The recursive query yields the ids 1000001 to 1060000. The first gets no parent and each other
  // one gets the id just below its own, so the expected position of a row can be computed from its
  // id.
  Db->Execute(QStringLiteral(
                  R"(INSERT INTO "Department" ("IdDepartment", "DprtIdHigher", "DprtName",
                      "DprtOrder")
                      WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)
                      SELECT i, CASE WHEN i = %1 THEN NULL ELSE i - 1 END, 'Уровень ' || i, 1 FROM n)")
                  .arg(First)
                  .arg(First + Depth - 1));
  const int Bottom = Workplace(First + Depth - 1, QStringLiteral("Самое дно"));

  const QList<TRow> Rows = Load();
  // 60000 departments and the one workplace. This is an ASSERT because the loop below indexes Rows
  // up to Depth - 1.
  ASSERT_EQ(Rows.size(), Depth + 1);
  // ASSERT stops at the first level out of place instead of reporting thousands that follow from
  // it.
  for (int I = 0; I < Depth; ++I)
    ASSERT_EQ(Rows[I].Id, First + I) << "each level right after the one above it";
  EXPECT_EQ(Rows.last().Kind, QStringLiteral("W"));
  EXPECT_EQ(Rows.last().Id, Bottom);
}

TEST_P(Tree, BookmarksAreTheUsersOwnLatestFirst) {
  // The first argument picks the action: 1 adds or refreshes a bookmark, 2 marks one as used, 3
  // removes one, and 4 is refused with an error.
  Run("ExecFavorite", {1, "D1", "Администрация"});
  Run("ExecFavorite", {1, "W7", "Кассир"});
  Run("ExecFavorite", {1, "V3", "ПК"});
  EXPECT_EQ(Column("GridFavorite", {}, "KeyObject"), (QVariantList{"V3", "W7", "D1"}));
  Run("ExecFavorite", {1, "D1", "Дирекция"});
  EXPECT_EQ(Column("GridFavorite", {}, "Name"), (QVariantList{"Дирекция", "ПК", "Кассир"}))
      << "adding a key that exists refreshes its name and makes it first";
  // Use moves a key to the front and needs no name: D1, V3, W7 becomes W7, D1, V3.
  Run("ExecFavorite", {2, "W7"});
  EXPECT_EQ(Column("GridFavorite", {}, "KeyObject"), (QVariantList{"W7", "D1", "V3"}));
  // Using a key that is not bookmarked adds nothing. The list read after the removal of D1 would
  // otherwise show W99.
  Run("ExecFavorite", {2, "W99"});
  Run("ExecFavorite", {3, "D1"});
  EXPECT_EQ(Column("GridFavorite", {}, "KeyObject"), (QVariantList{"W7", "V3"}));
  EXPECT_THROW(Run("ExecFavorite", {4, "W7"}), EDatabaseError);

  // Another user sees none of them.
  Db->Execute(QStringLiteral(R"(INSERT INTO "Favorite" ("UserName", "KeyObject", "Name", "Used")
          VALUES ('someone else', 'D5', 'чужая', 100))"));
  // Still the two left above, although the table now holds three rows.
  EXPECT_EQ(Column("GridFavorite", {}, "KeyObject").size(), 2);
}

TEST_P(Tree, ComponentListByClass) {
  const int Pc = Kind(QStringLiteral("ПК"));
  // The letter is the class that GridCompleteSet filters by. One component of class H and one of
  // class S let each list show that it leaves the other out.
  const int Ram = Kind(QStringLiteral("Оперативная память"), "H");
  const int Os = Kind(QStringLiteral("ОС"), "S");
  const int V = Device(Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Техник")), Pc,
                       QStringLiteral("ПК"));
  const int M = Model(Ram, QStringLiteral("DDR4"));
  Db->Execute(
      QStringLiteral(R"(UPDATE "Model" SET "ModlParametersValue" = '8 ГБ' WHERE "IdModel" = ?)"),
      {M});
  const int C1 = Component(V, M);
  Db->Execute(QStringLiteral(
                  R"(UPDATE "CompleteSet" SET "NumberManufact" = 'SN1', "DocumentPosition" = 3
                      WHERE "IdComponent" = ?)"),
              {C1});
  Component(V, Model(Os, QStringLiteral("Astra")));
  auto H = Open("GridCompleteSet", {V, "H"});
  ASSERT_EQ(H->RecordCount(), 1);
  EXPECT_EQ(H->FieldByName("ID")->AsInteger(), C1);
  EXPECT_EQ(H->FieldByName("Kind")->AsString(), QStringLiteral("Оперативная память"));
  // The Model column joins the model's name and its parameters with a comma.
  EXPECT_EQ(H->FieldByName("Model")->AsString(), QStringLiteral("DDR4, 8 ГБ"));
  EXPECT_EQ(H->FieldByName("Number")->AsString(), QStringLiteral("SN1"));
  EXPECT_EQ(H->FieldByName("Type")->AsString(), QStringLiteral("H"));
  // The component has a position within a document but no document, and the two fields are read
  // independently.
  EXPECT_TRUE(H->FieldByName("Document")->IsNull());
  // The field's type is checked, not only its value, so both engines must report the same one.
  EXPECT_EQ(H->FieldByName("DocumentPosition")->DataType(), ftSmallint);
  EXPECT_EQ(H->FieldByName("IDKind")->AsInteger(), Ram);
  EXPECT_EQ(H->FieldByName("IDModel")->AsInteger(), M);
  EXPECT_EQ(Open("GridCompleteSet", {V, "S"})->RecordCount(), 1);
  // A class without components gives an empty list, not an error.
  EXPECT_EQ(Open("GridCompleteSet", {V, "M"})->RecordCount(), 0);
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT COUNT(*) FROM "ComponentMove" WHERE "IdComponent" = ?)"), {C1})
          .toInt(),
      1)
      << "a new component starts its history of places";
}

TEST_P(Tree, DeletesRefuseWhileChildrenRemain) {
  const int Pc = Kind(QStringLiteral("ПК"));
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int Top = Department(QStringLiteral("Администрация"));
  const int Sub = Department(QStringLiteral("Приёмная"), Top);
  const int W = Workplace(Sub, QStringLiteral("Секретарь"));
  const int V = Device(W, Pc, QStringLiteral("ПК"));
  const int C = Component(V, Model(Ram, QStringLiteral("DDR4")));
  // Bookmarks the device, so that the empty list at the end shows the bookmark going with its
  // object.
  Run("ExecFavorite", {1, QString(QStringLiteral("V%1").arg(V)), "ПК"});

  // Each object here is blocked by exactly one kind of child: Top by Sub, Sub by the workplace,
  // the workplace by the device, the device by its component. The message must therefore name that
  // one reason.
  const struct {
    const char* Procedure;
    int Key;
    const char* Because;
  } Refusals[] = {{"DeleteDepartment", Top, "подчинённые подразделения"},
                  {"DeleteDepartment", Sub, "рабочие места"},
                  {"DeleteWorkPlace", W, "есть устройства"},
                  {"DeleteDeviceUnit", V, "комплектующие"}};
  // Caught by hand because EXPECT_THROW would not let the message text be examined.
  for (const auto& R : Refusals) {
    try {
      Run(R.Procedure, {R.Key});
      ADD_FAILURE() << R.Procedure << " deleted";
    } catch (const EDatabaseError& E) {
      EXPECT_TRUE(E.Message().contains(QString::fromUtf8(R.Because))) << E.what();
    }
  }
  // The component goes by plain SQL. After that each delete frees the next object up, so the four
  // calls work only in this order.
  Db->Execute(QStringLiteral(R"(DELETE FROM "CompleteSet" WHERE "IdComponent" = ?)"), {C});
  Run("DeleteDeviceUnit", {V});
  Run("DeleteWorkPlace", {W});
  Run("DeleteDepartment", {Sub});
  Run("DeleteDepartment", {Top});
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "Department")")).toInt(), 0);
  EXPECT_EQ(Column("GridFavorite", {}, "KeyObject").size(), 0)
      << "bookmarks of deleted objects go too";
  EXPECT_NO_THROW(Run("DeleteDeviceUnit", {V})) << "a missing object is simply gone";
}

TEST_P(Tree, MovesSwapWithTheNeighbourAndStopAtTheEnds) {
  const int D = Department(QStringLiteral("Отдел"));
  const int A = Workplace(D, QStringLiteral("A")), B = Workplace(D, QStringLiteral("B")),
            C = Workplace(D, QStringLiteral("C"));
  // A workplace of another department, which must not be taken for a neighbour when the last one
  // of this department is moved down.
  Workplace(Department(QStringLiteral("Другой")), QStringLiteral("Z"));
  // Reads the tree on each call. The first three workplaces are those of the first department, so
  // Z is cut off.
  const auto Order = [&] { return Captions(QStringLiteral("W")).mid(0, 3).join(QString()); };
  EXPECT_EQ(Order(), QStringLiteral("ABC"));
  Run("MoveTree", {"W", C, -1});
  EXPECT_EQ(Order(), QStringLiteral("ACB"));
  Run("MoveTree", {"W", A, -1});
  EXPECT_EQ(Order(), QStringLiteral("ACB")) << "the first stays first";
  Run("MoveTree", {"W", B, 1});
  EXPECT_EQ(Order(), QStringLiteral("ACB")) << "the last stays last";
  // Down by one place: A changes places with B, so ACB becomes CAB.
  Run("MoveTree", {"W", A, 1});
  EXPECT_EQ(Order(), QStringLiteral("CAB"));

  // The third department, after "Отдел" and "Другой". The first move only passes "Другой" and
  // leaves "Отдел" on top; the second brings it to the front.
  const int D2 = Department(QStringLiteral("Второй отдел"));
  Run("MoveTree", {"D", D2, -1});
  EXPECT_EQ(Captions(QStringLiteral("D")).first(), QStringLiteral("Отдел"));
  Run("MoveTree", {"D", D2, -1});
  EXPECT_EQ(Captions(QStringLiteral("D")).first(), QStringLiteral("Второй отдел"));

  const int K1 = Kind(QStringLiteral("Сканер")), K2 = Kind(QStringLiteral("Плоттер"));
  // One move puts K2 before K1; the repeat finds it first already and changes nothing.
  Run("MoveKind", {K2, -1});
  EXPECT_EQ(Column("LookKind", {"D"}, "ID"), (QVariantList{K2, K1}));
  Run("MoveKind", {K2, -1});
  EXPECT_EQ(Column("LookKind", {"D"}, "ID"), (QVariantList{K2, K1}));
}

TEST_P(Tree, CloneCopiesTheDeviceWithItsComponents) {
  const int Pc = Kind(QStringLiteral("ПК"));
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int W = Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Техник"));
  const int V = Device(W, Pc, QStringLiteral("рабочая станция"));
  // Domain is filled in so that its being null in the copy means it was left out, not that there
  // was nothing to copy.
  Db->Execute(QStringLiteral(R"(UPDATE "DeviceUnit" SET "Domain" = 'PC-001', "DevcNumber" =
      '104' WHERE "IdDevice" = ?)"),
              {V});
  const int C = Component(V, Model(Ram, QStringLiteral("DDR4")));
  Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "NumberManufact" = 'SN1', "Warranty"
      = 36 WHERE "IdComponent" = ?)"),
              {C});
  Run("CloneDevice", {V});
  // The copy is found as the highest id. Had no row been added, this would be V itself, which the
  // ASSERT below rules out before the other checks run on the wrong device.
  const int Copy = Value(QStringLiteral(R"(SELECT MAX("IdDevice") FROM "DeviceUnit")")).toInt();
  ASSERT_NE(Copy, V);
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "DevcIdWorkplace" FROM "DeviceUnit" WHERE "IdDevice" = ?)"),
            {Copy})
          .toInt(),
      W);
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "DevcName" FROM "DeviceUnit" WHERE "IdDevice" = ?)"), {Copy})
          .toString(),
      QStringLiteral("рабочая станция"));
  EXPECT_TRUE(
      Value(QStringLiteral(R"(SELECT "Domain" FROM "DeviceUnit" WHERE "IdDevice" = ?)"), {Copy})
          .isNull());
  auto Parts = Open("GridCompleteSet", {Copy, "H"});
  ASSERT_EQ(Parts->RecordCount(), 1);
  EXPECT_TRUE(Parts->FieldByName("Number")->IsNull())
      << "the serial number belongs to the original item";
  EXPECT_TRUE(
      Value(QStringLiteral(R"(SELECT "Warranty" FROM "CompleteSet" WHERE "CmplIdDevice" = ?)"),
            {Copy})
          .isNull())
      << "the warranty is the original item's";
  // The kind keeps a count of its devices: one for the original and one for the copy.
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "UsesDevice" FROM "Kind" WHERE "IdKind" = ?)"), {Pc}).toInt(),
      2);
  // An unknown id is an error here, unlike in the deletes, where it is accepted.
  EXPECT_THROW(Run("CloneDevice", {9999}), EDatabaseError);
}
