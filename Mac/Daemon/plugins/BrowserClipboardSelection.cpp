#include "Mac/Daemon/plugins/BrowserClipboardSelection.h"

#include "Mac/Common/FoundationAdditions/Utf8.h"
#include "Mac/Daemon/Utils/AgentLog.h"

namespace browser_clipboard_selection {

namespace {

constexpr const char* kDrawingMarker = "application/x-vnd.google-docs-drawings-page+wrapped";
constexpr const char* kImageClipMarker = "application/x-vnd.google-docs-image-clip+wrapped";

// The clipboard types that carry the plain text of a selection, the preferred first.
constexpr const char* kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "STRING", "TEXT"};

std::string plainText(const clipboard::Contents& contents) {
  for (const char* type : kTextTypes)
    for (const auto& [name, data] : contents)
      if (name == type) return data;
  return {};
}

std::string decodedUtf16LittleEndian(const std::string& data) {
  std::u16string units;
  units.reserve(data.size() / 2);
  for (std::size_t i = 0; i + 1 < data.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                          (static_cast<unsigned char>(data[i + 1]) << 8)));
  return corv::utf8::fromUtf16(units);
}

}  // namespace

int textDetected(const clipboard::Contents& contents, const std::string& customType) {
  if (contents.empty()) return kNothing;
  // The clipboard of this desktop holds one item, offered as several types.
  if (!customType.empty()) {
    for (const auto& [type, data] : contents) {
      if (type != customType || data.empty()) continue;
      const std::string custom = decodedUtf16LittleEndian(data);
      if (custom.find(kDrawingMarker) != std::string::npos) return kNothing;
      if (custom.find(kImageClipMarker) != std::string::npos) return kImage;
    }
  }
  const std::string text = plainText(contents);
  if (text.empty()) return kNothing;
  if (text == " ") {
    agent::agentLog("Untagged", 1,
                    "Detected a single space text item in the clipboard. This can happen when we copy other non "
                    "text items from Google Docs/Slides.");
    agent::agentLog("Untagged", 1, "Considering the selection is not a text.");
    return kNothing;
  }
  return kText;
}

}  // namespace browser_clipboard_selection
