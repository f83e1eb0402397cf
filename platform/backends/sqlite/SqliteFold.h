#pragma once

#include <string>
#include <string_view>

struct sqlite3;

/// The UTF-8 text as the search compares it (TBackEnd::FoldText: lower case,
/// "ё" as "е"), written into Out. A search without an index folds every row
/// it reads, so the letters are folded one by one without building a QString
/// per row; the rare texts whose lower case is not one letter per letter
/// (and bad UTF-8) go through FoldText itself, so the result is always
/// FoldText's.
void FoldUtf8(std::string_view Text, std::string& Out);

/// Registers VX_HAS(fragment, text, ...) on the connection: 1 when the
/// texts, joined by blanks (a Null as empty) and folded, contain the
/// fragment (given folded); 0 otherwise and for a Null fragment.
void RegisterSqliteFold(sqlite3* Handle);
