/*
 * Builds a minimal 64-bit little-endian ELF image in memory: header, section names, version note,
 * three section headers, then the body. Offsets are noted while the pieces are appended and
 * patched into the headers afterwards, since the Put helpers overwrite bytes that must already
 * exist.
 */
#include "TestProgram.h"

#include "ProgramFile.h"

#include <QDateTime>
#include <QtEndian>

namespace {

void Put16(QByteArray& D, qsizetype At, quint16 V) {
  qToLittleEndian(V, D.data() + At);
}
void Put32(QByteArray& D, qsizetype At, quint32 V) {
  qToLittleEndian(V, D.data() + At);
}
void Put64(QByteArray& D, qsizetype At, quint64 V) {
  qToLittleEndian(V, D.data() + At);
}
void Align(QByteArray& D, int To) {
  while (D.size() % To)
    D.append('\0');
}

} // namespace

QByteArray TestProgram(const QString& FileVersion, const QByteArray& Body) {
  QByteArray D(64, '\0');
  // The literal is split because "\x7fE" would be read as one hex escape.
  D.replace(0, 4, "\x7f" "ELF");
  D[4] = 2; // 64-bit
  D[5] = 1; // little-endian
  D[6] = 1;
  const qsizetype Names = D.size();
  // The length is explicit because of the embedded zeros. The two names start at offsets 1 and 11,
  // which the section headers below refer to.
  const QByteArray NameTable("\0.shstrtab\0.note.vantorix\0", 26);
  D.append(NameTable);
  Align(D, 8);
  const qsizetype Note = D.size();
  const QByteArray Desc =
      FileVersion.isEmpty()
          ? QByteArray("Built=none\n")
          : ProgramFile::NoteText(FileVersion, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
  QByteArray N(12, '\0');
  Put32(N, 0, 9);
  Put32(N, 4, quint32(Desc.size()));
  Put32(N, 8, 1);
  // The name's size, 9, counts one terminating zero; the other three pad it to a multiple of four.
  N.append(QByteArray("Vantorix\0\0\0\0", 12));
  N.append(Desc);
  D.append(N);
  Align(D, 8);
  const qsizetype Headers = D.size();
  D.append(QByteArray(qsizetype(3) * 64, '\0'));
  // Section 1: the names; section 2: the note.
  Put32(D, Headers + 64, 1);
  Put32(D, Headers + 64 + 4, 3);
  Put64(D, Headers + 64 + 0x18, quint64(Names));
  Put64(D, Headers + 64 + 0x20, quint64(NameTable.size()));
  Put32(D, Headers + 128, 11);
  Put32(D, Headers + 128 + 4, 7);
  Put64(D, Headers + 128 + 0x18, quint64(Note));
  Put64(D, Headers + 128 + 0x20, quint64(N.size()));
  Put64(D, 0x28, quint64(Headers));
  Put16(D, 0x3A, 64);
  Put16(D, 0x3C, 3);
  Put16(D, 0x3E, 1);
  // The body last, so that a test may append a large one piece by piece.
  return D + Body;
}

