/*
 * Turns an icon index into a picture embedded in the program. A table maps the indexes to resource
 * names, and the first call of ToolBarIcon builds the whole list of icons from it; later calls
 * read that list. Several indexes may share one picture, and an index without one gets an empty
 * icon, so the position in the list equals the index.
 */
#include "KovraImages.h"

#include <QHash>
#include <QList>

namespace {

// Index → picture (public-domain Tango icons, embedded as resources).
const QHash<int, const char*>& Pictures() {
  static const QHash<int, const char*> P{
      {Img::Add, "list-add"},
      {Img::Delete, "edit-delete"},
      {Img::Edit, "document-properties"},
      {Img::Clone, "edit-copy"},
      {Img::Consumables, "printer"},
      {Img::Refresh, "view-refresh"},
      {Img::Up, "go-up"},
      {Img::Down, "go-down"},
      {Img::Version, "help-browser"},
      {Img::Bookmark, "bookmark-new"},
      {Img::Print, "document-print"},
      {Img::UserEdit, "accessories-text-editor"},
      {Img::UserDelete, "list-remove"},
      {Img::AddDepartment, "folder-new"},
      {Img::AddWorkplace, "user-desktop"},
      {Img::AddDevice, "computer"},
      {Img::Reports, "x-office-spreadsheet"},
      {Img::GoNet, "network-wired"},
      {Img::GoUser, "system-users"},
      {Img::ClassH, "drive-harddisk"},
      {Img::ClassM, "printer"},
      {Img::ClassS, "system-software-update"},
      {Img::Move, "go-jump"},
      {Img::Catalogues, "x-office-address-book"},
      {Img::GoDocument, "x-office-document"},
      {Img::GoModel, "package-x-generic"},
      {Img::Find, "edit-find"},
      {Img::Save, "document-save"},
      {Img::Cancel, "process-stop"},
      {Img::Previous, "go-previous"},
      {Img::Next, "go-next"},
      {Img::Clear, "edit-clear"},
      {Img::Quotes, "accessories-character-map"},
      {Img::Card, "x-office-address-book"},
      {Img::Mail, "mail-message-new"},
      {Img::Information, "dialog-information"},
      {Img::RefreshData, "view-refresh"},
      {Img::Folder, "folder"},
      {Img::Home, "go-home"},
      {39, "network-server"},
      {40, "network-workgroup"},
      {41, "video-display"},
      {42, "input-keyboard"},
      {43, "input-mouse"},
      {44, "battery"},
      {45, "applications-office"},
      {46, "internet-mail"},
      {47, "dialog-warning"},
      {Img::UserAdd, "contact-new"},
      {Img::InstallSheet, "system-installer"},
      {Img::DomainImport, "network-server"},
      {Img::Report, "x-office-spreadsheet"},
      {Img::Ping, "network-transmit-receive"},
      {Img::DocumentsTab, "x-office-document"},
      {Img::PlacementTab, "user-desktop"},
      {Img::ModelTab, "package-x-generic"},
      {Img::UsersTab, "system-users"},
      {Img::NetTab, "network-workgroup"},
      {Img::GoPlace, "go-jump"},
      {Img::SearchTab, "system-search"},
  };
  return P;
}

} // namespace

// The number of slots, not of pictures: valid indexes run from 0 to 69, and some, such as 48 and
// 69, have no picture. Raise it when a picture gets an index of 70 or more, as the loop in
// ToolBarIcon stops here.
int ToolBarIconCount() {
  return 70;
}

const QIcon& ToolBarIcon(int Index) {
  static QList<QIcon> Icons;
  if (Icons.isEmpty()) {
    for (int I = 0; I < ToolBarIconCount(); ++I) {
      // An index missing from the table gives a null name, and the empty icon appended for it
      // keeps the later icons in place. Index 5 gives "view-refresh" and so the resource
      // view-refresh.png; index 48 gives an empty icon.
      const char* Name = Pictures().value(I);
      Icons.append(Name ? QIcon(QStringLiteral(":/vantorix/icons/%1.png").arg(QLatin1String(Name)))
                        : QIcon());
    }
  }
  static const QIcon None;
  // Both results are static, so the reference stays valid after the return.
  return Index >= 0 && Index < Icons.size() ? Icons[Index] : None;
}
