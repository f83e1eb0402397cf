/*
 * Fetches the keys an object hangs on and keeps them in members. A setter that queries stores its
 * argument, opens its procedure's data set, copies the answer and closes the set again, so only
 * the members last between calls. Each overwrites just the keys its chain names, so the order of
 * calls matters: SetDevice after SetModel replaces the kind but leaves the model and the kind's
 * class as they were.
 */
#include "dmChainData.h"

#include "DataSet.h"
#include "DataSetFactory.h"
#include "KovraADO.h"

TdmChain* dmChain = nullptr;

namespace {

// Emptiness is tested first, as an empty answer has no row to read a field from.
int IntOf(TDataSet* D, const char* Field) {
  if (D->IsEmpty()) return 0;
  TField* F = D->FieldByName(QLatin1String(Field));
  return F->IsNull() ? 0 : F->AsInteger();
}

QString TextOf(TDataSet* D, const char* Field) {
  return D->IsEmpty() ? QString() : D->FieldByName(QLatin1String(Field))->AsString();
}

} // namespace

TdmChain::TdmChain(QObject* AOwner) : QObject(AOwner) {
  dmChain = this;
  setObjectName(QStringLiteral("dmChain"));
  taComponent = ProcedureDataSet(this, "taComponent", "ChainComponent");
  taModel = ProcedureDataSet(this, "taModel", "ChainModel");
  taKind = ProcedureDataSet(this, "taKind", "ChainKind");
  taDevice = ProcedureDataSet(this, "taDevice", "ChainDevice");
  taWorkplace = ProcedureDataSet(this, "taWorkplace", "ChainWorkplace");
}

TdmChain::~TdmChain() {
  // Clears the pointer only if it still names this module; a module created later has taken it
  // over.
  if (dmChain == this) dmChain = nullptr;
}

// The component keeps the number asked for even if the database finds none, while the keys read
// from the answer drop to 0 and the class to an empty text.
void TdmChain::SetComponent(int Value) {
  FComponent = Value;
  OpenWithParams(taComponent, {Value});
  FDevice = IntOf(taComponent, "IDDevice");
  FModel = IntOf(taComponent, "IDModel");
  FKind = IntOf(taComponent, "IDKind");
  FKindType = TextOf(taComponent, "IDType");
  FProducer = IntOf(taComponent, "IDProducer");
  FProducerTM = IntOf(taComponent, "IDProducerTM");
  FDocument = IntOf(taComponent, "IDDocument");
  FDocumentPosition = IntOf(taComponent, "NBPosition");
  taComponent->Close();
}

void TdmChain::SetModel(int Value) {
  FModel = Value;
  OpenWithParams(taModel, {Value});
  // The database's answer replaces the argument: asking for a model 57 that does not exist leaves
  // 0, not 57.
  FModel = IntOf(taModel, "IDModel");
  FKind = IntOf(taModel, "IDKind");
  FKindType = TextOf(taModel, "IDType");
  FProducer = IntOf(taModel, "IDProducer");
  FProducerTM = IntOf(taModel, "IDProducerTM");
  taModel->Close();
}

void TdmChain::SetKind(int Value) {
  FKind = Value;
  OpenWithParams(taKind, {Value});
  FKind = IntOf(taKind, "IDKind");
  // A kind whose class cannot be told counts as a device kind.
  FKindType = TextOf(taKind, "IDType");
  if (FKindType.isEmpty()) FKindType = QStringLiteral("D");
  taKind->Close();
}

void TdmChain::SetDevice(int Value) {
  FDevice = Value;
  OpenWithParams(taDevice, {Value});
  FKind = IntOf(taDevice, "IDKind");
  FWorkplace = IntOf(taDevice, "IDWorkplace");
  FDepartment = IntOf(taDevice, "IDDepartment");
  taDevice->Close();
}

void TdmChain::SetWorkplace(int Value) {
  FWorkplace = Value;
  OpenWithParams(taWorkplace, {Value});
  FDepartment = IntOf(taWorkplace, "IDDepartment");
  taWorkplace->Close();
}
