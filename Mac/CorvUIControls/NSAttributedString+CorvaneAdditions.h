#pragma once
// Styled-text helpers shared by the controls: upper-casing a title without losing its
// styling, and link texts.

#include <QString>
#include <QUrl>
#include <optional>

#include "Mac/CorvUIControls/AttributedString.h"

namespace CorvaneAdditions {

// The text in upper case (independent of the locale) with every run on the characters
// it covered. Where upper-casing changes the length ("ß" becomes "SS"), each run covers
// the upper-case form of its own characters, so no run reaches past the end.
corv::ui::AttributedString uppercase(const corv::ui::AttributedString& text);

// The string linked to the URL, in the system's link blue and underlined; nullopt when
// the string is empty or the URL is not valid.
std::optional<corv::ui::AttributedString> hyperlinkFromStringWithURL(const QString& string, const QUrl& url);

}  // namespace CorvaneAdditions
