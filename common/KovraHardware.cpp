// The reading of a computer's hardware report (lshw's JSON).
#include "KovraHardware.h"

#include "Exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString Size(double Bytes) {
  if (Bytes <= 0) return QString();
  const double Gb = Bytes / (1024.0 * 1024 * 1024);
  if (Gb >= 1)
    return QStringLiteral("%1 ГБ").arg(Gb >= 10 ? QString::number(qRound(Gb))
                                                : QString::number(Gb, 'g', 2));
  return QStringLiteral("%1 МБ").arg(qRound(Bytes / (1024.0 * 1024)));
}

// Disks are sold by their decimal size.
QString DiskSize(double Bytes) {
  if (Bytes <= 0) return QString();
  // 480103981056 bytes give "480 ГБ"; 1000204886016 give "1 ТБ", since three significant digits
  // drop the rest.
  const double Gb = Bytes / 1e9;
  return Gb >= 1000 ? QStringLiteral("%1 ТБ").arg(QString::number(Gb / 1000, 'g', 3))
                    : QStringLiteral("%1 ГБ").arg(qRound(Gb));
}

// A missing key or a value that is not a string reads as empty; runs of blanks inside the value
// shrink to one.
QString Text(const QJsonObject& N, const char* Key) {
  return N.value(QLatin1String(Key)).toString().simplified();
}

// Gathers the items of a whole report in one depth-first walk. The system memory is kept aside
// with the Banks flag, because only after the last node is it known whether the report named any
// modules.
class TWalk {
public:
  QList<THardwareItem> Items;
  THardwareItem SystemMemory;
  bool Banks = false;

  void Node(const QJsonObject& N, int Depth) {
    // A report nests a few levels; a file that nests without end is not one.
    if (Depth > 64)
      throw EConvertError(QStringLiteral("Отчёт об оборудовании вложен слишком глубоко."));
    // A disabled node gives no item itself, but its children are still visited.
    if (!N.value(u"disabled").toBool(false)) Take(N);
    for (const QJsonValue& C : N.value(u"children").toArray())
      Node(C.toObject(), Depth + 1);
  }

private:
  // Turns one node into at most one item. A node that is not wanted leaves by a return, so the
  // append at the end is reached only by a branch that filled in What and Kinds.
  void Take(const QJsonObject& N) {
    const QString Class = Text(N, "class"), Id = Text(N, "id");
    const QString Product = Text(N, "product"), Description = Text(N, "description");
    THardwareItem I{Class, {}, {}, Product, Text(N, "vendor"), Text(N, "serial"), {}};
    const double Bytes = N.value(u"size").toDouble();
    if (Class == u"processor") {
      if (Product.isEmpty()) return;
      I.What = QStringLiteral("Процессор");
      I.Kinds = {QStringLiteral("процессор"), QStringLiteral("cpu")};
      // The capacity is in hertz: 3600000000 becomes "3600 МГц". Without it the parameters stay
      // empty.
      if (const double Hz = N.value(u"capacity").toDouble(); Hz > 0)
        I.Parameters = QStringLiteral("%1 МГц").arg(qRound(Hz / 1e6));
    } else if (Class == u"memory" && Id.startsWith(u"bank")) {
      // An empty slot has no size.
      if (Bytes <= 0) return;
      // Set only by a module that is really there, so a report of nothing but empty slots still
      // falls back on the system memory.
      Banks = true;
      I.What = QStringLiteral("Оперативная память");
      I.Kinds = {QStringLiteral("оперативная память"), QStringLiteral("память"),
                 QStringLiteral("озу"), QStringLiteral("ram")};
      // The placeholder text is no model, so the description stands in for it.
      if (I.Model.isEmpty() || I.Model.compare(u"NO DIMM", Qt::CaseInsensitive) == 0)
        I.Model = Description;
      I.Parameters = Size(Bytes);
      // Added after the size: "8 ГБ, 2666 МГц".
      if (const double Hz = N.value(u"clock").toDouble(); Hz > 0)
        I.Parameters += QStringLiteral(", %1 МГц").arg(qRound(Hz / 1e6));
    } else if (Class == u"memory" && Description == u"System memory") {
      // Not appended here: ReadHardwareReport adds it only when no module was found. If several
      // nodes match, the last one stays.
      SystemMemory = I;
      SystemMemory.What = QStringLiteral("Оперативная память");
      SystemMemory.Kinds = {QStringLiteral("оперативная память"), QStringLiteral("память"),
                            QStringLiteral("озу"), QStringLiteral("ram")};
      SystemMemory.Model = QStringLiteral("Память %1").arg(Size(Bytes));
      SystemMemory.Parameters = Size(Bytes);
      return;
    } else if (Class == u"disk") {
      // A disk is dropped only when both its product and its size are missing; either one is
      // enough to keep it.
      if (Id.startsWith(u"cdrom") || (Product.isEmpty() && Bytes <= 0)) return;
      // Judged by the words in the texts alone; a disk with none of them counts as a hard disk.
      const bool Solid = Product.contains(u"SSD", Qt::CaseInsensitive) ||
                         Description.contains(u"NVMe", Qt::CaseInsensitive) ||
                         Product.contains(u"NVMe", Qt::CaseInsensitive);
      I.What = Solid ? QStringLiteral("Твердотельный накопитель") : QStringLiteral("Жёсткий диск");
      // The kinds are in folded spelling, so "жесткий" has "е" here while What keeps its "ё".
      I.Kinds = Solid
                    ? QStringList{QStringLiteral("твердотельный накопитель"), QStringLiteral("ssd"),
                                  QStringLiteral("накопитель"), QStringLiteral("диск")}
                    : QStringList{QStringLiteral("жесткий диск"), QStringLiteral("hdd"),
                                  QStringLiteral("диск"), QStringLiteral("накопитель")};
      if (I.Model.isEmpty()) I.Model = Description;
      I.Parameters = DiskSize(Bytes);
    } else if (Class == u"network" && !Product.isEmpty()) {
      I.What = QStringLiteral("Сетевой адаптер");
      I.Kinds = {QStringLiteral("сетевой адаптер"), QStringLiteral("сетевая карта"),
                 QStringLiteral("сетевая плата")};
      // The address is the interface's, one level down on virtual machines.
      if (I.Serial.isEmpty())
        for (const QJsonValue& C : N.value(u"children").toArray())
          if (const QString S = Text(C.toObject(), "serial"); !S.isEmpty()) {
            // The first child with a serial gives it; deeper levels are not searched.
            I.Serial = S;
            break;
          }
    } else if (Class == u"display" && !Product.isEmpty()) {
      I.What = QStringLiteral("Видеокарта");
      I.Kinds = {QStringLiteral("видеокарта"), QStringLiteral("видеоадаптер")};
    } else {
      return;
    }
    Items.append(I);
  }
};

} // namespace

// Parses the text, walks every root into one TWalk, then settles the memory question and refuses
// an empty result.
QList<THardwareItem> ReadHardwareReport(const QByteArray& Json) {
  QJsonParseError Error{};
  const QJsonDocument Doc = QJsonDocument::fromJson(Json, &Error);
  if (Error.error != QJsonParseError::NoError)
    throw EConvertError(QStringLiteral("Файл — не отчёт об оборудовании: это не JSON (%1).")
                            .arg(Error.errorString()));
  // A single object is wrapped in an array, so both forms of the report take the same loop.
  QJsonArray Roots = Doc.isArray() ? Doc.array() : QJsonArray{Doc.object()};
  TWalk W;
  // Roots without a "class" are passed over, so JSON of some other kind ends in the exception
  // below and not in an empty list.
  for (const QJsonValue& R : Roots)
    if (R.isObject() && R.toObject().contains(u"class")) W.Node(R.toObject(), 0);
  // A filled What is the sign that a system memory node was met at all.
  if (!W.Banks && !W.SystemMemory.What.isEmpty()) W.Items.append(W.SystemMemory);
  if (W.Items.isEmpty())
    throw EConvertError(QStringLiteral("В файле нет ни процессора, ни памяти, ни дисков, ни "
                                       "адаптеров: это не отчёт lshw -json."));
  return W.Items;
}
