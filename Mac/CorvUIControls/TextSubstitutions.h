#pragma once
// The rewrites a text field applies to the text of its interface file, also used by
// other parts of the suite on texts they set: "@key" becomes the localized string of the
// key, "<teal>...</teal>" colours its part in the brand cyan, and "%CorvBrand%" becomes
// the regional brand name. Each changes the text in place and says whether it changed it.

#include "Mac/CorvUIControls/AttributedString.h"

namespace corv::ui {

class UIStrings;

// The localized strings and brand name come from `strings`.
bool performDecryptionSubstitutions(AttributedString& text, const UIStrings& strings,
                                    const QString& table = QStringLiteral("Localizable"));
bool performColorSubstitutions(AttributedString& text);
bool performBrandSubstitutions(AttributedString& text, const UIStrings& strings);

}  // namespace corv::ui
