#pragma once

#include <QByteArray>
#include <QString>

/// Programs fetched from the database are run only when the administrator's
/// key signed them: an Ed25519 signature over the file, checked against the
/// public key of the installation's settings.

/// True when Signature is a valid signature of Program by the key; else
/// false with the reason in Why. SettingsFile is where a missing key belongs.
bool VerifyProgramSignature(const QByteArray& Program, const QByteArray& Signature,
                            const QString& PublicKeyBase64, QString& Why,
                            const QString& SettingsFile = QStringLiteral("Vantorix.ini"));
/// The signature of Program by a private key (PEM). Throws Exception when
/// the key cannot be used.
QByteArray SignProgram(const QByteArray& Program, const QByteArray& PrivateKeyPem);
/// A new private signing key (PEM), for the administrator.
QByteArray GeneratePrivateKey();
/// The base64 public key of a private key (PEM), for the installation's settings.
QString PublicKeyOf(const QByteArray& PrivateKeyPem);
