#pragma once

#include <QDialog>
#include <functional>

/// Every dialog exists once per class, made by its Run on first use and kept
/// to the end of the program.
namespace DialogRegistry {

/// Keeps a dialog to the end of the program (or until DestroyAll).
void Keep(QDialog* Dialog, std::function<void()> Forget);
/// Destroys every kept dialog: at the end of the program, and between tests.
void DestroyAll();

} // namespace DialogRegistry

/// The one dialog of class T, made on first use.
template <typename T> T* SingleDialog() {
  static T* Instance = nullptr;
  if (!Instance) {
    Instance = new T();
    DialogRegistry::Keep(Instance, [] { Instance = nullptr; });
  }
  return Instance;
}
