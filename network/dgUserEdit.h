#pragma once

#include "dgBaseEdit.h"

class QPushButton;
class TDBCheckBox;
class TDBEdit;

/// The editor of a user card: the domain account with its password, the
/// mailbox and the messenger account with theirs. "Данные домена" marks a
/// card that the domain import keeps: its account, domain and name are then
/// the domain's and cannot be changed here.
class TUserEditDG : public TBaseEditDG {
  Q_OBJECT
public:
  TUserEditDG();

  /// Edits the card, or makes one when none has that key (-1); true when
  /// saved (taData then holds the saved card).
  static bool Run(int ID);
  static TUserEditDG* Instance();

  TDBCheckBox* cbDomain;
  TDBEdit *edLogin, *edDomain, *edName, *edPass, *edAdd, *edMailBox, *edMailPass, *edMailGroup,
      *edSkypeLogin, *edSkypePass;
  QPushButton *btUserPass, *btCreatePass, *btSkypePass;

private:
  /// Locks the identity fields while the box is ticked.
  void DomainLock(bool Locked);
  void Generate(const char* Field, int Length, int Mode);
};
