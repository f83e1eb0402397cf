#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// A directory server of the tests' own: slapd in a temporary folder on a
/// free loopback port, with a small schema that gives it the attributes of a
/// Windows domain's accounts (sAMAccountName, displayName; object classes
/// user, computer, group) and the accounts given, under "DC=corp,DC=example".
/// Binding needs the reader's name and password; the server returns at
/// most 1,000 entries to a search without pages, as a domain controller does.
class TTestDirectory {
public:
  struct TAccount {
    QString Login;    // sAMAccountName
    QString FullName; // displayName; empty: none
    QString Cn;       // empty: none
    QString Class = QStringLiteral("user");
    int Control = 512; // userAccountControl: a normal account; | 2 disabled
  };
  struct TOptions {
    /// TLS with a throwaway certificate (CaFile()): StartTLS on the plain
    /// port, and an ldaps:// port.
    bool Tls = false;
    /// A simple bind only inside TLS (a server that demands stronger
    /// authentication of a password in the clear).
    bool RequireTls = false;
  };
  explicit TTestDirectory(const QList<TAccount>& Accounts) : TTestDirectory(Accounts, TOptions()) {}
  TTestDirectory(const QList<TAccount>& Accounts, const TOptions& Options);
  ~TTestDirectory();

  /// Empty when the server runs; otherwise why not.
  const QString& Error() const { return FError; }
  /// "127.0.0.1:port".
  QString Server() const;
  /// "ldaps://127.0.0.1:port" (Tls only).
  QString LdapsServer() const;
  /// The throwaway certificate, for the client to trust (Tls only).
  QString CaFile() const;
  static QString BindName() { return QStringLiteral("CN=reader,DC=corp,DC=example"); }
  const QString& Password() const { return FPassword; }

private:
  QTemporaryDir FDir;
  QProcess FSlapd;
  int FPort = 0;
  int FTlsPort = 0;
  QString FPassword;
  QString FError;
};
