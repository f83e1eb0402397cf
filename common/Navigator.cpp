/*
 * Holds the program's single navigator and puts a do-nothing one in its place while none is set,
 * so callers need no null check.
 */
#include "Navigator.h"

namespace {

class TNoNavigator final : public TNavigator {
public:
  void ShowPlace(const QString&, int) override {}
  void ShowDocument(int, int) override {}
  void ShowComponentDocument(int) override {}
  void ShowModelEntry(int) override {}
  void ShowNetDevice(int) override {}
  void ShowNetWorkplace(int) override {}
  void ShowUserWorkplace(int) override {}
};

TNavigator*& Current() {
  static TNavigator* C = nullptr;
  return C;
}

} // namespace

TNavigator& Navigator() {
  static TNoNavigator Nobody;
  return Current() ? *Current() : Nobody;
}

void SetNavigator(TNavigator* Value) {
  // Only the pointer is kept, so the navigator must be unset before it is destroyed.
  Current() = Value;
}
