#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/// A part of a computer as its hardware report names it.
struct THardwareItem {
  QString Class; // "processor", "memory", "disk", "network", "display"
  QString What;  // "Процессор", "Оперативная память", … for the person
  QStringList Kinds; // the kinds of the register it may be, folded, likeliest first
  QString Model;
  QString Vendor;
  QString Serial;
  QString Parameters; // "8 ГБ", "480 ГБ", "2666 МГц"
};

/// Reads what `lshw -json` writes (an object, or an array of them): the
/// processors, memory modules (or the system memory where the machine
/// names no modules), disks, network and display adapters. Throws
/// EConvertError, in Russian, for a file that is not such a report.
QList<THardwareItem> ReadHardwareReport(const QByteArray& Json);
