#pragma once

#include <QIcon>

/// The shared icons of tabs, toolbars and buttons, by index: the image list
/// every form takes its pictures from. An index without a picture gives an
/// empty icon.
const QIcon& ToolBarIcon(int Index);
int ToolBarIconCount();

/// Indexes of the shared icons that the forms name.
namespace Img {
enum : int {
  Add = 0,
  Delete = 1,
  Edit = 2,
  Clone = 3,
  Consumables = 4,
  Refresh = 5,
  Up = 6,
  Down = 7,
  Version = 8,
  Bookmark = 9,
  Print = 10,
  UserEdit = 11,
  UserDelete = 12,
  AddDepartment = 13,
  AddWorkplace = 14,
  AddDevice = 15,
  Reports = 16,
  GoNet = 17,
  GoUser = 18,
  ClassH = 19,
  ClassM = 20,
  ClassS = 21,
  Move = 22,
  Catalogues = 23,
  GoDocument = 24,
  GoModel = 25,
  Find = 26,
  Save = 27,
  Cancel = 28,
  Previous = 29,
  Next = 30,
  Clear = 31,
  Quotes = 32,
  Card = 33,
  Mail = 34,
  Information = 35,
  RefreshData = 36,
  Folder = 37,
  Home = 38,
  UserAdd = 49,
  InstallSheet = 56,
  DomainImport = 58,
  Report = 59,
  Ping = 60,
  DocumentsTab = 61,
  PlacementTab = 62,
  ModelTab = 63,
  UsersTab = 64,
  NetTab = 66,
  GoPlace = 67,
  SearchTab = 68,
};
} // namespace Img
