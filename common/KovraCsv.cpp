// The reading of spreadsheets saved as CSV.
#include "KovraCsv.h"

#include "Exceptions.h"

#include <QStringDecoder>

namespace {

// The text of the bytes and the name of the encoding they were in.
QString Decode(const QByteArray& Bytes, QString& Encoding) {
  QByteArrayView View(Bytes);
  if (View.startsWith("\xEF\xBB\xBF")) View = View.sliced(3);
  QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString Text = Utf8(View);
  if (!Utf8.hasError()) {
    Encoding = QStringLiteral("UTF-8");
    return Text;
  }
  // Spreadsheets saved on Russian Windows without "UTF-8" chosen.
  QStringDecoder Cp1251("windows-1251");
  Encoding = QStringLiteral("Windows-1251");
  return Cp1251(View);
}

struct TRecord {
  QStringList Cells;
  int Line = 0;
};

// Splits the text into records by Delimiter, up to Limit records (all for
// a negative one). OpenLine is the line of the record that the text ends
// in while inside quotes, else 0.
QList<TRecord> Split(const QString& Text, QChar Delimiter, int Limit, int& OpenLine) {
  QList<TRecord> Records;
  TRecord Current;
  QString Cell;
  bool Quoted = false, WasQuoted = false, Blank = true;
  int Line = 1;
  Current.Line = 1;
  const auto EndCell = [&] {
    Current.Cells.append(WasQuoted ? Cell : Cell.trimmed());
    Cell.clear();
    WasQuoted = false;
  };
  const auto EndRecord = [&] {
    EndCell();
    if (!Blank) Records.append(std::move(Current));
    Current = TRecord();
    Current.Line = Line;
    Blank = true;
  };
  const int N = int(Text.size());
  for (int I = 0; I < N; ++I) {
    const QChar C = Text.at(I);
    if (Quoted) {
      if (C == u'"') {
        if (I + 1 < N && Text.at(I + 1) == u'"') {
          Cell += C;
          ++I;
        } else {
          Quoted = false;
        }
      } else {
        if (C == u'\n') ++Line;
        Cell += C;
      }
      continue;
    }
    if (C == u'"' && Cell.trimmed().isEmpty()) {
      Cell.clear();
      Quoted = WasQuoted = true;
      Blank = false;
    } else if (C == Delimiter) {
      EndCell();
      Blank = false;
    } else if (C == u'\n' || C == u'\r') {
      if (C == u'\r' && I + 1 < N && Text.at(I + 1) == u'\n') ++I;
      ++Line;
      EndRecord();
      if (Limit >= 0 && Records.size() >= Limit) return Records;
    } else {
      if (!C.isSpace()) Blank = false;
      Cell += C;
    }
  }
  OpenLine = Quoted ? Current.Line : 0;
  EndRecord();
  return Records;
}

// How well a delimiter splits the first records: how many records have as
// many fields as the first, which has more than one; 0 when it splits none.
int Fit(const QString& Text, QChar Delimiter) {
  int Open = 0;
  const QList<TRecord> Sample = Split(Text, Delimiter, 50, Open);
  if (Sample.isEmpty() || Sample.first().Cells.size() < 2) return 0;
  int Even = 0;
  for (const TRecord& R : Sample)
    if (R.Cells.size() == Sample.first().Cells.size()) ++Even;
  return Even * 1000 + int(Sample.first().Cells.size());
}

} // namespace

QString TCsvTable::DelimiterName() const {
  if (Delimiter == u';') return QStringLiteral("точка с запятой");
  if (Delimiter == u',') return QStringLiteral("запятая");
  return QStringLiteral("табуляция");
}

TCsvTable ReadCsv(const QByteArray& Bytes) {
  TCsvTable T;
  const QString Text = Decode(Bytes, T.Encoding);
  T.Delimiter = u';';
  int Best = 0;
  for (const QChar D : {QChar(u';'), QChar(u'\t'), QChar(u',')})
    if (const int F = Fit(Text, D); F > Best) {
      Best = F;
      T.Delimiter = D;
    }
  int Open = 0;
  QList<TRecord> Records = Split(Text, T.Delimiter, -1, Open);
  if (Open > 0)
    throw EConvertError(QStringLiteral("В файле не закрыты кавычки: поле, открытое в строке %1, "
                                       "не кончается до конца файла.")
                            .arg(Open));
  if (Records.isEmpty())
    throw EConvertError(QStringLiteral("В файле нет ни одной строки с заголовками столбцов."));
  T.Headings = Records.takeFirst().Cells;
  // A row wider than the headings keeps its cells under headings of their own.
  qsizetype Width = T.Headings.size();
  for (const TRecord& R : Records)
    Width = std::max(Width, R.Cells.size());
  T.Headings.resize(Width);
  for (qsizetype I = 0; I < Width; ++I)
    if (T.Headings[I].isEmpty()) T.Headings[I] = QStringLiteral("Столбец %1").arg(I + 1);
  T.Rows.reserve(Records.size());
  T.Lines.reserve(Records.size());
  for (TRecord& R : Records) {
    R.Cells.resize(Width);
    T.Rows.append(std::move(R.Cells));
    T.Lines.append(R.Line);
  }
  return T;
}
