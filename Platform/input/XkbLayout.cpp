/*
 * Keeps a table of the character that each evdev key types at the first level, computed from an
 * xkbcommon keymap and state. The keymap is compiled from rule names or read from an X server;
 * either way it goes through adopt, which swaps in the new pair and rebuilds the table and the
 * group. Readers take the mutex, drain the pending X events, re-read the keymap if one of them was
 * a keyboard event, and answer from the cached values. A failed re-read leaves the cached values
 * as they were.
 */
#include "Platform/input/XkbLayout.h"

// xcb's XKB header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>

#include "Platform/input/Log.h"

namespace input {

namespace {

constexpr xkb_keycode_t kEvdevOffset = 8;  // xkb keycode = evdev code + 8

// Trailing carriage returns and spaces go first, so that a closing quote is the last character
// when it is tested. One matching pair is then removed: "us" followed by a carriage return gives
// us, while a value opened by one kind of quote and closed by the other stays whole.
std::string unquote(std::string value) {
  while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

RuleNames readKeyboardFile(const std::string& path) {
  RuleNames names;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    const auto equals = line.find('=');
    // Keys must start in the first column to match below, and a key that appears twice keeps its
    // last value.
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const std::string value = unquote(line.substr(equals + 1));
    if (key == "XKBMODEL") names.model = value;
    else if (key == "XKBLAYOUT") names.layout = value;
    else if (key == "XKBVARIANT") names.variant = value;
    else if (key == "XKBOPTIONS") names.options = value;
    else if (key == "XKBRULES") names.rules = value;
  }
  return names;
}

// The X server connection of a layout that follows the server.
struct XkbLayout::X11Link {
  ~X11Link() {
    // A connection in an error state still has to be disconnected to free it, so only null is
    // excluded.
    if (connection) xcb_disconnect(connection);
  }
  xcb_connection_t* connection = nullptr;
  int32_t deviceId = -1;
  uint8_t firstEvent = 0;
};

namespace {

// xkbcommon's own messages (a layout it cannot find, a keymap it cannot compile) go to
// our log, where the caller's line says what it meant for the injector.
void logFromXkb(xkb_context*, xkb_log_level level, const char* format, va_list args) {
  char line[256];
  // Cuts a longer message to 255 characters and always terminates it.
  std::vsnprintf(line, sizeof line, format, args);
  std::string text(line);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  // xkbcommon's levels grow with verbosity, so this comparison takes in critical messages as well
  // as errors.
  log(level <= XKB_LOG_LEVEL_ERROR ? LogLevel::Info : LogLevel::Debug, "xkbcommon", text);
}

}  // namespace

XkbLayout::XkbLayout() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {
  if (context_) xkb_context_set_log_fn(context_, logFromXkb);
}

// The unref functions accept null, so a layout whose factory gave up before adopting a keymap is
// destroyed the same way.
XkbLayout::~XkbLayout() {
  x11_.reset();
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
}

// Consumes both references whatever the result. A null in either releases the other and leaves the
// current keymap, state and table in use; the old pair is dropped only once the new one is known
// to be complete.
bool XkbLayout::adopt(xkb_keymap* keymap, xkb_state* state) {
  if (!keymap || !state) {
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    return false;
  }
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  state_ = state;
  rebuildTable();
  return true;
}

void XkbLayout::rebuildTable() {
  group_ = xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE);
  // A new table is filled instead of the published one, so a caller that still holds the previous
  // pointer keeps a consistent table.
  auto characters = std::make_shared<LevelOneCharacters>();
  for (uint32_t key = 0; key < characters->size(); ++key) {
    // For example KEY_A is evdev code 30 and xkb keycode 38.
    const xkb_keycode_t keycode = key + kEvdevOffset;
    char32_t character = 0;
    // Asked for each key because keys can have fewer layouts than the keymap: xkbcommon then
    // brings the active group into the key's own range. A keycode without layouts stays at 0.
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state_, keycode);
    if (layout != XKB_LAYOUT_INVALID) {
      const xkb_keysym_t* syms = nullptr;
      // xkbcommon counts levels from zero. A key with no keysym or several at this level keeps 0,
      // as does one whose keysym stands for no character.
      if (xkb_keymap_key_get_syms_by_level(keymap_, keycode, layout, 0, &syms) == 1) {
        character = xkb_keysym_to_utf32(syms[0]);
      }
    }
    (*characters)[key] = character;
  }
  characters_ = std::move(characters);
}

std::unique_ptr<XkbLayout> XkbLayout::fromNames(const RuleNames& names) {
  std::unique_ptr<XkbLayout> layout(new XkbLayout());
  if (!layout->context_) return nullptr;
  // The pointers refer to the strings of `names`, which outlive the compile call below.
  auto field = [](const std::string& value) { return value.empty() ? nullptr : value.c_str(); };
  const xkb_rule_names rmlvo{field(names.rules), field(names.model), field(names.layout), field(names.variant),
                             field(names.options)};
  xkb_keymap* keymap = xkb_keymap_new_from_names(layout->context_, &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!layout->adopt(keymap, keymap ? xkb_state_new(keymap) : nullptr)) {
    log(LogLevel::Warning, "QBInjector", "no keymap for the keyboard layout '" + names.layout + "'");
    return nullptr;
  }
  return layout;
}

std::unique_ptr<XkbLayout> XkbLayout::fromX11(const char* display) {
  // The link owns the connection from here on, so each early return below also disconnects.
  auto link = std::make_unique<X11Link>();
  link->connection = xcb_connect(display, nullptr);
  if (!link->connection || xcb_connection_has_error(link->connection)) {
    log(LogLevel::Debug, "QBInjector", "no X server to read the keyboard layout from");
    return nullptr;
  }
  if (!xkb_x11_setup_xkb_extension(link->connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                   XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr,
                                   nullptr, &link->firstEvent, nullptr)) {
    log(LogLevel::Warning, "QBInjector", "the X server has no keyboard extension");
    return nullptr;
  }
  link->deviceId = xkb_x11_get_core_keyboard_device_id(link->connection);
  if (link->deviceId < 0) {
    log(LogLevel::Warning, "QBInjector", "the X server has no core keyboard");
    return nullptr;
  }

  // Hear of new keymaps and of group changes.
  constexpr uint16_t kEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                               XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
  constexpr uint16_t kMapParts =
      XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP |
      XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
      XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
  // Only group changes are selected, not modifier changes, so pressing Shift does not cause the
  // keymap to be read again.
  constexpr uint16_t kGroupParts =
      XCB_XKB_STATE_PART_GROUP_BASE | XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
  xcb_xkb_select_events_details_t details{};
  details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
  details.affectState = kGroupParts;
  details.stateDetails = kGroupParts;
  // Events are selected before the keymap is read: a change that falls between the two is queued
  // and picked up by the first refresh. The checked form brings an error back here instead of into
  // the event queue.
  xcb_void_cookie_t cookie = xcb_xkb_select_events_aux_checked(
      link->connection, static_cast<xcb_xkb_device_spec_t>(link->deviceId), kEvents, 0, 0, kMapParts, kMapParts,
      &details);
  if (xcb_generic_error_t* error = xcb_request_check(link->connection, cookie)) {
    free(error);
    log(LogLevel::Warning, "QBInjector", "the X server refused to report keyboard changes");
    return nullptr;
  }

  std::unique_ptr<XkbLayout> layout(new XkbLayout());
  if (!layout->context_) return nullptr;
  xkb_keymap* keymap = xkb_x11_keymap_new_from_device(layout->context_, link->connection, link->deviceId,
                                                      XKB_KEYMAP_COMPILE_NO_FLAGS);
  xkb_state* state = keymap ? xkb_x11_state_new_from_device(keymap, link->connection, link->deviceId) : nullptr;
  if (!layout->adopt(keymap, state)) {
    log(LogLevel::Warning, "QBInjector", "could not read the X server's keymap");
    return nullptr;
  }
  layout->x11_ = std::move(link);
  return layout;
}

std::unique_ptr<XkbLayout> XkbLayout::system(const std::string& keyboardFile) {
  if (auto layout = fromX11()) return layout;
  // An unreadable file yields empty names, which already compile the defaults; the last attempt
  // matters when the file's names give no keymap.
  if (auto layout = fromNames(readKeyboardFile(keyboardFile))) return layout;
  return fromNames(RuleNames{});
}

void XkbLayout::refreshFromX11() {
  if (!x11_) return;
  bool changed = false;
  while (xcb_generic_event_t* event = xcb_poll_for_event(x11_->connection)) {
    // All XKB events share one event code, and the mask strips the bit that marks an event sent by
    // a client. The queue is emptied before anything is read, so a burst of changes costs one
    // re-read.
    if ((event->response_type & 0x7f) == x11_->firstEvent) changed = true;
    free(event);
  }
  if (!changed) return;
  xkb_keymap* keymap = xkb_x11_keymap_new_from_device(context_, x11_->connection, x11_->deviceId,
                                                      XKB_KEYMAP_COMPILE_NO_FLAGS);
  xkb_state* state = keymap ? xkb_x11_state_new_from_device(keymap, x11_->connection, x11_->deviceId) : nullptr;
  if (!adopt(keymap, state)) {
    log(LogLevel::Warning, "QBInjector", "could not read the X server's new keymap; keeping the last one");
  }
}

// The pointer stays usable after the lock is released, because a published table is replaced and
// not modified.
std::shared_ptr<const LevelOneCharacters> XkbLayout::levelOneCharacters() {
  std::lock_guard lock(mutex_);
  refreshFromX11();
  return characters_;
}

unsigned XkbLayout::activeGroup() {
  std::lock_guard lock(mutex_);
  refreshFromX11();
  return group_;
}

}  // namespace input
