// The chain and lookup modules.
#include "DBControls.h"
#include "DataSource.h"
#include "DialogFixture.h"
#include "dmChainData.h"
#include "dmLookUpData.h"

#include <QKeyEvent>

using Modules = TDialogTest;
VX_INSTANTIATE_ENGINES(Modules);

// Sets one link of the chain at a time and checks which of the others follow, which stay and what
// a missing row leaves behind.
TEST_P(Modules, ChainRulesForMissingRowsAndNulls) {
  TdmChain Chain;
  const int Pc = Kind(QStringLiteral("ПК"), "D");
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  // The memory stick is a model of kind ОЗУ inside a device of kind ПК. The kind therefore differs
  // by the way it is reached, through the component or through the device.
  const int Stick = Model(Ram, QStringLiteral("DDR4"));
  const int Dep = Department(QStringLiteral("ОИТ"));
  const int Wp = Workplace(Dep, QStringLiteral("Техник"));
  const int Dev = Device(Wp, Pc, QStringLiteral("ПК-1"));
  const int Cm = Component(Dev, Stick);

  Chain.SetComponent(Cm);
  EXPECT_EQ(Chain.Component(), Cm);
  EXPECT_EQ(Chain.Device(), Dev);
  EXPECT_EQ(Chain.Model(), Stick);
  EXPECT_EQ(Chain.Kind(), Ram);
  EXPECT_EQ(Chain.KindType(), QStringLiteral("H"));
  EXPECT_EQ(Chain.Document(), 0) << "no incoming document reads as 0";
  EXPECT_EQ(Chain.DocumentPosition(), 0);
  EXPECT_EQ(Chain.Producer(), 0);

  Chain.SetDevice(Dev);
  EXPECT_EQ(Chain.Workplace(), Wp);
  EXPECT_EQ(Chain.Department(), Dep);
  EXPECT_EQ(Chain.Kind(), Pc);
  EXPECT_EQ(Chain.Model(), Stick) << "setting the device leaves the model";

  // No row has the key 9999. The chain then holds 0 and not the unknown key, and still gives a
  // kind type.
  Chain.SetKind(9999);
  EXPECT_EQ(Chain.Kind(), 0);
  EXPECT_EQ(Chain.KindType(), QStringLiteral("D")) << "an unknown kind counts as a device kind";
  // An unknown model clears the kind as well, and here the type ends up empty, unlike the D after
  // an unknown kind.
  Chain.SetModel(9999);
  EXPECT_EQ(Chain.Model(), 0);
  EXPECT_EQ(Chain.Kind(), 0);
  EXPECT_EQ(Chain.KindType(), QString());
  Chain.SetWorkplace(Wp);
  EXPECT_EQ(Chain.Department(), Dep);
  // No department 77 was created, yet the value is kept as given and the workplace found before
  // stays.
  Chain.SetDepartment(77);
  Chain.SetDocument(5);
  Chain.SetKindType(QStringLiteral("M"));
  EXPECT_EQ(Chain.Department(), 77);
  EXPECT_EQ(Chain.Workplace(), Wp) << "setters that only store touch nothing else";
  // The chain's data sets are closed again after the lookups, so no result is left open between
  // calls.
  for (TDataSet* D :
       {Chain.taComponent, Chain.taModel, Chain.taKind, Chain.taDevice, Chain.taWorkplace})
    EXPECT_FALSE(D->Active());
}

TEST_P(Modules, LookupListsAreSharedAndTheLastReloadWins) {
  TdmLookUp LookUp;
  Kind(QStringLiteral("ПК"), "D");
  Kind(QStringLiteral("ОЗУ"), "H");
  Kind(QStringLiteral("Мышь"), "H");
  const int Dep = Department(QStringLiteral("ОИТ"));

  // Both boxes take their rows from the same source, so one call that reloads it changes what the
  // two of them offer.
  TDBLookupComboBox A, B;
  A.SetListSource(LookUp.dsKind, QStringLiteral("ID"), QStringLiteral("Name"));
  B.SetListSource(LookUp.dsKind, QStringLiteral("ID"), QStringLiteral("Name"));
  LookUp.SetKindType(QStringLiteral("D"));
  EXPECT_EQ(A.count(), 1);
  LookUp.SetKindType(QStringLiteral("H"));
  EXPECT_EQ(A.count(), 2);
  EXPECT_EQ(B.count(), 2) << "every box bound to the list sees the new class";

  // A department without workplaces gives an empty list; a bound box shows no choice.
  auto Device = std::make_unique<TDataSet>();
  // An empty set with an appended record gives the box a field to work on without storing a
  // device.
  Device->SetCommandText(QStringLiteral(R"(SELECT * FROM "DeviceUnit" WHERE "IdDevice" = -1)"));
  Device->Open();
  Device->Append();
  Device->FieldByName(QStringLiteral("DevcIdWorkplace"))->SetValue(5);
  TDataSource Source;
  Source.SetDataSet(Device.get());
  TDBLookupComboBox Place;
  Place.SetDataSource(&Source);
  Place.SetDataField(QStringLiteral("DevcIdWorkplace"));
  Place.SetListSource(LookUp.dsWork, QStringLiteral("ID"), QStringLiteral("Name"));
  // The department has no workplaces yet, so the 5 in the field has no row to match and the box
  // must show nothing rather than the bare key.
  LookUp.SetWorkplace(Dep);
  EXPECT_TRUE(LookUp.taWork->IsEmpty());
  EXPECT_EQ(Place.currentIndex(), -1);
  EXPECT_EQ(Place.currentText(), QString());

  const int Wp = Workplace(Dep, QStringLiteral("Техник"));
  // The key goes in while the list is still empty. It is the reload after it that brings the
  // matching row, and the box has to find its text then.
  Device->FieldByName(QStringLiteral("DevcIdWorkplace"))->SetValue(Wp);
  LookUp.SetWorkplace(Dep);
  EXPECT_EQ(Place.currentText(), QStringLiteral("Техник"));
  Place.setFocus();
  Place.SetDeleteClears(true);
  // Sent straight to the box, so the key arrives even if the test's window does not have the
  // keyboard focus.
  QKeyEvent Delete(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(&Place, &Delete);
  EXPECT_TRUE(Device->FieldByName(QStringLiteral("DevcIdWorkplace"))->IsNull())
      << "Delete empties the choice";
  // The appended record was never meant to be stored, so it is dropped before the set goes away.
  Device->Cancel();
}
