#pragma once

class QString;

/// How a tab's form brings another tab to the front at an object without
/// naming that tab's form: the forms are peers and only the main window
/// knows them all, so it answers. Each call makes the tab the active page
/// (creating its form the first time) and then moves its form to the object.
class TNavigator {
public:
  virtual ~TNavigator() = default;
  /// The placement tab at a node ("D", "W", "V"), or for a component class
  /// letter ("H", "M", "S") at the component in its device's list.
  virtual void ShowPlace(const QString& Kind, int ID) = 0;
  /// The documents tab at a document and its position (-1: the first).
  virtual void ShowDocument(int ID, int Position) = 0;
  /// The documents tab at the document and position a component came by.
  virtual void ShowComponentDocument(int Component) = 0;
  /// The models tab at a component's entry.
  virtual void ShowModelEntry(int Component) = 0;
  /// The network tab at a computer, or at the computer of a workplace.
  virtual void ShowNetDevice(int Device) = 0;
  virtual void ShowNetWorkplace(int Workplace) = 0;
  /// The users tab at the card of a workplace's user.
  virtual void ShowUserWorkplace(int Workplace) = 0;
};

/// The navigator the tabs ask; one that does nothing while none is set (a
/// form shown on its own, as in a test, jumps nowhere).
TNavigator& Navigator();
/// Sets who answers (the main window's), or nobody.
void SetNavigator(TNavigator* Value);
