#pragma once

#include <QString>

/// The text with every character of the set replaced by Replacement.
QString ReplaceChars(const QString& Text, const QString& Set, QChar Replacement);
/// The text without its first N characters.
QString CutLeft(const QString& Text, int N);
/// The text without its last N characters.
QString CutRight(const QString& Text, int N);
/// The text as a name in guillemets: outer apostrophes dropped, quotation
/// marks turned into blanks, trimmed, enclosed in « ».
QString QuoteName(const QString& Text);
/// The text followed by the integer in decimal ("W", 57 → "W57").
QString AppendInt(const QString& Text, int Value);
/// The first character (empty for an empty text).
QString FirstLetter(const QString& Text);
/// The text from its second character on as an integer; throws EConvertError otherwise.
int IntAfterFirst(const QString& Text);
/// A password of distinct characters: Length of them (4 in mode 3, whatever
/// Length says; none when Length is 0 or less) drawn from the mode's
/// alphabet, which leaves out what reads alike (0 and O, 1 and l, I and J…):
/// mode 0 digits 2–9 and capitals (29), mode 1 small letters (21), mode 2
/// all of those (50), mode 3 digits 2–9 (8). Drawn from the system's
/// cryptographically secure generator. A length beyond the alphabet gives
/// the whole alphabet; another mode, an empty text.
QString GeneratePassword(int Length, int Mode);
