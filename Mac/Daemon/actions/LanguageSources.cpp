#include "Mac/Daemon/actions/LanguageSources.h"

#include <algorithm>

#include "Mac/Common/FoundationAdditions/Locale.h"
#include "Mac/Common/Gui/KeyboardLayoutLanguage.h"

LanguageSources LanguageSources::system() {
  return {[] { return CorvaneAdditions::languageIdentifierFromCurrentKeyboardLayout(); },
          [] {
            // The locale identifier with the region joined by "-", as preferred languages are written.
            std::string identifier = corv::Locale::current().identifier();
            std::replace(identifier.begin(), identifier.end(), '_', '-');
            return identifier;
          }};
}
