#pragma once
// Where the current languages come from: the keyboard layout's language ("de") and the
// user's first preferred language ("de-CH"). The system's read the desktop's layout and
// the locale; a source left empty answers no language.

#include <functional>
#include <string>

struct LanguageSources {
  std::function<std::string()> keyboardLayoutLanguage;
  std::function<std::string()> preferredLanguage;

  // The system's.
  static LanguageSources system();
};
