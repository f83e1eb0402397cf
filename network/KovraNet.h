#pragma once

#include <QString>
#include <QStringList>
#include <functional>

/// A bind name and password for a directory, asked of the user and never kept.
struct TDirectoryLogin {
  QString BindName;
  QString Password;
};

/// Asks the user how to bind to Server; false when the user declines.
using TAskDirectoryLogin = std::function<bool(const QString& Server, TDirectoryLogin& Login)>;

/// Appends to List one text per enabled account of the domain whose controller is
/// Server ("host", "host:port", or an "ldap://" or "ldaps://" address), in the
/// order the server returns them: the account name (sAMAccountName), "|" and
/// the full name (displayName, else cn; empty without either). Machine
/// accounts are included; disabled ones (userAccountControl) are not. The
/// accounts are read over LDAP in pages from the naming context that the
/// server's root entry names. The bind uses the user's Kerberos ticket where
/// one exists, otherwise the login AskLogin gives; a password goes only over
/// TLS (StartTLS, or ldaps), except to this computer itself while it takes
/// one in the clear (one that demands more gets it over StartTLS). A
/// certificate the system does not trust is named as such.
/// Returns why the list ended early, in Russian (empty when it is complete);
/// the accounts received before stay in List.
QString EnumDomainUsers(QStringList& List, const QString& Server,
                        const TAskDirectoryLogin& AskLogin = {});

/// Why a bind by Kerberos ticket failed, in Russian, from the library's code
/// and its diagnostic text: no ticket, an expired one, no SASL GSSAPI
/// module, the controller's service unknown to Kerberos, a controller that
/// refuses Kerberos signing inside TLS.
QString KerberosFailure(int Code, const QString& Detail, const QString& Server);

/// The first value of each attribute an account's entry gives, as received
/// (a null array for an attribute the entry lacks).
struct TDirectoryEntry {
  QByteArray AccountName;    // sAMAccountName
  QByteArray DisplayName;    // displayName
  QByteArray CommonName;     // cn
  QByteArray AccountControl; // userAccountControl
};

/// The entry's text in EnumDomainUsers' list: the account name, "|" and the
/// full name, control characters of the name made spaces. Empty for a
/// disabled account and for one whose name no card can hold (empty, or with
/// "|" or a control character).
QString DirectoryAccountText(const TDirectoryEntry& Entry);

/// Splits a text of EnumDomainUsers' list into the login (lower case) and the
/// full name; false for a machine or trust account (its name holds "$").
bool ReadDirectoryAccount(const QString& Text, QString& Login, QString& FullName);

/// Whether Server (as EnumDomainUsers takes it) is this computer.
bool IsLocalServer(const QString& Server);
