/*
 * Brings programs stored in the database onto the disk and lets one take its final name only after
 * an Ed25519 check. StartUpdate runs FetchProgram twice, first for the newest version as a trial,
 * then for the updater it starts. FetchProgram hashes the bytes while writing them to a ".part"
 * file, builds a TProgramStamp from that digest and passes it to VerifyProgramSignature before the
 * rename. Signing and verifying both go through SignedText, so the two sides agree only as long as
 * that one function serves both.
 */
#include "KovraUpdate.h"

#include "BackEnd.h"
#include "Connection.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "Field.h"
#include "InstallSettings.h"
#include "KovraADO.h"
#include "KovraLog.h"
#include "KovraVersionInfo.h"
#include "ProgramFile.h"
#include "VersionKey.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <unistd.h>

namespace {

// These deleters let unique_ptr free the OpenSSL objects on each way out, including the throws
// below.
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
  // The BIO reads straight from Pem's memory without copying it, so Pem must live until the key is
  // parsed.
  std::unique_ptr<BIO, TBioFree> Bio(BIO_new_mem_buf(Pem.constData(), int(Pem.size())));
  TKey Key(PEM_read_bio_PrivateKey(Bio.get(), nullptr, nullptr, nullptr));
  // A PEM can parse well and still hold an RSA or EC key. Only Ed25519 passes, because the callers
  // count on its 64-byte signatures and 32-byte public keys.
  if (!Key || EVP_PKEY_get_id(Key.get()) != EVP_PKEY_ED25519)
    throw Exception(
        QStringLiteral("Ключ подписи не прочитан: нужен закрытый ключ Ed25519 в формате PEM."));
  return Key;
}

// What is signed: a tag of this scheme, then name, key and digest, each
// ended by a zero byte (none of them holds one), so that no two stamps give
// the same text.
QByteArray SignedText(const TProgramStamp& S) {
  // For version "8.33.04200694" the text is the tag, "Vantorix", "8.33.04200694", each followed by
  // a zero byte, and then the 32 raw digest bytes. The digest comes last without a terminator; its
  // fixed length keeps the split clear. Changing the tag, the order or the separators makes every
  // signature given so far fail.
  return QByteArrayLiteral("Vantorix program v2") + '\0' + S.Name.toUtf8() + '\0' +
         S.Version.toUtf8() + '\0' + S.Digest;
}

} // namespace

// Hashes the bytes in one go; FetchProgram arrives at the same stamp from a digest it builds piece
// by piece.
TProgramStamp TProgramStamp::Of(const QString& Version, const QByteArray& Program) {
  return {NameOf(Version), Version, QCryptographicHash::hash(Program, QCryptographicHash::Sha256)};
}

// The comparison is exact, so any text other than "update", even an empty one, counts as a program
// version.
QString TProgramStamp::NameOf(const QString& Version) {
  return Version == u"update" ? QStringLiteral("update") : QStringLiteral("Vantorix");
}

// Goes from the settings to the signature to the cryptography, so that Why names the first thing
// that is wrong. Why is written only on a false result and otherwise keeps what it held.
bool VerifyProgramSignature(const TProgramStamp& Stamp, const QByteArray& Signature,
                            const QString& PublicKeyBase64, QString& Why,
                            const QString& SettingsFile) {
  // Decoding skips characters that are not base64 instead of failing, so a mistyped key usually
  // shows only by its length below.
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
  const QByteArray Text = SignedText(Stamp);
  TKey Key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                       reinterpret_cast<const unsigned char*>(Raw.constData()),
                                       size_t(Raw.size())));
  std::unique_ptr<EVP_MD_CTX, TContextFree> Context(EVP_MD_CTX_new());
  // Ed25519 hashes internally, hence no digest type and a single one-shot call. The results are
  // compared with 1 because OpenSSL reports a mismatch as 0 and some errors as negative numbers,
  // which would count as true. The order of the && keeps a null key or context away from OpenSSL.
  const bool Valid =
      Key && Context &&
      EVP_DigestVerifyInit(Context.get(), nullptr, nullptr, nullptr, Key.get()) == 1 &&
      EVP_DigestVerify(Context.get(), reinterpret_cast<const unsigned char*>(Signature.constData()),
                       size_t(Signature.size()),
                       reinterpret_cast<const unsigned char*>(Text.constData()),
                       size_t(Text.size())) == 1;
  if (!Valid)
    Why = QStringLiteral("подпись не совпадает с ключом проверки (программа, её версия или "
                         "содержимое не те, что подписал администратор)");
  return Valid;
}

QByteArray SignProgram(const TProgramStamp& Stamp, const QByteArray& PrivateKeyPem) {
  TKey Key = PrivateKey(PrivateKeyPem);
  const QByteArray Text = SignedText(Stamp);
  std::unique_ptr<EVP_MD_CTX, TContextFree> Context(EVP_MD_CTX_new());
  // Goes in as the room in the buffer and comes back as the length written, to which the signature
  // is then cut.
  size_t Size = 64;
  QByteArray Signature(64, '\0');
  if (!Context || EVP_DigestSignInit(Context.get(), nullptr, nullptr, nullptr, Key.get()) != 1 ||
      EVP_DigestSign(Context.get(), reinterpret_cast<unsigned char*>(Signature.data()), &Size,
                     reinterpret_cast<const unsigned char*>(Text.constData()),
                     size_t(Text.size())) != 1)
    throw Exception(QStringLiteral("Программу не удалось подписать."));
  Signature.resize(qsizetype(Size));
  return Signature;
}

QByteArray GeneratePrivateKey() {
  TKey Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"));
  std::unique_ptr<BIO, TBioFree> Bio(BIO_new(BIO_s_mem()));
  // No cipher and no passphrase are given, so the PEM is plain text: whoever holds it can sign
  // programs.
  if (!Key || !Bio ||
      PEM_write_bio_PrivateKey(Bio.get(), Key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
    throw Exception(QStringLiteral("Ключ подписи не создан."));
  char* Data = nullptr;
  // Data points into the BIO's own memory, so the bytes are copied into the result before Bio is
  // freed.
  const long Size = BIO_get_mem_data(Bio.get(), &Data);
  return QByteArray(Data, int(Size));
}

// The public half is computed from the private key, so the pair cannot get out of step. Its 32 raw
// bytes become 44 base64 characters, the form VerifyProgramSignature decodes.
QString PublicKeyOf(const QByteArray& PrivateKeyPem) {
  TKey Key = PrivateKey(PrivateKeyPem);
  QByteArray Raw(32, '\0');
  size_t Size = 32;
  if (EVP_PKEY_get_raw_public_key(Key.get(), reinterpret_cast<unsigned char*>(Raw.data()), &Size) !=
      1)
    throw Exception(QStringLiteral("Открытый ключ не получен."));
  return QString::fromLatin1(Raw.toBase64());
}

void FetchProgram(TConnection& Db, const QString& Version, const QString& PublicKeyBase64,
                  const QString& SettingsFile, const QString& Path) {
  // Written and checked under a name of its own: Path appears only for a
  // program that passed, and a running file of that name is replaced, not
  // overwritten.
  const QString Part = Path + QStringLiteral(".part");
  // A refusal is the administrator's business too: it goes to the log.
  auto Refuse = [&](const QString& Why) {
    // Removed first, so that the file is gone whatever happens to the log.
    QFile::remove(Part);
    try {
      WriteAppLog(Why);
    } catch (const Exception&) {
      // Without a log the user is still told.
    }
    throw Exception(Why);
  };
  // This row yields only the size, the ID and the signature; the program's bytes are read
  // afterwards by ID, in pieces.
  TDataSet Row;
  Row.SetConnection(&Db);
  Row.SetCommandType(cmdStoredProc);
  Row.SetReadOnly(true);
  Row.SetCommandText(QStringLiteral("CheckVersionFile;1"));
  OpenWithParams(&Row, {Version});
  // A missing row and a row with a null or zero size are treated alike. The fields are read only
  // when there is a row.
  const bool Empty =
      Row.IsEmpty() || Row.FieldByName(QStringLiteral("Size"))->Value().toLongLong() <= 0;
  const qint64 Id = Empty ? 0 : Row.FieldByName(QStringLiteral("ID"))->Value().toLongLong();
  const QByteArray Signature =
      Empty ? QByteArray() : Row.FieldByName(QStringLiteral("Signature"))->Value().toByteArray();
  Row.Close();
  if (Empty)
    throw Exception(
        TProgramStamp::NameOf(Version) == u"update"
            ? QStringLiteral("В базе данных нет программы обновления: обновление не выполнено.")
            : QStringLiteral("Версия %1 хранится без файла программы: обновление не выполнено.")
                  .arg(Version));

  QFile File(Part);
  // Truncating drops what an interrupted fetch may have left under this name.
  if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw Exception(QStringLiteral("Не удаётся записать «%1»: %2.").arg(Part, File.errorString()));
  QCryptographicHash Digest(QCryptographicHash::Sha256);
  bool Written = true;
  try {
    // Each piece goes to the digest and to the file, so the signature is checked against the bytes
    // that were received. After a short write Written stays false and later pieces are no longer
    // written; the failure is reported once the reading ends.
    Db.BackEnd().ReadBlob(Db, QStringLiteral("VXProgramm"), QStringLiteral("Programm"),
                          QStringLiteral("ID"), Id, [&](const char* Data, qsizetype Size) {
                            Digest.addData(QByteArrayView(Data, Size));
                            Written = Written && File.write(Data, Size) == Size;
                          });
  } catch (...) {
    // Whatever the reading throws, the unfinished file goes and the caller gets the original
    // exception.
    File.close();
    QFile::remove(Part);
    throw;
  }
  // On the disk before anyone renames it into place.
  Written = Written && File.flush() && ::fsync(File.handle()) == 0;
  // Taken before the close, which clears the file's error text.
  const QString WriteError = File.errorString();
  File.close();
  if (!Written) {
    QFile::remove(Part);
    throw Exception(QStringLiteral("Не удаётся записать «%1»: %2.").arg(Part, WriteError));
  }

  // Name and version come from what was asked for, not from the row, so a program signed for
  // another version fails the check.
  const TProgramStamp Stamp{TProgramStamp::NameOf(Version), Version, Digest.result()};
  QString Why;
  if (!VerifyProgramSignature(Stamp, Signature, PublicKeyBase64, Why, SettingsFile))
    Refuse(QStringLiteral("Версия %1 не записана: %2.").arg(Version, Why));
  // The updater is exempt: it is stored under the word "update", not under a version key.
  if (Stamp.Name == u"Vantorix") {
    // The key must be what the file itself says it is: a program stored
    // under a key not its own would be fetched again at every start.
    const QString Own = ProgramFile::FileVersion(Part);
    if (Own.isEmpty() || FormatVersionKey(Own) != Version)
      Refuse(QStringLiteral("Версия %1 отвергнута: программа, записанная под этим ключом, — %2. "
                            "Запишите её заново программой load.")
                 .arg(Version, Own.isEmpty() ? QStringLiteral("без версии")
                                             : QStringLiteral("версии ") + FormatVersionKey(Own)));
  }
  // The ".part" file lies beside Path, so the rename stays within one directory and replaces an
  // existing file in one step. QFile::rename would refuse an existing target.
  if (::rename(QFile::encodeName(Part).constData(), QFile::encodeName(Path).constData()) != 0) {
    QFile::remove(Part);
    throw Exception(QStringLiteral("Не удаётся записать «%1».").arg(Path));
  }
}

// There are four outcomes: a default result means carry on with the running program, Refused
// carries a message for the user, Started means the updater is running, and an exception means an
// update was due but failed.
TUpdateStart StartUpdate(TConnection& Db, const TInstallSettings& Settings, const QString& Newest,
                         const QString& Own,
                         const std::function<bool(const QString& Program)>& Start) {
  TUpdateStart R;
  const QString Updater = Settings.Folder() + QStringLiteral("/update");
  // Done ahead of every return, so a leftover updater goes even when no update follows.
  if (QFile::exists(Updater)) QFile::remove(Updater);
  if (!Settings.UpdatedTo.isEmpty() && Settings.UpdatedTo != Own) {
    // The updater put another program in place than it meant to: going
    // round again would replace the program without end.
    R.Refused = QStringLiteral("Программа обновлена до версии %1, но запущена версия %2: "
                               "обновление не повторяется. Сообщите администратору.")
                    .arg(Settings.UpdatedTo, Own);
    try {
      WriteAppLog(R.Refused);
    } catch (const Exception&) {
      // Without a log the user is still told.
    }
    return R;
  }
  // A filled UpdatedTo equals Own at this point: the update has just succeeded, and none is tried
  // in this start even if Newest is higher. Otherwise only a Newest above Own goes on; an equal or
  // older one ends here.
  if (!Settings.UpdatedTo.isEmpty() || Newest.isEmpty() || VersionKey::Compare(Newest, Own) <= 0)
    return R;
  // Only to a stored version that is what it says it is, checked before the
  // updater is started for it.
  {
    // The trial copy is deleted with the directory at the end of this block; only the fact that
    // FetchProgram did not throw matters.
    QTemporaryDir Check;
    FetchProgram(Db, Newest, Settings.UpdatePublicKey, Settings.FileName,
                 Check.filePath(QStringLiteral("Vantorix")));
  }
  // Fetched second, so that a version which fails its check leaves no updater in the program's
  // folder.
  FetchProgram(Db, QStringLiteral("update"), Settings.UpdatePublicKey, Settings.FileName, Updater);
  // The fetched file is created without execute rights; they are added to the rights it already
  // has.
  QFile::setPermissions(Updater, QFile::permissions(Updater) | QFile::ExeOwner | QFile::ExeGroup |
                                     QFile::ExeOther);
  // When the start fails the updater stays in the folder, and the next StartUpdate removes it.
  if (!Start(Updater))
    throw Exception(QStringLiteral("Не удалось запустить программу обновления %1.").arg(Updater));
  R.Started = true;
  return R;
}
