#pragma once
// What a browser's copy of the selection says was selected, from the clipboard's types:
// an image clip or a drawing of a Google document in the browser's custom data (UTF-16
// little-endian text), else the plain text (a single space counts as no text).

#include <string>

#include "Platform/clipboard/Clipboard.h"

namespace browser_clipboard_selection {

enum Selection : int { kUnknown = 0, kText = 1, kImage = 2, kNothing = 3, kDetecting = 4 };

int textDetected(const clipboard::Contents& contents, const std::string& customType);

}  // namespace browser_clipboard_selection
