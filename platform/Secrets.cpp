#include "Secrets.h"

#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sodium.h>

namespace {

const QString Marker = QStringLiteral("vx1:");

QByteArray& Key() {
  static QByteArray K;
  return K;
}

QSet<QString>& Fields() {
  static QSet<QString> F;
  return F;
}

void Init() {
  if (sodium_init() < 0)
    throw Exception(QStringLiteral("Библиотека шифрования (libsodium) не запустилась."));
}

} // namespace

namespace Secrets {

QString Hidden() {
  return QStringLiteral("••••••");
}

void SetKey(const QByteArray& K) {
  if (!Key().isEmpty()) sodium_memzero(Key().data(), size_t(Key().size()));
  Key() = K;
}

bool HasKey() {
  return Key().size() == crypto_secretbox_KEYBYTES;
}

QByteArray LoadKeyFile(const QString& Path, bool Create) {
  Init();
  QFile F(Path);
  if (!F.exists()) {
    if (!Create) throw Exception(QStringLiteral("Нет файла ключа паролей «%1».").arg(Path));
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QByteArray K(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(K.data()));
    // Made for its owner alone before anything is written into it.
    if (!F.open(QIODevice::NewOnly | QIODevice::WriteOnly) ||
        !F.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        F.write(K.toBase64() + '\n') <= 0 || !F.flush())
      throw Exception(
          QStringLiteral("Файл ключа паролей «%1» не создан: %2.").arg(Path, F.errorString()));
    return K;
  }
  if (!F.open(QIODevice::ReadOnly))
    throw Exception(
        QStringLiteral("Файл ключа паролей «%1» не прочитан: %2.").arg(Path, F.errorString()));
  const QByteArray K = QByteArray::fromBase64(F.readAll().trimmed());
  if (K.size() != crypto_secretbox_KEYBYTES)
    throw Exception(QStringLiteral("Файл ключа паролей «%1» повреждён.").arg(Path));
  return K;
}

bool IsSealed(const QString& Stored) {
  return Stored.startsWith(Marker);
}

QString Seal(const QString& Plain) {
  if (!HasKey())
    throw Exception(QStringLiteral(
        "Пароли не могут быть изменены: у программы нет ключа паролей (параметр KeyFile раздела "
        "[Secrets] файла настроек установки)."));
  Init();
  const QByteArray Message = Plain.toUtf8();
  QByteArray Box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + Message.size(), '\0');
  auto* Nonce = reinterpret_cast<unsigned char*>(Box.data());
  randombytes_buf(Nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(Nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(Message.constData()),
                        size_t(Message.size()), Nonce,
                        reinterpret_cast<const unsigned char*>(Key().constData()));
  return Marker + QString::fromLatin1(Box.toBase64());
}

QString Open(const QString& Stored) {
  if (!IsSealed(Stored)) return Stored;
  if (!HasKey()) return Hidden();
  Init();
  const QByteArray Box = QByteArray::fromBase64(Stored.mid(Marker.size()).toLatin1());
  const qsizetype Overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  if (Box.size() < Overhead) return Hidden();
  QByteArray Message(Box.size() - Overhead, '\0');
  const auto* Nonce = reinterpret_cast<const unsigned char*>(Box.constData());
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(Message.data()),
                                 Nonce + crypto_secretbox_NONCEBYTES,
                                 size_t(Box.size() - crypto_secretbox_NONCEBYTES), Nonce,
                                 reinterpret_cast<const unsigned char*>(Key().constData())) != 0)
    return Hidden();
  return QString::fromUtf8(Message);
}

void SetSecretFields(const QStringList& Names) {
  Fields() = QSet<QString>(Names.begin(), Names.end());
}

bool IsSecretField(const QString& Name) {
  return Fields().contains(Name);
}

} // namespace Secrets
