// A browser's copy of the selection as the browser plug-ins read it from the clipboard: any
// custom data and text give text, image or nothing; without custom data the text alone
// decides.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Mac/Daemon/plugins/BrowserClipboardSelection.h"

namespace selection = browser_clipboard_selection;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte splits the rest into the plain text and the custom data.
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = rest.empty() ? 0 : data[0] % (rest.size() + 1);
  const std::string text = rest.substr(0, split), custom = rest.substr(split);
  const std::string type = "chromium/x-web-custom-data";
  const int result = selection::textDetected({{"text/plain;charset=utf-8", text}, {type, custom}}, type);
  if (result != selection::kText && result != selection::kImage && result != selection::kNothing) std::abort();
  const int plain = selection::textDetected({{"UTF8_STRING", text}}, type);
  if (plain != ((text.empty() || text == " ") ? selection::kNothing : selection::kText)) std::abort();
  // Another browser's custom type is not read.
  if (selection::textDetected({{"UTF8_STRING", text}, {type, custom}}, "application/x-moz-custom-clipdata") != plain)
    std::abort();
  return 0;
}
