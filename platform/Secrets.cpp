/*
 * Seals and opens texts with libsodium's secretbox under one key for the whole process, and holds
 * the set of column names that carry such texts. LoadKeyFile only returns the key; SetKey has to
 * be called with it before Seal works. Until then Seal throws, while Open still returns unsealed
 * texts and masks the sealed ones. The key and the names are static data without a lock, so they
 * have to be set before other threads use them.
 */
#include "Secrets.h"

#include "Exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// IsSealed goes by this prefix alone: with another one here, texts sealed earlier would be
// returned by Open as if they were plain.
const QString Marker = QStringLiteral("vx1:");

QByteArray& Key() {
  static QByteArray K;
  return K;
}

QSet<QString>& Fields() {
  static QSet<QString> F;
  return F;
}

// sodium_init() may be called repeatedly and returns 1 when the library is already running, so
// LoadKeyFile, Seal and Open each start with it.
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
  // Goes by length: a key of any other size counts as none, so Seal and Open do not hand libsodium
  // a short buffer.
  return Key().size() == crypto_secretbox_KEYBYTES;
}

QByteArray LoadKeyFile(const QString& Path, bool Create) {
  Init();
  const QByteArray Name = QFile::encodeName(Path);
  // Opened before it is looked at, so that what is checked is what is read;
  // without blocking, so that a pipe named as the key cannot stall the start.
  const int Fd = ::open(Name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  // Only a file that does not exist is made; other failures, such as missing rights, end in the
  // error below.
  if (Fd < 0 && errno == ENOENT) {
    if (!Create) throw Exception(QStringLiteral("Нет файла ключа паролей «%1».").arg(Path));
    QDir().mkpath(QFileInfo(Path).absolutePath());
    // NewOnly below makes the open fail if another process has created the file meanwhile, so that
    // key is not overwritten.
    QFile F(Path);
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
  if (Fd < 0)
    throw Exception(QStringLiteral("Файл ключа паролей «%1» не прочитан: %2.")
                        .arg(Path, QString::fromLocal8Bit(std::strerror(errno))));
  struct TClose {
    int Fd;
    ~TClose() { ::close(Fd); }
  } Closer{Fd};
  struct stat St {};
  if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode))
    throw Exception(
        QStringLiteral("«%1» — не обычный файл: ключ паролей из него не читается.").arg(Path));
  // As ssh with a private key: a key others may read is no secret.
  if (St.st_mode & (S_IRGRP | S_IROTH))
    throw Exception(QStringLiteral("Файл ключа паролей «%1» доступен для чтения другим "
                                   "пользователям (права %2): ключ не прочитан. Оставьте право "
                                   "чтения только владельцу: chmod 600 «%1».")
                        .arg(Path, QString::number(St.st_mode & 0777, 8)));
  // The key in base64 and a line end: 44 to 46 bytes, nothing else.
  if (St.st_size < 44 || St.st_size > 46)
    throw Exception(QStringLiteral("Файл ключа паролей «%1» повреждён.").arg(Path));
  char Text[64];
  const ssize_t Read = ::read(Fd, Text, sizeof Text);
  // A failed read gives an empty array, which the length check below refuses.
  const QByteArray K =
      QByteArray::fromBase64(QByteArray(Text, Read > 0 ? qsizetype(Read) : 0).trimmed());
  sodium_memzero(Text, sizeof Text);
  // fromBase64 skips characters outside its alphabet by default, so a damaged text shows up as a
  // wrong length.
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
  // One buffer holds the nonce, the tag and the encrypted text: 24 + 16 + the UTF-8 bytes. Five
  // Latin letters make 45 bytes, so 60 characters of base64 and 64 with the marker.
  QByteArray Box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + Message.size(), '\0');
  auto* Nonce = reinterpret_cast<unsigned char*>(Box.data());
  // A nonce must not serve two texts under one key, so each call draws a new one. Sealing the same
  // text twice therefore gives different results.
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
  // Guards the subtraction below from a negative size. Exactly 40 bytes is allowed: that is a
  // sealed empty text.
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
  // Letter case counts here, so names have to be set as the callers spell them.
  return Fields().contains(Name);
}

} // namespace Secrets
