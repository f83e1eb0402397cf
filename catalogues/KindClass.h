#pragma once

#include <QStringList>
#include <QVariantList>

/// The kind classes in their fixed order "DHMS": devices, components,
/// consumable materials, software.
namespace KindClass {

/// "DHMS"
QString Letters();
/// "Устройства", "Комплектующие", "Материалы", "Программы": what the user
/// reads; the letters are the register's own.
QStringList PickerTexts();
/// The letters the picker's entries stand for, in their order.
QVariantList PickerValues();
/// The letter of a picker entry; empty for none.
QString LetterAt(int Index);
/// The picker entry of a class letter: its position in "DHMS", -1 for another letter.
int PickerIndex(const QString& Letter);

} // namespace KindClass
