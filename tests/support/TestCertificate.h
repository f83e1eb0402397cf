#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

/// A throwaway self-signed certificate for this computer's loopback names
/// (localhost, 127.0.0.1), with its key without a passphrase, made by
/// openssl; the error's text, empty when made.
inline QString MakeTestCertificate(const QString& CertificateFile, const QString& KeyFile) {
  QProcess Ssl;
  Ssl.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
             QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"),
             QStringLiteral("-keyout"), KeyFile, QStringLiteral("-out"), CertificateFile});
  if (!Ssl.waitForFinished(60000) || Ssl.exitCode() != 0)
    return QStringLiteral("openssl: ") + QString::fromLocal8Bit(Ssl.readAllStandardError()) +
           Ssl.errorString();
  return QString();
}
