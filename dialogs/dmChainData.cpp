#include "dmChainData.h"

TdmChain* dmChain = nullptr;

TdmChain::TdmChain(QObject* AOwner) : QObject(AOwner) {
  dmChain = this;
}

TdmChain::~TdmChain() {
  if (dmChain == this) dmChain = nullptr;
}
