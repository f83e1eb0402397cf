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

/// The jumps into another tab's form: the placement tab reaches the network,
/// users, documents and models tabs, whose forms it cannot name. Each jump
/// brings its tab to the front (creating its form the first time), then runs
/// what the program's start registered for it: the network tab's RefreshNet
/// (a device) or RefreshWorkPlace (a workplace), the users tab's
/// RefreshWorkplace, the documents tab's RefreshDoc (document, position),
/// the models tab's RefreshComponent.
enum TTabJump { tjNetDevice, tjNetWorkplace, tjUserWorkplace, tjDocument, tjModelComponent };
using TJumpOperation = std::function<void(int ID, int Second)>;
void JumpTo(TTabJump Jump, int ID, int Second = -1);
void SetTabJump(TTabJump Jump, TJumpOperation Operation);
