#pragma once

#include <QStringList>

/// The kind classes in their fixed order "DHMS": devices, components,
/// consumable materials, software.
namespace KindClass {

/// "DHMS"
QString Letters();
/// "D: Устройства", "H: Комплектующие", "M: Материалы", "S: Программы".
QStringList PickerTexts();
/// The picker entry of a class letter: its position in "DHMS", -1 for another letter.
int PickerIndex(const QString& Letter);

} // namespace KindClass
