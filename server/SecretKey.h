#pragma once

#include <QString>

class TConnection;

/// The key of the cards' passwords as a program opens it for a register: the
/// register keeps a check value sealed with its key, so that a missing or a
/// foreign key is told apart from its own, and no key is ever made while
/// passwords sealed with another one exist (they would be lost for good).
namespace SecretKey {

struct TOpened {
  /// The key is in use (Secrets::HasKey): passwords open and seal.
  bool Loaded = false;
  /// What the user is to be told, in Russian; empty when all is well.
  QString Problem;
  /// Passwords found in the clear (an older build's, a tool's) and sealed now.
  int SealedNow = 0;
};

/// Loads the key file Path for the register on Db. A missing file is made
/// only when MayCreate (the embedded database's own key, or the first key of
/// a register being filled) and the register holds nothing sealed yet. A
/// key the check value refuses is not used: the passwords stay hidden and
/// cannot be changed. With the key in use, the check value is stored when
/// missing and the passwords in the clear are sealed, in one transaction.
TOpened Open(TConnection& Db, const QString& Path, bool MayCreate);

/// Seals every password stored in the clear with the key in use, in one
/// transaction; how many. A password another user changed meanwhile is
/// left to its new value.
int SealClear(TConnection& Db);

} // namespace SecretKey
