#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

/// The secrets of the register (the cards' passwords): stored sealed with a
/// key that is kept outside the database, so that a copy of the database
/// without the key file gives none of them away. Fields of the secret names
/// are opened when read and sealed when written by the data sets themselves.
namespace Secrets {

/// What a secret shows when the program has no key to open it.
QString Hidden();

/// The key of this installation (32 bytes); an empty one: none.
void SetKey(const QByteArray& Key);
bool HasKey();
/// Reads the key file; a missing one is made (readable by its owner only)
/// when Create says so. Errors in Russian.
QByteArray LoadKeyFile(const QString& Path, bool Create);

/// Whether the text is a sealed secret.
bool IsSealed(const QString& Stored);
/// The text sealed with the key: a marker, then the nonce and the sealed
/// text in base64. Without a key it raises a Russian error.
QString Seal(const QString& Plain);
/// The plain text of a stored secret; a text stored unsealed is its own plain
/// text; Hidden() when there is no key or the key is not the one it was
/// sealed with.
QString Open(const QString& Stored);

/// The columns that hold secrets, whatever data set reads them.
void SetSecretFields(const QStringList& Names);
bool IsSecretField(const QString& Name);

} // namespace Secrets
