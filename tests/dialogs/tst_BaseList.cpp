// The base list dialog through a small kind list: browsing versus picking,
// "Выбрать" writing the caller's field, and the key remembered on closing.
#include "DBGrid.h"
#include "DataSource.h"
#include "DialogFixture.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "dgBaseList.h"

#include <QPushButton>
#include <QToolButton>

namespace {

// A list of the kinds of one class. It supplies the data set, one column and the value to hand
// back, and the base class does the rest: the buttons, the closing and the remembered key.
class TTestKindListDG : public TBASEListDG {
public:
  TDataSet* taKind;
  TTestKindListDG() : taKind(new TDataSet(this)) {
    taKind->SetCommandText(
        QStringLiteral(R"(SELECT * FROM "Kind" WHERE "KindType" = :KD ORDER BY "KindOrder")"));
    taKind->SetReadOnly(true);
    dsList->SetDataSet(taKind);
    grList->SetColumns({{QStringLiteral("KindName"), QStringLiteral("Наименование"), 230}});
  }
  // The field decides between browsing and picking and is set before the dialog is shown. Locate
  // comes after the opening because it needs rows to search; an ID of -1 matches none of them. The
  // result is true only when the dialog was left by choosing.
  static bool Run(const QString& Class, int ID, TField* Back) {
    auto* D = SingleDialog<TTestKindListDG>();
    D->SetField(Back);
    OpenWithParams(D->taKind, {Class});
    D->taKind->Locate(QStringLiteral("IdKind"), ID);
    return D->ShowModal();
  }

protected:
  bool HasBackHandler() const override { return true; }
  void BackClicked() override {
    // Hands the current row's key to the base class, which writes it into the field given to
    // SetField.
    SetBackValue(taKind->FieldByName(QStringLiteral("IdKind"))->Value());
  }
};

struct TButtons {
  bool Back, Insert, Edit, Delete;
};

// Finds the buttons by object name and type. btDelete is a QToolButton, so looking for a
// QPushButton of that name would not find it.
TButtons Read(QWidget* W) {
  return {ChildOf<QPushButton>(W, "btBack")->isEnabled(),
          ChildOf<QPushButton>(W, "btInsert")->isEnabled(),
          ChildOf<QPushButton>(W, "btEdit")->isEnabled(),
          ChildOf<QToolButton>(W, "btDelete")->isEnabled()};
}

} // namespace

using BaseList = TDialogTest;
VX_INSTANTIATE_ENGINES(BaseList);

TEST_P(BaseList, BrowsingAndPickingModes) {
  Kind(QStringLiteral("Монитор"), "D");
  // The braces set the flags to false, so they have known values even if a lambda does not run.
  TButtons Browsing{}, EmptyPick{};
  {
    TNextModal Helper([&](QWidget* W) {
      Browsing = Read(W);
      ChildOf<QPushButton>(W, "btExit")->click();
    });
    EXPECT_FALSE(TTestKindListDG::Run(QStringLiteral("D"), -1, nullptr));
  }
  EXPECT_FALSE(Browsing.Back) << "no return field: browsing";
  EXPECT_TRUE(Browsing.Insert && Browsing.Edit && Browsing.Delete);

  auto Caller = std::make_unique<TDataSet>();
  // No model has the key -1. The set is opened empty just to have a ModlKind field to pass as the
  // return field.
  Caller->SetCommandText(QStringLiteral(R"(SELECT * FROM "Model" WHERE "IdModel" = -1)"));
  Caller->Open();
  {
    TNextModal Helper([&](QWidget* W) {
      EmptyPick = Read(W);
      ChildOf<QPushButton>(W, "btExit")->click();
    });
    // The one kind stored is of class D, so asking for S gives an empty list.
    EXPECT_FALSE(TTestKindListDG::Run(QStringLiteral("S"), -1,
                                      Caller->FieldByName(QStringLiteral("ModlKind"))));
  }
  EXPECT_TRUE(EmptyPick.Back) << "a return field: picking, even with an empty list";
  EXPECT_TRUE(EmptyPick.Insert);
  // With no row there is nothing to edit or delete, while inserting and returning stay possible.
  EXPECT_FALSE(EmptyPick.Edit || EmptyPick.Delete);
}

TEST_P(BaseList, ChoosingWritesTheCallersFieldAndLeavesItEditing) {
  Kind(QStringLiteral("Монитор"), "D");
  const int Printer = Kind(QStringLiteral("Принтер"), "D");
  auto Caller = std::make_unique<TDataSet>();
  // Again an empty set, this time because a field cannot be written without a record: the write
  // has to start one.
  Caller->SetCommandText(QStringLiteral(R"(SELECT * FROM "DeviceUnit" WHERE "IdDevice" = -1)"));
  Caller->Open();
  TField* Field = Caller->FieldByName(QStringLiteral("DevcIdKind"));
  {
    TNextModal Helper([&](QWidget* W) {
      // Rows count from 0, so with Монитор created first, row 1 is Принтер.
      ChildOf<TDBGrid>(W, "grList")->Model()->SetCurrentRow(1);
      ChildOf<QPushButton>(W, "btBack")->click();
    });
    EXPECT_TRUE(TTestKindListDG::Run(QStringLiteral("D"), -1, Field));
  }
  EXPECT_EQ(Field->AsInteger(), Printer);
  EXPECT_EQ(Caller->State(), dsInsert) << "the caller's empty set took a new record, ready to save";
  // The dialog's Tag holds the key of the row it was closed on.
  EXPECT_EQ(SingleDialog<TTestKindListDG>()->Tag(), Printer);

  // The same field again keeps picking; "Выход" still remembers the current entry.
  bool Back = false;
  {
    // Opens on Принтер, moves to Монитор and leaves without choosing. The Tag and the field now
    // have to differ, which shows that the Tag follows the current row and the field only a
    // choice.
    TNextModal Helper([&](QWidget* W) {
      Back = ChildOf<QPushButton>(W, "btBack")->isEnabled();
      ChildOf<TDBGrid>(W, "grList")->Model()->SetCurrentRow(0);
      ChildOf<QPushButton>(W, "btExit")->click();
    });
    EXPECT_FALSE(TTestKindListDG::Run(QStringLiteral("D"), Printer, Field));
  }
  EXPECT_TRUE(Back);
  // The key of Монитор was not kept when it was created, so it is looked up by name.
  EXPECT_EQ(
      SingleDialog<TTestKindListDG>()->Tag(),
      Value(QStringLiteral(R"(SELECT "IdKind" FROM "Kind" WHERE "KindName" = 'Монитор')")).toInt());
  EXPECT_EQ(Field->AsInteger(), Printer) << "leaving with Выход changes nothing";
}
