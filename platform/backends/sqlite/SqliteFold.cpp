#include "SqliteFold.h"

#include "BackEnd.h"

#include <QChar>
#include <QList>
#include <QString>
#include <algorithm>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

void Append(std::string& Out, char32_t C) {
  if (C < 0x80) {
    Out.push_back(char(C));
  } else if (C < 0x800) {
    const char B[2] = {char(0xC0 | (C >> 6)), char(0x80 | (C & 0x3F))};
    Out.append(B, 2);
  } else {
    const char B[3] = {char(0xE0 | (C >> 12)), char(0x80 | ((C >> 6) & 0x3F)),
                       char(0x80 | (C & 0x3F))};
    Out.append(B, 3);
  }
}

// The lower case of a Russian letter, "ё" as "е"; 0 for any other character.
char32_t RussianLower(char32_t C) {
  if (C >= 0x410 && C <= 0x42F) return C + 0x20;
  if (C >= 0x430 && C <= 0x44F) return C;
  if (C == 0x401 || C == 0x451) return 0x435;
  return 0;
}

// One letter at a time; false when the text needs the whole-string rules.
bool FoldLetters(std::string_view Text, std::string& Out) {
  const auto* P = reinterpret_cast<const unsigned char*>(Text.data());
  const auto* End = P + Text.size();
  while (P < End) {
    if (*P < 0x80) {
      const unsigned char B = *P++;
      Out.push_back(char(B >= 'A' && B <= 'Z' ? B + 32 : B));
      continue;
    }
    char32_t C;
    if ((*P & 0xE0) == 0xC0 && End - P >= 2 && (P[1] & 0xC0) == 0x80) {
      C = char32_t(*P & 0x1F) << 6 | (P[1] & 0x3F);
      if (C < 0x80) return false;
      P += 2;
    } else if ((*P & 0xF0) == 0xE0 && End - P >= 3 && (P[1] & 0xC0) == 0x80 &&
               (P[2] & 0xC0) == 0x80) {
      C = char32_t(*P & 0x0F) << 12 | char32_t(P[1] & 0x3F) << 6 | (P[2] & 0x3F);
      if (C < 0x800 || (C >= 0xD800 && C <= 0xDFFF)) return false;
      P += 3;
    } else {
      return false; // beyond the Basic Multilingual Plane, or not UTF-8
    }
    if (const char32_t R = RussianLower(C)) {
      Append(Out, R);
      continue;
    }
    // İ is the one letter whose lower case is two characters.
    if (C == 0x130) return false;
    Append(Out, QChar::toLower(C));
  }
  return true;
}

// What VX_HAS keeps of its fragment for every row of one statement: the
// fragment, and the spellings (UTF-8) of every character that folds to its
// first character. A row that holds none of them cannot hold the fragment,
// so most rows are turned away by a byte search without being folded.
struct TNeedle {
  std::string Folded;
  std::vector<std::string> Forms;
  bool Filter = false;
};

char32_t FoldLetter(char32_t C) {
  return C == 0x401 || C == 0x451 ? 0x435 : QChar::toLower(C);
}

TNeedle* MakeNeedle(std::string_view Fragment) {
  auto* N = new TNeedle{std::string(Fragment), {}, false};
  const QList<uint> Letters =
      QString::fromUtf8(Fragment.data(), qsizetype(Fragment.size())).toUcs4();
  // A fragment that starts with a blank may start at the blank between two
  // texts, which no text holds: such a one is not filtered.
  if (Letters.isEmpty() || Letters[0] > 0xFFFF || Letters[0] == 0xFFFD || Letters[0] == u' ')
    return N;
  const char32_t First = Letters[0];
  for (char32_t C = 1; C <= 0xFFFF; ++C) {
    if (C >= 0xD800 && C <= 0xDFFF) continue;
    // İ folds to two characters: "i" and the combining dot.
    if (C == 0x130 ? (First == u'i' || First == 0x307) : FoldLetter(C) == First) {
      std::string Form;
      Append(Form, C);
      N->Forms.push_back(std::move(Form));
    }
  }
  N->Filter = true;
  return N;
}

// VX_HAS(fragment, text, ...): the texts are one text joined by blanks, a
// Null taken as empty, so that the engine need not join them first.
void SqliteHas(sqlite3_context* Context, int Count, sqlite3_value** Args) {
  const auto* Fragment = reinterpret_cast<const char*>(sqlite3_value_text(Args[0]));
  if (!Fragment) {
    sqlite3_result_int(Context, 0);
    return;
  }
  auto* Needle = static_cast<TNeedle*>(sqlite3_get_auxdata(Context, 0));
  std::unique_ptr<TNeedle> Fresh;
  if (!Needle) {
    Fresh.reset(MakeNeedle(std::string_view(Fragment, size_t(sqlite3_value_bytes(Args[0])))));
    Needle = Fresh.get();
  }
  std::string_view Texts[8];
  const int Parts = std::min(Count - 1, 8);
  bool Found = !Needle->Filter;
  for (int I = 0; I < Parts; ++I) {
    const auto* Text = reinterpret_cast<const char*>(sqlite3_value_text(Args[I + 1]));
    Texts[I] = Text ? std::string_view(Text, size_t(sqlite3_value_bytes(Args[I + 1])))
                    : std::string_view();
    for (size_t F = 0; !Found && F < Needle->Forms.size(); ++F)
      Found = Texts[I].find(Needle->Forms[F]) != std::string_view::npos;
  }
  if (Found) {
    thread_local std::string Joined, Folded;
    Joined.clear();
    for (int I = 0; I < Parts; ++I) {
      if (I > 0) Joined.push_back(' ');
      Joined.append(Texts[I]);
    }
    FoldUtf8(Joined, Folded);
    Found = Folded.find(Needle->Folded) != std::string::npos;
  }
  sqlite3_result_int(Context, Found ? 1 : 0);
  if (Fresh)
    sqlite3_set_auxdata(Context, 0, Fresh.release(),
                        [](void* N) { delete static_cast<TNeedle*>(N); });
}

} // namespace

void FoldUtf8(std::string_view Text, std::string& Out) {
  Out.clear();
  if (FoldLetters(Text, Out)) return;
  Out = TBackEnd::FoldText(QString::fromUtf8(Text.data(), qsizetype(Text.size()))).toStdString();
}

void RegisterSqliteFold(sqlite3* Handle) {
  sqlite3_create_function(Handle, "VX_HAS", -1,
                          SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                          &SqliteHas, nullptr, nullptr);
}
