#include "KovraUpdate.h"

#include "Exceptions.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

struct TKeyFree {
  void operator()(EVP_PKEY* K) const { EVP_PKEY_free(K); }
};
struct TContextFree {
  void operator()(EVP_MD_CTX* C) const { EVP_MD_CTX_free(C); }
};
struct TBioFree {
  void operator()(BIO* B) const { BIO_free(B); }
};
using TKey = std::unique_ptr<EVP_PKEY, TKeyFree>;

TKey PrivateKey(const QByteArray& Pem) {
  std::unique_ptr<BIO, TBioFree> Bio(BIO_new_mem_buf(Pem.constData(), int(Pem.size())));
  TKey Key(PEM_read_bio_PrivateKey(Bio.get(), nullptr, nullptr, nullptr));
  if (!Key || EVP_PKEY_get_id(Key.get()) != EVP_PKEY_ED25519)
    throw Exception(
        QStringLiteral("Ключ подписи не прочитан: нужен закрытый ключ Ed25519 в формате PEM."));
  return Key;
}

} // namespace

bool VerifyProgramSignature(const QByteArray& Program, const QByteArray& Signature,
                            const QString& PublicKeyBase64, QString& Why,
                            const QString& SettingsFile) {
  const QByteArray Raw = QByteArray::fromBase64(PublicKeyBase64.toLatin1());
  if (PublicKeyBase64.isEmpty()) {
    Why = QStringLiteral("не задан ключ проверки обновлений (PublicKey в группе [Update] файла %1)")
              .arg(SettingsFile);
    return false;
  }
  if (Raw.size() != 32) {
    Why = QStringLiteral("ключ проверки обновлений неверен");
    return false;
  }
  if (Signature.isEmpty()) {
    Why = QStringLiteral("программа не подписана");
    return false;
  }
  if (Signature.size() != 64) {
    Why = QStringLiteral("подпись программы повреждена (её длина %1 байт вместо 64)")
              .arg(Signature.size());
    return false;
  }
  TKey Key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                       reinterpret_cast<const unsigned char*>(Raw.constData()),
                                       size_t(Raw.size())));
  std::unique_ptr<EVP_MD_CTX, TContextFree> Context(EVP_MD_CTX_new());
  const bool Valid =
      Key && Context &&
      EVP_DigestVerifyInit(Context.get(), nullptr, nullptr, nullptr, Key.get()) == 1 &&
      EVP_DigestVerify(Context.get(), reinterpret_cast<const unsigned char*>(Signature.constData()),
                       size_t(Signature.size()),
                       reinterpret_cast<const unsigned char*>(Program.constData()),
                       size_t(Program.size())) == 1;
  if (!Valid) Why = QStringLiteral("подпись программы не совпадает с ключом проверки");
  return Valid;
}

QByteArray SignProgram(const QByteArray& Program, const QByteArray& PrivateKeyPem) {
  TKey Key = PrivateKey(PrivateKeyPem);
  std::unique_ptr<EVP_MD_CTX, TContextFree> Context(EVP_MD_CTX_new());
  size_t Size = 64;
  QByteArray Signature(64, '\0');
  if (!Context || EVP_DigestSignInit(Context.get(), nullptr, nullptr, nullptr, Key.get()) != 1 ||
      EVP_DigestSign(Context.get(), reinterpret_cast<unsigned char*>(Signature.data()), &Size,
                     reinterpret_cast<const unsigned char*>(Program.constData()),
                     size_t(Program.size())) != 1)
    throw Exception(QStringLiteral("Программу не удалось подписать."));
  Signature.resize(qsizetype(Size));
  return Signature;
}

QByteArray GeneratePrivateKey() {
  TKey Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  std::unique_ptr<BIO, TBioFree> Bio(BIO_new(BIO_s_mem()));
  if (!Key || !Bio ||
      PEM_write_bio_PrivateKey(Bio.get(), Key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
    throw Exception(QStringLiteral("Ключ подписи не создан."));
  char* Data = nullptr;
  const long Size = BIO_get_mem_data(Bio.get(), &Data);
  return QByteArray(Data, int(Size));
}

QString PublicKeyOf(const QByteArray& PrivateKeyPem) {
  TKey Key = PrivateKey(PrivateKeyPem);
  QByteArray Raw(32, '\0');
  size_t Size = 32;
  if (EVP_PKEY_get_raw_public_key(Key.get(), reinterpret_cast<unsigned char*>(Raw.data()), &Size) !=
      1)
    throw Exception(QStringLiteral("Открытый ключ не получен."));
  return QString::fromLatin1(Raw.toBase64());
}
