#include "dmLookUpData.h"

TdmLookUp* dmLookUp = nullptr;

TdmLookUp::TdmLookUp(QObject* AOwner) : QObject(AOwner) {
  dmLookUp = this;
}

TdmLookUp::~TdmLookUp() {
  if (dmLookUp == this) dmLookUp = nullptr;
}
