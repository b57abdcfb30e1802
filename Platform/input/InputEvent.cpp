/*
 * Turns virtual devices, event types and event codes into text. codeName chooses a table by the
 * type, and for keys by the code as well, searches it with find and falls back to the decimal
 * number, so an event without a name still gets a text. The tables are constant and nothing is
 * stored, so the functions can run on several threads at once.
 */
#include "Platform/input/InputEvent.h"

#include <linux/input-event-codes.h>

#include <array>
#include <utility>

namespace input {
namespace {

// The name points to a string literal, so it stays valid after the search that returned it.
struct CodeName {
  uint16_t code;
  const char* name;
};

// The # takes the argument as written, so K(KEY_ESC) gives the code 1 and the name "KEY_ESC".
// Calling K through another macro would expand the argument first and make the name "1".
#define K(code) CodeName { code, #code }

// The keys below 0x100, each under its first name in the kernel's list.
constexpr CodeName kKeyNames[] = {
  K(KEY_ESC), K(KEY_1), K(KEY_2), K(KEY_3), K(KEY_4), K(KEY_5), K(KEY_6), K(KEY_7), K(KEY_8),
  K(KEY_9), K(KEY_0), K(KEY_MINUS), K(KEY_EQUAL), K(KEY_BACKSPACE), K(KEY_TAB), K(KEY_Q),
  K(KEY_W), K(KEY_E), K(KEY_R), K(KEY_T), K(KEY_Y), K(KEY_U), K(KEY_I), K(KEY_O), K(KEY_P),
  K(KEY_LEFTBRACE), K(KEY_RIGHTBRACE), K(KEY_ENTER), K(KEY_LEFTCTRL), K(KEY_A), K(KEY_S),
  K(KEY_D), K(KEY_F), K(KEY_G), K(KEY_H), K(KEY_J), K(KEY_K), K(KEY_L), K(KEY_SEMICOLON),
  K(KEY_APOSTROPHE), K(KEY_GRAVE), K(KEY_LEFTSHIFT), K(KEY_BACKSLASH), K(KEY_Z), K(KEY_X),
  K(KEY_C), K(KEY_V), K(KEY_B), K(KEY_N), K(KEY_M), K(KEY_COMMA), K(KEY_DOT), K(KEY_SLASH),
  K(KEY_RIGHTSHIFT), K(KEY_KPASTERISK), K(KEY_LEFTALT), K(KEY_SPACE), K(KEY_CAPSLOCK),
  K(KEY_F1), K(KEY_F2), K(KEY_F3), K(KEY_F4), K(KEY_F5), K(KEY_F6), K(KEY_F7), K(KEY_F8),
  K(KEY_F9), K(KEY_F10), K(KEY_NUMLOCK), K(KEY_SCROLLLOCK), K(KEY_KP7), K(KEY_KP8), K(KEY_KP9),
  K(KEY_KPMINUS), K(KEY_KP4), K(KEY_KP5), K(KEY_KP6), K(KEY_KPPLUS), K(KEY_KP1), K(KEY_KP2),
  K(KEY_KP3), K(KEY_KP0), K(KEY_KPDOT), K(KEY_ZENKAKUHANKAKU), K(KEY_102ND), K(KEY_F11),
  K(KEY_F12), K(KEY_RO), K(KEY_KATAKANA), K(KEY_HIRAGANA), K(KEY_HENKAN),
  K(KEY_KATAKANAHIRAGANA), K(KEY_MUHENKAN), K(KEY_KPJPCOMMA), K(KEY_KPENTER), K(KEY_RIGHTCTRL),
  K(KEY_KPSLASH), K(KEY_SYSRQ), K(KEY_RIGHTALT), K(KEY_LINEFEED), K(KEY_HOME), K(KEY_UP),
  K(KEY_PAGEUP), K(KEY_LEFT), K(KEY_RIGHT), K(KEY_END), K(KEY_DOWN), K(KEY_PAGEDOWN),
  K(KEY_INSERT), K(KEY_DELETE), K(KEY_MACRO), K(KEY_MUTE), K(KEY_VOLUMEDOWN), K(KEY_VOLUMEUP),
  K(KEY_POWER), K(KEY_KPEQUAL), K(KEY_KPPLUSMINUS), K(KEY_PAUSE), K(KEY_SCALE), K(KEY_KPCOMMA),
  K(KEY_HANGEUL), K(KEY_HANJA), K(KEY_YEN), K(KEY_LEFTMETA), K(KEY_RIGHTMETA), K(KEY_COMPOSE),
  K(KEY_STOP), K(KEY_AGAIN), K(KEY_PROPS), K(KEY_UNDO), K(KEY_FRONT), K(KEY_COPY), K(KEY_OPEN),
  K(KEY_PASTE), K(KEY_FIND), K(KEY_CUT), K(KEY_HELP), K(KEY_MENU), K(KEY_CALC), K(KEY_SETUP),
  K(KEY_SLEEP), K(KEY_WAKEUP), K(KEY_FILE), K(KEY_SENDFILE), K(KEY_DELETEFILE), K(KEY_XFER),
  K(KEY_PROG1), K(KEY_PROG2), K(KEY_WWW), K(KEY_MSDOS), K(KEY_COFFEE), K(KEY_ROTATE_DISPLAY),
  K(KEY_CYCLEWINDOWS), K(KEY_MAIL), K(KEY_BOOKMARKS), K(KEY_COMPUTER), K(KEY_BACK),
  K(KEY_FORWARD), K(KEY_CLOSECD), K(KEY_EJECTCD), K(KEY_EJECTCLOSECD), K(KEY_NEXTSONG),
  K(KEY_PLAYPAUSE), K(KEY_PREVIOUSSONG), K(KEY_STOPCD), K(KEY_RECORD), K(KEY_REWIND),
  K(KEY_PHONE), K(KEY_ISO), K(KEY_CONFIG), K(KEY_HOMEPAGE), K(KEY_REFRESH), K(KEY_EXIT),
  K(KEY_MOVE), K(KEY_EDIT), K(KEY_SCROLLUP), K(KEY_SCROLLDOWN), K(KEY_KPLEFTPAREN),
  K(KEY_KPRIGHTPAREN), K(KEY_NEW), K(KEY_REDO), K(KEY_F13), K(KEY_F14), K(KEY_F15), K(KEY_F16),
  K(KEY_F17), K(KEY_F18), K(KEY_F19), K(KEY_F20), K(KEY_F21), K(KEY_F22), K(KEY_F23),
  K(KEY_F24), K(KEY_PLAYCD), K(KEY_PAUSECD), K(KEY_PROG3), K(KEY_PROG4),
  K(KEY_ALL_APPLICATIONS), K(KEY_SUSPEND), K(KEY_CLOSE), K(KEY_PLAY), K(KEY_FASTFORWARD),
  K(KEY_BASSBOOST), K(KEY_PRINT), K(KEY_HP), K(KEY_CAMERA), K(KEY_SOUND), K(KEY_QUESTION),
  K(KEY_EMAIL), K(KEY_CHAT), K(KEY_SEARCH), K(KEY_CONNECT), K(KEY_FINANCE), K(KEY_SPORT),
  K(KEY_SHOP), K(KEY_ALTERASE), K(KEY_CANCEL), K(KEY_BRIGHTNESSDOWN), K(KEY_BRIGHTNESSUP),
  K(KEY_MEDIA), K(KEY_SWITCHVIDEOMODE), K(KEY_KBDILLUMTOGGLE), K(KEY_KBDILLUMDOWN),
  K(KEY_KBDILLUMUP), K(KEY_SEND), K(KEY_REPLY), K(KEY_FORWARDMAIL), K(KEY_SAVE),
  K(KEY_DOCUMENTS), K(KEY_BATTERY), K(KEY_BLUETOOTH), K(KEY_WLAN), K(KEY_UWB), K(KEY_UNKNOWN),
  K(KEY_VIDEO_NEXT), K(KEY_VIDEO_PREV), K(KEY_BRIGHTNESS_CYCLE), K(KEY_BRIGHTNESS_AUTO),
  K(KEY_DISPLAY_OFF), K(KEY_WWAN), K(KEY_RFKILL), K(KEY_MICMUTE),
};

// The kernel has several names for some of these codes, BTN_MOUSE being BTN_LEFT for one; the name
// listed here is the one given. Buttons not listed, such as BTN_TOUCH, come out as numbers.
constexpr CodeName kButtonNames[] = {
  K(BTN_LEFT), K(BTN_RIGHT), K(BTN_MIDDLE), K(BTN_SIDE), K(BTN_EXTRA), K(BTN_FORWARD),
  K(BTN_BACK), K(BTN_TASK),
};

// Axis codes overlap key codes (1 is both REL_Y and KEY_ESC), so they need a table of their own,
// chosen by the event type.
constexpr CodeName kAxisNames[] = {
  K(REL_X), K(REL_Y), K(REL_Z), K(REL_RX), K(REL_RY), K(REL_RZ), K(REL_HWHEEL), K(REL_DIAL),
  K(REL_WHEEL), K(REL_MISC), K(REL_WHEEL_HI_RES), K(REL_HWHEEL_HI_RES),
};

#undef K

// N is deduced from the array, so a table can grow without a length to keep in step. The search is
// linear and the first match wins, so the rows need no order; null means that the code has no row.
template <size_t N>
const char* find(const CodeName (&table)[N], uint16_t code) {
  for (const auto& entry : table) {
    if (entry.code == code) return entry.name;
  }
  return nullptr;
}

}  // namespace

std::string_view deviceName(VirtualDevice device) {
  // Whatever is not the keyboard is named "ptr", so a further device would need a branch of its
  // own here.
  return device == VirtualDevice::Keyboard ? "kbd" : "ptr";
}

std::string typeName(uint16_t type) {
  switch (type) {
    case EV_SYN: return "EV_SYN";
    case EV_KEY: return "EV_KEY";
    case EV_REL: return "EV_REL";
    // A type without a case is given in decimal: EV_MSC gives "4".
    default: return std::to_string(type);
  }
}

std::string codeName(uint16_t type, uint16_t code) {
  const char* name = nullptr;
  if (type == EV_KEY) {
    // BTN_MISC is 0x100, the first code after the range of the key table. The kernel also has keys
    // above it, and these are looked up among the buttons and come out as numbers: KEY_OK, 0x160,
    // gives "352".
    name = code < BTN_MISC ? find(kKeyNames, code) : find(kButtonNames, code);
  } else if (type == EV_REL) {
    name = find(kAxisNames, code);
  } else if (type == EV_SYN && code == SYN_REPORT) {
    // Among the sync codes only SYN_REPORT has a name; SYN_DROPPED gives "3".
    name = "SYN_REPORT";
  }
  // The null test must come before the string is built, since a std::string made from a null
  // pointer is undefined behaviour.
  return name ? std::string(name) : std::to_string(code);
}

}  // namespace input
