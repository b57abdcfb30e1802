#include "Mac/Common/Gui/KeyboardLayoutLanguage.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <string_view>
#include <vector>

#include "Platform/desktop/X11Display.h"

namespace corv {

namespace {

struct LayoutLanguage {
  std::string_view layout;
  std::string_view language;
};

// XKB layouts of the languages the settings window's content knows.
constexpr LayoutLanguage kLayoutLanguages[] = {
    {"kr", "ko"}, {"jp", "ja"}, {"de", "de"}, {"br", "pt"}, {"pt", "pt"}, {"fr", "fr"},
    {"it", "it"}, {"no", "nb"}, {"ru", "ru"}, {"es", "es"}, {"se", "sv"}, {"us", "en"},
};

constexpr int kLayoutField = 2;  // rules, model, layout, variant, options

}  // namespace

std::string languageIdentifierForXkbLayout(const std::string& layout) {
  for (const auto& row : kLayoutLanguages)
    if (row.layout == layout) return std::string(row.language);
  return "en";
}

std::string xkbLayoutOfGroup(const std::string& layouts, unsigned group) {
  // Empty entries count: "us,,de" has three groups.
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    const auto comma = layouts.find(',', start);
    names.push_back(layouts.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (group >= names.size()) group = 0;
  std::string name = names[group];
  // A layout may carry its variant in parentheses: "de(nodeadkeys)".
  if (auto paren = name.find('('); paren != std::string::npos) name.erase(paren);
  return name;
}

std::optional<std::string> currentXkbLayout(const char* displayName) {
  const auto connection = desktop::X11Display::open(displayName ? displayName : "", "the keyboard layout reader");
  if (!connection) return std::nullopt;
  Display* display = connection->get();
  std::string text;
  bool read = false;
  unsigned group = 0;
  const bool held = connection->use([&] {
    const Atom rulesAtom = XInternAtom(display, "_XKB_RULES_NAMES", True);
    if (rulesAtom == None) return;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), rulesAtom, 0, 1024, False, XA_STRING, &type,
                           &format, &count, &after, &data) != Success ||
        !data)
      return;
    if (type == XA_STRING && format == 8) text.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
    read = true;
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) == Success) group = state.group;
  });
  if (!held || !read) return std::nullopt;
  std::string_view rest(text);
  for (int field = 0; field < kLayoutField; ++field) {
    const auto nul = rest.find('\0');
    if (nul == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(nul + 1);
  }
  const std::string layouts(rest.substr(0, rest.find('\0')));
  return xkbLayoutOfGroup(layouts, group);
}

}  // namespace corv

namespace CorvaneAdditions {

std::string languageIdentifierFromCurrentKeyboardLayout(const char* display) {
  auto layout = corv::currentXkbLayout(display);
  return layout ? corv::languageIdentifierForXkbLayout(*layout) : "en";
}

}  // namespace CorvaneAdditions
