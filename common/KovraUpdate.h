#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class TConnection;
struct TInstallSettings;

/// Programs fetched from the database are run only when the administrator's
/// key signed them. The Ed25519 signature covers what the program is, not
/// only its bytes: the program's name ("Vantorix", or "update" for the
/// updater), the key it is stored under and the SHA-256 of its bytes, so
/// that a signed row can neither be relabelled as another version nor moved
/// to another key.
struct TProgramStamp {
  QString Name;
  QString Version;
  QByteArray Digest; // SHA-256 of the program's bytes

  /// The stamp of a program's bytes held whole (small ones, tests).
  static TProgramStamp Of(const QString& Version, const QByteArray& Program);
  /// "update" for the updater's row, "Vantorix" for a program version.
  static QString NameOf(const QString& Version);
};

/// True when Signature is the key's signature of the stamp; else false with
/// the reason in Why. SettingsFile is where a missing key belongs.
bool VerifyProgramSignature(const TProgramStamp& Stamp, const QByteArray& Signature,
                            const QString& PublicKeyBase64, QString& Why,
                            const QString& SettingsFile = QStringLiteral("Vantorix.ini"));
/// The signature of the stamp by a private key (PEM). Throws Exception when
/// the key cannot be used.
QByteArray SignProgram(const TProgramStamp& Stamp, const QByteArray& PrivateKeyPem);
/// A new private signing key (PEM), for the administrator.
QByteArray GeneratePrivateKey();
/// The base64 public key of a private key (PEM), for the installation's settings.
QString PublicKeyOf(const QByteArray& PrivateKeyPem);

/// Writes the stored program of Version ("update" for the updater) into the
/// file Path, read in pieces however large it is, and checks it before any
/// caller may use it: the signature of name, key and bytes, and for a
/// program version the version its file says it is, which must be its key.
/// A refused or failed fetch removes the file and throws Exception with the
/// reason; a refusal is also written to the application log.
void FetchProgram(TConnection& Db, const QString& Version, const QString& PublicKeyBase64,
                  const QString& SettingsFile, const QString& Path);

/// The program's step towards the database's newest version at its start.
struct TUpdateStart {
  /// The updater was started for the newer version: the program ends.
  bool Started = false;
  /// Why no update is made although one was due (logged already); empty otherwise.
  QString Refused;
};

/// At the program's start, with the database's newest version Newest (empty:
/// none) and the running one Own: an updater left from before goes; a newer
/// stored version is fetched and checked, then the updater written into the
/// program's folder, checked as well, and started through Start. Only
/// forward, and never again after an update that put another version in
/// place than it meant to (the settings' UpdatedTo differs from Own): that
/// is Refused. A fetch, check or start that fails throws Exception.
TUpdateStart StartUpdate(TConnection& Db, const TInstallSettings& Settings, const QString& Newest,
                         const QString& Own,
                         const std::function<bool(const QString& Program)>& Start);
