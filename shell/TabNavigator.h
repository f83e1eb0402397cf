#pragma once

#include "Navigator.h"

class TMainFM;

/// The main window's answer to the tabs' jumps: it brings the tab to the
/// front and moves the tab's form to the object. It is the one place that
/// names the tab forms' own methods.
class TTabNavigator final : public TNavigator {
public:
  explicit TTabNavigator(TMainFM& Main) : FMain(Main) {}
  void ShowPlace(const QString& Kind, int ID) override;
  void ShowDocument(int ID, int Position) override;
  void ShowComponentDocument(int Component) override;
  void ShowModelEntry(int Component) override;
  void ShowNetDevice(int Device) override;
  void ShowNetWorkplace(int Workplace) override;
  void ShowUserWorkplace(int Workplace) override;

private:
  TMainFM& FMain;
};
