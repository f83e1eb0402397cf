/*
 * Carries out a jump from one tab to an object on another. Front switches tabs, which builds the
 * form and makes its first call if the tab was never opened, and the method then moves that form
 * to the object. If the tab has no form of the expected type, the tab still changes and the jump
 * ends there.
 */
#include "TabNavigator.h"

#include "fmDocumentList.h"
#include "fmLayout.h"
#include "fmMain.h"
#include "fmModelList.h"
#include "fmNetComputer.h"
#include "fmNetUser.h"

namespace {

// The tab at the front and its form, nullptr when this program has none.
template <class TForm> TForm* Front(TMainFM& Main, TMainFM::TTab Tab) {
  Main.ShowTab(Tab);
  // The form is looked up after ShowTab because it may not exist before.
  return qobject_cast<TForm*>(Main.TabForm(Tab));
}

} // namespace

void TTabNavigator::ShowPlace(const QString& Kind, int ID) {
  if (auto* F = Front<TLayoutMainFM>(FMain, TMainFM::tsLayout)) F->FindAny(Kind, ID);
}

void TTabNavigator::ShowDocument(int ID, int Position) {
  if (auto* F = Front<TDocumentListFM>(FMain, TMainFM::tsDocument)) F->RefreshDoc(ID, Position);
}

void TTabNavigator::ShowComponentDocument(int Component) {
  if (auto* F = Front<TDocumentListFM>(FMain, TMainFM::tsDocument)) F->RefreshComponent(Component);
}

void TTabNavigator::ShowModelEntry(int Component) {
  if (auto* F = Front<TModelListFM>(FMain, TMainFM::tsModel)) F->RefreshComponent(Component);
}

void TTabNavigator::ShowNetDevice(int Device) {
  if (auto* F = Front<TNetComputerFM>(FMain, TMainFM::tsNet)) F->RefreshNet(Device);
}

void TTabNavigator::ShowNetWorkplace(int Workplace) {
  if (auto* F = Front<TNetComputerFM>(FMain, TMainFM::tsNet)) F->RefreshWorkPlace(Workplace);
}

void TTabNavigator::ShowUserWorkplace(int Workplace) {
  if (auto* F = Front<TNetUserFM>(FMain, TMainFM::tsUser)) F->RefreshWorkplace(Workplace);
}
