#pragma once

// The hint texts of the find dialogs: each stands in the empty search box,
// and the find procedure of its dialog takes it for no search at all. Both
// sides read them from here, so that they cannot drift apart.
namespace FindHints {
inline constexpr const char* Department = "Наименование, дополнительные названия";
inline constexpr const char* Workplace = "Наименование, синонимы, телефон, пользователь";
inline constexpr const char* Device = "Наименование, рабочее место (расширенный поиск)";
inline constexpr const char* Kind = "Наименование";
inline constexpr const char* Model = "Наименование, характеристики, производитель";
} // namespace FindHints
