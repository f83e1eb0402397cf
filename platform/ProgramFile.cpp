/*
 * Reads the version and build time out of a program file without running it. Both public readers
 * map the file, look for an ELF note first and otherwise walk the resources of a PE file. NoteText
 * produces the text that NoteValue later takes apart, so the two must agree on keys and layout.
 * Offsets and sizes come from the file itself, so fields are fetched through Read, and missing or
 * malformed data ends as an empty string or an invalid date, not an exception.
 */
#include "ProgramFile.h"

#include <QFile>
#include <QtEndian>
#include <limits>
#include <optional>

namespace {

template <typename T> std::optional<T> Read(const QByteArray& Data, qint64 Offset) {
  // The size is taken from the limit, not added to the offset, so nothing overflows; data shorter
  // than T gives a negative limit and fails for any offset.
  if (Offset < 0 || Offset > Data.size() - qint64(sizeof(T))) return std::nullopt;
  return qFromLittleEndian<T>(Data.constData() + Offset);
}

// Whether Size bytes from Offset lie within Total, without an overflow: the
// offsets and sizes come from the file.
bool Within(qint64 Offset, qint64 Size, qint64 Total) {
  return Offset >= 0 && Size >= 0 && Offset <= Total && Size <= Total - Offset;
}

// A 64-bit offset or size of the file's headers; one no file can hold is -1.
qint64 FileOffset(std::optional<quint64> Value) {
  // The -1 then fails the range checks that follow.
  return Value && *Value <= quint64(std::numeric_limits<qint64>::max()) ? qint64(*Value) : -1;
}

// The file's bytes as a view of its mapping: a program of a hundred
// megabytes costs only the few pages its headers and note lie on.
class TMapped {
public:
  explicit TMapped(const QString& FileName) : FFile(FileName) {
    // A file that does not open leaves the data empty, and the readers then find no header.
    if (!FFile.open(QIODevice::ReadOnly) || FFile.size() <= 0) return;
    if (uchar* P = FFile.map(0, FFile.size()))
      FData = QByteArray::fromRawData(reinterpret_cast<const char*>(P), qsizetype(FFile.size()));
    else
      FData = FFile.readAll(); // a file that cannot be mapped (a pipe) is read
  }
  // Copies of this array still point into the mapping, so they must not outlive the object.
  const QByteArray& Data() const { return FData; }

private:
  QFile FFile; // unmapped when closed, after the view is gone
  QByteArray FData;
};

// --- ELF ---------------------------------------------------------------------

// The contents of the note's description in ".note.vantorix", or nothing.
std::optional<QByteArray> ElfNote(const QByteArray& D) {
  // The literal is split because the hex escape would otherwise take in the E of "ELF".
  if (D.size() < 64 ||
      !D.startsWith("\x7f"
                    "ELF") ||
      D[5] != 1 /* little-endian */)
    return std::nullopt;
  // The 32-bit and 64-bit layouts hold the same fields at different offsets and widths.
  const bool Is64 = D[4] == 2;
  const qint64 ShOff =
      Is64 ? FileOffset(Read<quint64>(D, 0x28)) : Read<quint32>(D, 0x20).value_or(0);
  const quint16 ShEntSize = Read<quint16>(D, Is64 ? 0x3A : 0x2E).value_or(0);
  const quint16 ShNum = Read<quint16>(D, Is64 ? 0x3C : 0x30).value_or(0);
  const quint16 ShStrNdx = Read<quint16>(D, Is64 ? 0x3E : 0x32).value_or(0);
  // A file with no sections stops here too, as no index is below a count of zero.
  if (ShOff <= 0 || ShOff >= D.size() || ShEntSize == 0 || ShStrNdx >= ShNum) return std::nullopt;
  auto Section = [&](int Index, qint64& Offset, qint64& Size, quint32& Name) {
    const qint64 H = ShOff + qint64(Index) * ShEntSize;
    Name = Read<quint32>(D, H).value_or(0);
    Offset = Is64 ? FileOffset(Read<quint64>(D, H + 0x18)) : Read<quint32>(D, H + 0x10).value_or(0);
    Size = Is64 ? FileOffset(Read<quint64>(D, H + 0x20)) : Read<quint32>(D, H + 0x14).value_or(0);
  };
  qint64 StrOff = 0, StrSize = 0;
  quint32 Ignored = 0;
  Section(ShStrNdx, StrOff, StrSize, Ignored);
  if (!Within(StrOff, StrSize, D.size())) return std::nullopt;
  // The name with its terminating zero, within the names' section: a
  // mapped file has no zero after its last byte.
  static const QByteArray Wanted(".note.vantorix", sizeof ".note.vantorix");
  for (int I = 0; I < ShNum; ++I) {
    qint64 Offset = 0, Size = 0;
    quint32 Name = 0;
    Section(I, Offset, Size, Name);
    if (!Within(qint64(Name), Wanted.size(), StrSize)) continue;
    if (QByteArrayView(D.constData() + StrOff + Name, Wanted.size()) != Wanted) continue;
    // Once the name matches, a damaged section ends the search. Twelve bytes are the note's three
    // leading 32-bit words.
    if (!Within(Offset, Size, D.size()) || Size < 12) return std::nullopt;
    const quint32 NameSize = Read<quint32>(D, Offset).value_or(0);
    const quint32 DescSize = Read<quint32>(D, Offset + 4).value_or(0);
    // The name is padded to four bytes: a NameSize of 5 takes 8, so the description starts at 12 +
    // 8 = 20. The 64-bit sum cannot wrap.
    const qint64 Desc = 12 + ((qint64(NameSize) + 3) & ~qint64(3)); // within the section
    if (!Within(Desc, DescSize, Size)) return std::nullopt;
    // Copied out of the mapping, so the note may outlive the file.
    return D.mid(Offset + Desc, DescSize);
  }
  return std::nullopt;
}

QString NoteValue(const QByteArray& Note, const char* Key) {
  for (const QByteArray& Line : Note.split('\n')) {
    // The first '=' divides, so a value may contain more of them; zero bytes left in the value are
    // dropped below.
    const qsizetype Eq = Line.indexOf('=');
    if (Eq > 0 && Line.left(Eq) == Key)
      return QString::fromUtf8(Line.mid(Eq + 1)).remove(QChar(0)).trimmed();
  }
  return QString();
}

// --- PE ----------------------------------------------------------------------

struct TPeSection {
  QByteArray Name;
  quint32 VirtualAddress = 0;
  quint32 RawSize = 0;
  quint32 RawOffset = 0;
};

// The section table; the resource section (".rsrc", else the last header read).
bool PeSections(const QByteArray& D, QList<TPeSection>& Sections, int& Resource) {
  if (D.size() < 64 || !D.startsWith("MZ")) return false;
  const qint64 Pe = Read<quint32>(D, 60).value_or(0);
  if (Pe <= 0 || D.mid(Pe, 4) != QByteArray("PE\0\0", 4)) return false;
  const quint16 Count = Read<quint16>(D, Pe + 4 + 2).value_or(0);
  const quint16 OptionalSize = Read<quint16>(D, Pe + 4 + 16).value_or(224);
  // Past the 4-byte signature, the 20-byte file header and the optional header, whose size varies.
  qint64 H = Pe + 4 + 20 + OptionalSize;
  Resource = -1;
  for (int I = 0; I < Count && H + 40 <= D.size(); ++I, H += 40) {
    TPeSection S;
    S.Name = D.mid(H, 8);
    S.VirtualAddress = Read<quint32>(D, H + 12).value_or(0);
    S.RawSize = Read<quint32>(D, H + 16).value_or(0);
    S.RawOffset = Read<quint32>(D, H + 20).value_or(0);
    Sections.append(S);
    Resource = I;
    // Later sections are not listed, so RvaToOffset cannot resolve addresses in them.
    if (S.Name == QByteArray(".rsrc\0\0\0", 8)) break;
  }
  return Resource >= 0;
}

// With VirtualAddress 0x5000, RawOffset 0x3000 and RawSize 0x1000, the address 0x5120 is at 0x3120
// in the file. An address no listed section stores gives -1.
qint64 RvaToOffset(const QList<TPeSection>& Sections, quint32 Rva) {
  for (const TPeSection& S : Sections)
    if (Rva >= S.VirtualAddress && Rva < S.VirtualAddress + S.RawSize)
      return qint64(S.RawOffset) + (Rva - S.VirtualAddress);
  return -1;
}

// The first entry of a resource directory matching Id (any entry when Id < 0):
// the offset of its subdirectory or data entry, relative to the section.
std::optional<quint32> ResourceEntry(const QByteArray& D, qint64 Base, qint64 Directory, int Id) {
  const quint16 Named = Read<quint16>(D, Base + Directory + 12).value_or(0);
  const quint16 Ids = Read<quint16>(D, Base + Directory + 14).value_or(0);
  for (int I = 0; I < Named + Ids; ++I) {
    const qint64 E = Base + Directory + 16 + qint64(I) * 8;
    const auto Name = Read<quint32>(D, E);
    const auto Target = Read<quint32>(D, E + 4);
    if (!Name || !Target) return std::nullopt;
    // A set high bit marks an entry named by a string, which cannot match a number.
    if (Id < 0 || (!(*Name & 0x80000000u) && int(*Name) == Id)) return *Target;
  }
  return std::nullopt;
}

// Walks the blocks of a VS_VERSIONINFO for StringFileInfo\040904E4\FileVersion.
QString VersionString(const QByteArray& D, qint64 Start, qint64 End, const QStringList& Path) {
  // Blocks lying side by side are compared with the first name in Path; a match descends into its
  // children with the rest, and the last name yields its text.
  qint64 P = Start;
  while (P + 6 <= End) {
    const quint16 Length = Read<quint16>(D, P).value_or(0);
    const quint16 ValueLength = Read<quint16>(D, P + 2).value_or(0);
    const quint16 Type = Read<quint16>(D, P + 4).value_or(0);
    // The lower bound also keeps the loop moving: a zero length would leave P where it is.
    if (Length < 6 || P + Length > End) return QString();
    QString Key;
    qint64 K = P + 6;
    while (K + 2 <= P + Length) {
      const quint16 C = Read<quint16>(D, K).value_or(0);
      K += 2;
      if (C == 0) break;
      Key += QChar(C);
    }
    // Values start on a multiple of four, counted from the file's start. For "FileVersion" in a
    // block at 0, the key ends at 6 + 24 = 30 and the value begins at 32.
    const qint64 Value = (K + 3) & ~qint64(3);
    // Text blocks give their length in characters, binary ones in bytes.
    const qint64 ValueBytes = Type == 1 ? qint64(ValueLength) * 2 : ValueLength;
    if (Key.compare(Path.first(), Qt::CaseInsensitive) == 0) {
      if (Path.size() == 1) {
        QString Text;
        for (qint64 V = Value; V + 2 <= std::min(Value + ValueBytes, P + qint64(Length)); V += 2) {
          const quint16 C = Read<quint16>(D, V).value_or(0);
          if (C == 0) break;
          Text += QChar(C);
        }
        return Text;
      }
      const qint64 Children = (Value + ValueBytes + 3) & ~qint64(3);
      // The first match decides; its later siblings are not tried if the rest of the path is
      // absent.
      return VersionString(D, Children, P + Length, Path.mid(1));
    }
    P = (P + Length + 3) & ~qint64(3);
  }
  return QString();
}

// Resources nest three deep: type, name, language. A set high bit means a subdirectory, so the
// first two levels must have it and the third must not. The first name and first language found
// are used.
QString PeFileVersion(const QByteArray& D) {
  QList<TPeSection> Sections;
  int Resource = -1;
  if (!PeSections(D, Sections, Resource)) return QString();
  const qint64 Base = Sections[Resource].RawOffset;
  const auto Type = ResourceEntry(D, Base, 0, 16 /* RT_VERSION */);
  if (!Type || !(*Type & 0x80000000u)) return QString();
  const auto Name = ResourceEntry(D, Base, *Type & 0x7fffffffu, -1);
  if (!Name || !(*Name & 0x80000000u)) return QString();
  const auto Language = ResourceEntry(D, Base, *Name & 0x7fffffffu, -1);
  if (!Language || (*Language & 0x80000000u)) return QString();
  // Unlike the directory offsets, which count from the section's start, this is a memory address
  // and has to be translated.
  const quint32 Rva = Read<quint32>(D, Base + *Language).value_or(0);
  const quint32 Size = Read<quint32>(D, Base + *Language + 4).value_or(0);
  const qint64 Offset = RvaToOffset(Sections, Rva);
  if (Offset < 0 || Offset + Size > D.size()) return QString();
  // The root block VS_VERSION_INFO, its fixed part, then its children.
  return VersionString(D, Offset, Offset + Size,
                       {QStringLiteral("VS_VERSION_INFO"), QStringLiteral("StringFileInfo"),
                        QStringLiteral("040904E4"), QStringLiteral("FileVersion")});
}

// From the top, the bits hold 7 for years since 1980, 4 month, 5 day, 5 hour, 6 minute and 5 for
// seconds halved: 0x58B16DAF is 17 May 2024, 13:45:30. Zero or an impossible date gives an invalid
// result.
QDateTime DosDateTime(quint32 Stamp) {
  if (Stamp == 0) return QDateTime();
  const QDate Date(int(Stamp >> 25) + 1980, int((Stamp >> 21) & 0xF), int((Stamp >> 16) & 0x1F));
  const QTime Time(int((Stamp >> 11) & 0x1F), int((Stamp >> 5) & 0x3F), int(Stamp & 0x1F) * 2);
  if (!Date.isValid() || !Time.isValid()) return QDateTime();
  return QDateTime(Date, Time);
}

QDateTime PeBuildStamp(const QByteArray& D) {
  QList<TPeSection> Sections;
  int Resource = -1;
  if (!PeSections(D, Sections, Resource)) return QDateTime();
  // The stamp is the one in the root resource directory, 4 bytes in, not the one in the file
  // header.
  return DosDateTime(Read<quint32>(D, qint64(Sections[Resource].RawOffset) + 4).value_or(0));
}

} // namespace

QString ProgramFile::FileVersion(const QString& FileName) {
  const TMapped File(FileName);
  const QByteArray& D = File.Data();
  // A note settles the matter even when it lacks the key; the result is then empty.
  if (const auto Note = ElfNote(D)) return NoteValue(*Note, "FileVersion");
  return PeFileVersion(D);
}

QDateTime ProgramFile::BuildStamp(const QString& FileName) {
  const TMapped File(FileName);
  const QByteArray& D = File.Data();
  if (const auto Note = ElfNote(D))
    return QDateTime::fromString(NoteValue(*Note, "BuildDate"), Qt::ISODate);
  return PeBuildStamp(D);
}

// One key and value per line, as NoteValue splits them, so the version must not contain a line
// break. The ISO form drops milliseconds.
QByteArray ProgramFile::NoteText(const QString& FileVersion, const QDateTime& BuildDate) {
  return "FileVersion=" + FileVersion.toUtf8() +
         "\nBuildDate=" + BuildDate.toString(Qt::ISODate).toUtf8() + "\n";
}
