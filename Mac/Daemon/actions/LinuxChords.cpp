/*
 * Finds the key chord that stands for a task or handler id on the current desktop. Tables map ids
 * to texts such as Ctrl+Shift+T; parse turns a text into flags and a key, and addSection stores
 * the results in chords_, where a later section overwrites an earlier one. ofSession first asks
 * GNOME for the user's workspace keys, translated by acceleratorText, and hands them to the
 * constructor, which lays built-in, configured and user sections over each other. After that
 * chordForId only looks up the map.
 */
#include "Mac/Daemon/actions/LinuxChords.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Platform/desktop/GnomeWorkspaceShortcuts.h"

namespace {

constexpr const char* kTag = "LinuxChords";

struct NamedKey {
  const char* name;
  std::uint16_t virtualKey;
};

// Keys by the character they carry on the US layout, and by name.
constexpr NamedKey kKeys[] = {
    {"A", 0x00},  {"S", 0x01},  {"D", 0x02},  {"F", 0x03},  {"H", 0x04},  {"G", 0x05},  {"Z", 0x06},
    {"X", 0x07},  {"C", 0x08},  {"V", 0x09},  {"B", 0x0b},  {"Q", 0x0c},  {"W", 0x0d},  {"E", 0x0e},
    {"R", 0x0f},  {"Y", 0x10},  {"T", 0x11},  {"1", 0x12},  {"2", 0x13},  {"3", 0x14},  {"4", 0x15},
    {"6", 0x16},  {"5", 0x17},  {"=", 0x18},  {"9", 0x19},  {"7", 0x1a},  {"-", 0x1b},  {"8", 0x1c},
    {"0", 0x1d},  {"]", 0x1e},  {"O", 0x1f},  {"U", 0x20},  {"[", 0x21},  {"I", 0x22},  {"P", 0x23},
    {"L", 0x25},  {"J", 0x26},  {"'", 0x27},  {"K", 0x28},  {";", 0x29},  {"\\", 0x2a}, {",", 0x2b},
    {"/", 0x2c},  {"N", 0x2d},  {"M", 0x2e},  {".", 0x2f},  {"`", 0x32},
    {"Return", 0x24}, {"Tab", 0x30}, {"Space", 0x31}, {"BackSpace", 0x33}, {"Escape", 0x35},
    {"Home", 0x73}, {"PageUp", 0x74}, {"Delete", 0x75}, {"End", 0x77}, {"PageDown", 0x79},
    {"Left", 0x7b}, {"Right", 0x7c}, {"Down", 0x7d}, {"Up", 0x7e},
    {"F1", 0x7a}, {"F2", 0x78}, {"F3", 0x63}, {"F4", 0x76}, {"F5", 0x60}, {"F6", 0x61},
    {"F7", 0x62}, {"F8", 0x64}, {"F9", 0x65}, {"F10", 0x6d}, {"F11", 0x67}, {"F12", 0x6f},
    {"KP_Add", 0x45}, {"KP_Subtract", 0x4e},
};

struct NamedModifier {
  const char* name;
  std::uint64_t flag;
};

// Super is stored as the Command flag and Alt as the Option flag, so Super+H carries kCommand,
// which modifierUsages turns into 227.
constexpr NamedModifier kModifiers[] = {
    {"Ctrl", ActionInjector::kControl},
    {"Shift", ActionInjector::kShift},
    {"Alt", ActionInjector::kOption},
    {"Super", ActionInjector::kCommand},
};

// An entry's text for a task that has no chord on that desktop.
constexpr std::string_view kNoChord = "None";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // The size check comes first because std::equal reads as many characters from b as a has. The
  // casts are needed because tolower is undefined for negative char values.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The built-in table: task and handler ids of fixed shortcuts.
plist::Value makeBuiltInTable() {
  // These hold on any desktop until a later section overwrites the same id. Ids are written as
  // text since they are dictionary keys; addSection turns them into numbers.
  plist::Value defaults = plist::Value::dict({
      // Edit and document commands: Ctrl where the Mac has Command.
      {"802", "Ctrl+X"}, {"801", "Ctrl+C"}, {"803", "Ctrl+V"}, {"804", "Ctrl+Z"}, {"810", "Ctrl+Z"},
      {"805", "Ctrl+Shift+Z"}, {"809", "Ctrl+Y"}, {"900", "Ctrl+S"}, {"910", "Ctrl+P"},
      {"911", "Ctrl+W"}, {"912", "Ctrl+T"}, {"913", "Ctrl+N"}, {"920", "Ctrl+R"},
      {"1100", "Ctrl+Shift+T"},
      // Without Command: as they are.
      {"914", "Ctrl+Tab"}, {"915", "Ctrl+Shift+Tab"}, {"806", "PageDown"}, {"807", "PageUp"},
      {"236", "Delete"}, {"237", "Home"}, {"238", "End"}, {"239", "PageUp"}, {"240", "PageDown"},
      // The modifiers of a Command-click.
      {"1101", "Ctrl"},
      // Office applications: slides, sheets, documents.
      {"1001", "Ctrl+Shift+D"}, {"1002", "Ctrl+Shift+N"}, {"1003", "Alt+Return"},
      {"901", "Ctrl+PageDown"}, {"902", "Ctrl+PageUp"}, {"903", "Ctrl+Up"}, {"904", "Ctrl+Down"},
      {"908", "Ctrl+Alt+V"}, {"950", "Ctrl+F"}, {"951", "Ctrl+Shift+Alt+V"},
      // Image and video editors.
      {"619", "Ctrl+Z"}, {"620", "Ctrl+Shift+Z"},
      {"1200", "M"}, {"1201", "Alt+M"}, {"1202", "BackSpace"}, {"1203", "Down"}, {"1204", "Up"},
      {"1205", "Shift+M"}, {"1206", "Ctrl+Shift+M"}, {"1207", "C"}, {"1208", "Return"}, {"1209", "V"},
      {"1210", "Space"},
      {"1300", "M"}, {"1301", "Ctrl+M"}, {"1302", "BackSpace"}, {"1303", "Down"}, {"1304", "Up"},
      {"1305", "Ctrl+'"}, {"1306", "Ctrl+;"}, {"1307", "B"}, {"1308", "Ctrl+B"}, {"1309", "A"},
      {"1310", "Space"}, {"1314", "Ctrl+KP_Add"}, {"1315", "Ctrl+KP_Subtract"}, {"1316", "Z"},
      {"1317", "Shift+Z"}, {"1319", "Left"}, {"1320", "Right"},
      // Search and window commands of a desktop without its own section.
      {"45", "Super"}, {"177", "Super"},
      {"611", "Super+H"}, {"612", "F11"}, {"625", "Super+Up"},
  });
  // A desktop's section is laid over the defaults id by id. XFCE has no 802 and so keeps Ctrl+X;
  // it has no 150 either, and since the defaults have none, that task has no chord there unless
  // the setting gives one.
  plist::Value desktops = plist::Value::dict({
      // Desktop views: 150 the overview of windows, 158 the windows of the application in
      // front, 110 the application launcher, 613 the notification list, 2001 file search;
      // 602 and 603 the desktop's own shortcuts to the previous and next workspace, for a
      // session whose workspaces cannot be asked for otherwise (GNOME and KDE on Wayland).
      {"GNOME", plist::Value::dict({{"45", "Super"}, {"177", "Super"}, {"2001", "Super"}, {"611", "Super+H"},
                                    {"612", "F11"}, {"625", "Super+Up"}, {"150", "Super"},
                                    {"110", "Super+A"}, {"613", "Super+V"}, {"221", "Super+."},
                                    {"602", "Super+PageUp"}, {"603", "Super+PageDown"}})},
      {"KDE", plist::Value::dict({{"45", "Alt+Space"}, {"177", "Alt+Space"}, {"2001", "Alt+Space"},
                                  {"611", "Super+PageDown"}, {"612", "F11"}, {"625", "Super+PageUp"},
                                  {"150", "Super+W"}, {"158", "Ctrl+F7"}, {"110", "Alt+F1"}, {"221", "Super+."},
                                  {"602", "Ctrl+Super+Left"}, {"603", "Ctrl+Super+Right"}})},
      {"XFCE", plist::Value::dict({{"45", "Alt+F3"}, {"177", "Alt+F3"}, {"2001", "Alt+F3"}, {"611", "Alt+F9"},
                                   {"612", "F11"}, {"625", "Alt+F10"}, {"110", "Alt+F1"}})},
      // sway's own configuration: its launcher searches applications, a hidden window goes
      // to the scratchpad; it has no file search, window overview, notification list,
      // emoji picker or maximizing, and its Super+Up moves the focus, so those do nothing.
      {"sway", plist::Value::dict({{"45", "Super+D"}, {"177", "Super+D"}, {"110", "Super+D"},
                                   {"611", "Super+Shift+-"}, {"2001", "None"}, {"150", "None"},
                                   {"158", "None"}, {"613", "None"}, {"221", "None"}, {"625", "None"}})},
  });
  return plist::Value::dict({{"default", defaults}, {"desktops", desktops}});
}

// Splits a colon-separated desktop list: ubuntu:GNOME gives ubuntu and GNOME, and empty pieces are
// dropped.
std::vector<std::string> splitDesktops(std::string_view text) {
  std::vector<std::string> names;
  while (!text.empty()) {
    const auto colon = text.find(':');
    std::string_view name = text.substr(0, colon);
    if (!name.empty()) names.emplace_back(name);
    // Needed to end the loop: npos + 1 wraps to 0, so remove_prefix would take nothing off and the
    // last name would be added forever.
    if (colon == std::string_view::npos) break;
    text.remove_prefix(colon + 1);
  }
  return names;
}

// The first desktop of the session's list that has a section wins, whatever the table's order, and
// sections are not merged. The result points into the table, so the table must outlive it; null
// means no section matched.
const plist::Value* desktopSection(const plist::Value& table, const std::vector<std::string>& desktops) {
  const plist::Dictionary* sections = table.get("desktops") ? table.get("desktops")->asDict() : nullptr;
  if (!sections) return nullptr;
  for (const std::string& desktop : desktops) {
    for (const auto& entry : *sections) {
      if (equalsIgnoringCase(entry.key, desktop)) return &entry.value;
    }
  }
  return nullptr;
}

// What the desktop's own configuration says: under GNOME the workspace keys the user gave
// its window manager ("None" where the user took a binding away).
plist::Value configuredChords(std::string_view currentDesktop) {
  const std::vector<std::string> desktops = splitDesktops(currentDesktop);
  const bool gnome = std::any_of(desktops.begin(), desktops.end(),
                                 [](const std::string& name) { return equalsIgnoringCase(name, "GNOME"); });
  if (!gnome) return plist::Value::dict({});
  const auto shortcuts = desktop::gnomeWorkspaceShortcuts();
  if (!shortcuts) return plist::Value::dict({});
  // There are three outcomes: an empty accelerator becomes None, which later removes the chord; a
  // readable one becomes chord text; an unreadable one becomes a null value, which the loop below
  // drops because it is not a string.
  auto chordText = [](const std::string& accelerator) -> plist::Value {
    if (accelerator.empty()) return plist::Value(std::string(kNoChord));
    if (const auto text = LinuxChords::acceleratorText(accelerator)) return plist::Value(*text);
    corv::trace(kTag, 1, "-- GNOME's workspace key \"%s\" has no chord here: the built-in one stays",
                accelerator.c_str());
    return plist::Value();
  };
  plist::Dictionary configured;
  for (const auto& [id, accelerator] : {std::pair{"602", shortcuts->previous}, std::pair{"603", shortcuts->next}})
    if (plist::Value text = chordText(accelerator); text.isString()) configured.set(id, text);
  return plist::Value(configured);
}

}  // namespace

// The order is fixed by these tests and not by the chord's text: Shift+Ctrl+D and Ctrl+Shift+D
// both give 224, 225.
std::vector<std::uint8_t> KeyChord::modifierUsages() const {
  std::vector<std::uint8_t> usages;
  if (flags & ActionInjector::kControl) usages.push_back(224);
  if (flags & ActionInjector::kShift) usages.push_back(225);
  if (flags & ActionInjector::kOption) usages.push_back(226);
  if (flags & ActionInjector::kCommand) usages.push_back(227);
  return usages;
}

// Reads the text token by token. Modifiers may stand alone, so Ctrl is a full chord with a flag
// and no key; a key must be the last token, so D+Ctrl fails, as does an unknown name.
std::optional<KeyChord> LinuxChords::parse(std::string_view text) {
  KeyChord chord;
  if (text.empty()) return std::nullopt;
  std::size_t start = 0;
  // The test includes start == size so that a trailing plus is caught: for "Ctrl+" the last start
  // is 5, the token is empty and the text is rejected instead of passing as Ctrl.
  while (start <= text.size()) {
    std::size_t plus = text.find('+', start);
    // A "+" right after the separator is the key itself ("Ctrl++" is not a chord here).
    std::string_view token = text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
    if (token.empty()) return std::nullopt;
    const bool last = plus == std::string_view::npos;
    bool known = false;
    for (const NamedModifier& modifier : kModifiers) {
      if (equalsIgnoringCase(token, modifier.name)) {
        chord.flags |= modifier.flag;
        known = true;
      }
    }
    if (!known) {
      if (!last || chord.virtualKey) return std::nullopt;  // one key, written last
      for (const NamedKey& key : kKeys) {
        if (equalsIgnoringCase(token, key.name)) {
          chord.virtualKey = key.virtualKey;
          known = true;
          break;
        }
      }
      if (!known) return std::nullopt;
    }
    if (last) break;
    start = plus + 1;
  }
  return chord;
}

plist::Value LinuxChords::builtInTable() { return makeBuiltInTable(); }

LinuxChords::LinuxChords(const plist::Value& setting, std::string_view currentDesktop,
                         const plist::Value& configured) {
  const plist::Value builtIn = makeBuiltInTable();
  const std::vector<std::string> desktops = splitDesktops(currentDesktop);
  // The order sets the precedence, as a later section overwrites an earlier one. The setting's
  // defaults come before the built-in desktop section, so under GNOME a 611 in the setting's
  // defaults loses to the built-in Super+H, while a 611 in the setting's GNOME section, added
  // last, wins.
  addSection(builtIn.get("default"));
  if (setting.isDict()) addSection(setting.get("default"));
  addSection(desktopSection(builtIn, desktops));
  addSection(&configured);
  if (setting.isDict()) addSection(desktopSection(setting, desktops));
}

// Turns GTK's bracketed form into the table's: Control and Alt in angle brackets followed by
// Page_Up become Ctrl+Alt+PageUp. An unclosed bracket, an unknown modifier or a key that kKeys
// lacks gives no value.
std::optional<std::string> LinuxChords::acceleratorText(std::string_view accelerator) {
  // GTK's modifier names, and its key names where the table's differ.
  static constexpr std::pair<std::string_view, std::string_view> kModifierNames[] = {
      {"Super", "Super"}, {"Control", "Ctrl"}, {"Ctrl", "Ctrl"}, {"Primary", "Ctrl"},
      {"Shift", "Shift"}, {"Alt", "Alt"},      {"Mod1", "Alt"}};
  static constexpr std::pair<std::string_view, std::string_view> kKeyNames[] = {
      {"Page_Up", "PageUp"}, {"Page_Down", "PageDown"}, {"space", "Space"}, {"minus", "-"},
      {"equal", "="},        {"period", "."},           {"comma", ","},     {"slash", "/"}};
  std::string text;
  while (!accelerator.empty() && accelerator.front() == '<') {
    const auto close = accelerator.find('>');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view name = accelerator.substr(1, close - 1);
    const auto* found = std::find_if(std::begin(kModifierNames), std::end(kModifierNames),
                                     [&](const auto& entry) { return equalsIgnoringCase(entry.first, name); });
    if (found == std::end(kModifierNames)) return std::nullopt;
    text += std::string(found->second) + "+";
    accelerator.remove_prefix(close + 1);
  }
  if (accelerator.empty()) return std::nullopt;
  const auto* renamed = std::find_if(std::begin(kKeyNames), std::end(kKeyNames),
                                     [&](const auto& entry) { return entry.first == accelerator; });
  text += renamed != std::end(kKeyNames) ? std::string(renamed->second) : std::string(accelerator);
  // Parsing the finished text checks the key too, so a text returned from here is one that
  // addSection can store.
  if (!parse(text)) return std::nullopt;
  return text;
}

// A null or non-dictionary section is skipped, so the constructor can pass on lookups that found
// nothing.
void LinuxChords::addSection(const plist::Value* section) {
  if (!section || !section->asDict()) return;
  for (const auto& entry : *section->asDict()) {
    std::int32_t id = 0;
    auto [end, error] = std::from_chars(entry.key.data(), entry.key.data() + entry.key.size(), id);
    // from_chars stops at the first character that is no digit, so the end is compared too: 611x
    // is refused and not taken as 611.
    const bool isId = error == std::errc() && end == entry.key.data() + entry.key.size();
    const std::string* text = entry.value.asString();
    // None must be tested before parsing: it is no chord, and would otherwise be ignored and leave
    // the earlier section's chord in place. For sway this removes the default Super+Up of 625.
    if (isId && text && equalsIgnoringCase(*text, kNoChord)) {
      chords_.erase(id);
      continue;
    }
    std::optional<KeyChord> chord = text ? parse(*text) : std::nullopt;
    // A bad entry costs only itself; the chord an earlier section gave the id stays.
    if (!isId || !chord) {
      corv::trace(kTag, 0, "-- ignoring chord entry \"%s\": not an id and a chord", entry.key.c_str());
      continue;
    }
    chords_[id] = *chord;
  }
}

// No value covers both an id that no section gave a chord and one that None took away.
std::optional<KeyChord> LinuxChords::chordForId(std::int32_t id) const {
  auto found = chords_.find(id);
  if (found == chords_.end()) return std::nullopt;
  return found->second;
}

// The desktop's configuration is read once, here, so later changes to the user's workspace keys
// need a new object.
LinuxChords LinuxChords::ofSession(const plist::Value& setting, std::string_view currentDesktop) {
  return LinuxChords(setting, currentDesktop, configuredChords(currentDesktop));
}
