#pragma once
// A number read from text as the current locale writes decimal numbers ("1,5" in German,
// "1.5" in English, grouping allowed).

#include <QLocale>
#include <optional>
#include <string>

namespace NumberString {

// nullopt for no text or text that is no number.
std::optional<double> numberWithString(const std::optional<std::string>& text, const QLocale& locale = QLocale());

}  // namespace NumberString
