/*
 * Lets code switch tabs and jump to a record without knowing the window: the functions are
 * registered here, and calls before that do nothing.
 */
#include "KovraTabs.h"

namespace {

std::function<void(TMainTab)>& Shower() {
  static std::function<void(TMainTab)> S;
  return S;
}

} // namespace

void ShowMainTab(TMainTab Tab) {
  if (Shower()) Shower()(Tab);
}

void SetMainTabShower(std::function<void(TMainTab)> Value) {
  Shower() = std::move(Value);
}

namespace {

TJumpOperation& Operation(TTabJump Jump) {
  // Indexed by the jump itself, so tjModelComponent has to stay the last value of its enumeration.
  static TJumpOperation Operations[tjModelComponent + 1];
  return Operations[Jump];
}

TMainTab TabOf(TTabJump Jump) {
  switch (Jump) {
  case tjNetDevice:
  case tjNetWorkplace:
    return mtNet;
  case tjUserWorkplace:
    return mtUser;
  case tjDocument:
    return mtDocument;
  case tjModelComponent:
    return mtModel;
  }
  return mtLayout;
}

} // namespace

void JumpTo(TTabJump Jump, int ID, int Second) {
  // The tab is shown first, so the operation runs with its tab already asked for.
  ShowMainTab(TabOf(Jump));
  if (Operation(Jump)) Operation(Jump)(ID, Second);
}

void SetTabJump(TTabJump Jump, TJumpOperation Value) {
  Operation(Jump) = std::move(Value);
}
