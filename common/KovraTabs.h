#pragma once

#include <functional>

/// The tabs of the main window, in their order. A tab's form brings another
/// tab to the front through ShowMainTab, which the main window answers.
enum TMainTab { mtLayout, mtModel, mtDocument, mtChange, mtNet, mtUser, mtSearch, mtVersion };

/// Makes the tab the active page (creating its form the first time); does
/// nothing while no main window answers.
void ShowMainTab(TMainTab Tab);
/// Sets who answers ShowMainTab (the main window), or nobody.
void SetMainTabShower(std::function<void(TMainTab)> Shower);
