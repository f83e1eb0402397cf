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
