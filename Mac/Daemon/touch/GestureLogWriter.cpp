/*
 * Turns the packets of a gesture logger's ring into an XML log. logger_dump picks a free file
 * name, writes the header, then feeds the ring's packets to one GestureLogBodyWriter and appends
 * the text it returns. Packet order matters: time stamps set the base and the current report and
 * event times that later reports and actions are written against. An action's serialized fields
 * pass through Summary into a readable action element; verbose logs add the HID records, the
 * single fields and the raw bytes. Names, settings and text packets go through escapeLogText on
 * their way into the XML.
 */
#include "Mac/Daemon/touch/GestureLogWriter.h"

#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/touch/GestureEventData.h"
#include "Mac/Daemon/touch/GestureLogFiles.h"
#include "Mac/Daemon/touch/GestureLogPackets.h"

namespace touch {
namespace {

constexpr const char* kTag = "cgtap";
constexpr const char* kHIDTag = "Application";
// Marks a summary slot no field has filled, which lets a real 0 be told from an absent value. A
// field that carries exactly this number counts as absent too.
constexpr int32_t kUnsetInt = -123456789;
// Floats of this size are 8 apart, and this is the one nearest to -123456789, so it is held
// exactly and the comparisons with it are exact.
constexpr float kUnsetFloat = -123456792.0f;
constexpr uint64_t kVerboseWindow = 120ull * 1000000000ull;

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats into the stack buffer first and repeats into a heap string only when the text needs
// more. `copy` is taken beforehand because the first vsnprintf uses up `args`. The count n leaves
// out the closing NUL: 511 characters still fit, 512 take the second way with a 513-byte string.
// On a format error nothing is appended.
void appendf(std::string& out, const char* format, ...) {
  char stack[512];
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(stack, sizeof stack, format, args);
  va_end(args);
  if (n < 0) {
    va_end(copy);
    return;
  }
  if (static_cast<size_t>(n) < sizeof stack) {
    out.append(stack, static_cast<size_t>(n));
  } else {
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, copy);
    out.append(big.data(), static_cast<size_t>(n));
  }
  va_end(copy);
}

// Whole seconds, a point and nine digits of nanoseconds.
std::string seconds(int64_t ns) {
  char text[48];
  // Negating the lowest int64_t would overflow, so 1 is added before the negation and again after
  // it in unsigned arithmetic. -1500000000 has the magnitude 1500000000 and is written as
  // -1.500000000.
  const uint64_t magnitude = ns < 0 ? static_cast<uint64_t>(-(ns + 1)) + 1 : static_cast<uint64_t>(ns);
  std::snprintf(text, sizeof text, "%s%llu.%09llu", ns < 0 ? "-" : "", static_cast<unsigned long long>(magnitude / 1000000000),
                static_cast<unsigned long long>(magnitude % 1000000000));
  return text;
}

// Reads a value in host byte order at any offset; memcpy is used since the offset need not be
// aligned. A value that would run past the end reads as 0, so callers that must tell a short
// record from a zero check the size themselves.
template <typename T>
T host(std::span<const uint8_t> data, size_t at) {
  T v{};
  if (at + sizeof v <= data.size()) std::memcpy(&v, data.data() + at, sizeof v);
  return v;
}

// Signed 16.16 fixed point: 0x00018000 (98304) gives 1.5, 0xFFFF8000 gives -0.5.
double fixedAt(std::span<const uint8_t> data, size_t at) { return host<int32_t>(data, at) / 65536.0; }

// Name tables.
struct Name {
  int value;
  const char* name;
};

constexpr Name kEventTypeNames[] = {
    {1, "leftMouseDown"},   {2, "leftMouseUp"},     {3, "rightMouseDown"}, {4, "rightMouseUp"},
    {5, "mouseMoved"},      {6, "leftMouseDragged"}, {7, "rightMouseDragged"}, {8, "mouseEntered"},
    {9, "mouseExited"},     {10, "keyDown"},        {11, "keyUp"},         {12, "flagsChanged"},
    {13, "kitDefined"},     {14, "sysDefined"},     {15, "appDefined"},    {16, "periodic"},
    {17, "cursor"},         {19, "beginGesture"},   {20, "endGesture"},    {22, "wheel"},
    {23, "tablet"},         {24, "proximity"},      {25, "otherMouseDown"}, {26, "otherMouseUp"},
    {27, "otherMouseDragged"}, {28, "zoom"},        {29, "gesture"},       {30, "dock"},
    {31, "31"},
};

constexpr Name kHIDTypeNames[] = {
    {0, "none"},         {1, "vendor"},       {2, "button"},      {3, "keyboard"},  {4, "translation"},
    {5, "rotation"},     {6, "scroll"},       {7, "scale"},       {8, "zoom"},      {9, "velocity"},
    {10, "orientation"}, {11, "digitizer"},   {12, "ambientlightsensor"}, {13, "accelerometer"},
    {14, "proximity"},   {15, "temperature"}, {16, "navswipe"},   {17, "mouse"},    {18, "progress"},
    {19, "count"},       {20, "gyro"},        {21, "compass"},    {22, "zoomtoggle"}, {23, "dockswipe"},
    {24, "hotkey"},      {61, "begin"},       {62, "end"},
};

// Indexed directly by motionName, whose bound of 7 must follow the length of this list.
constexpr const char* kMotionNames[] = {"none", "horizontal", "vertical", "scale", "rotate", "tap", "doubletap"};

constexpr Name kDirectionNames[] = {{0, "none"}, {1, "up"},        {2, "down"}, {4, "left"}, {8, "right"},
                                    {16, "expand"}, {32, "contract"}, {64, "CW"}, {128, "CCW"}};

// Values here are bit positions, which changedNames shifts; the two tables below hold ready masks
// for bitComment. `touch` is 1 here and 2 in kEventMaskBits for the same bit.
constexpr Name kChangedBits[] = {{0, "range"},     {1, "touch"},   {2, "position"}, {3, "stop"},  {4, "peak"},
                                 {5, "identity"},  {6, "attribute"}, {7, "cancel"}, {8, "start"}, {9, "resting"},
                                 {24, "up"},       {25, "down"},   {26, "left"},    {27, "right"}};

constexpr Name kOptionBits[] = {{1, "kIOHIDEventOptionIsAbsolute"},  {2, "kIOHIDEventOptionIsCollection"},
                                {4, "kIOHIDEventOptionPixelUnits"},  {0x10000, "kIOHIDTransducerRange"},
                                {0x20000, "kIOHIDTransducerTouch"}, {0x40000, "kIOHIDTransducerInvert"}};

constexpr Name kEventMaskBits[] = {
    {1, "kIOHIDDigitizerEventRange"},         {2, "kIOHIDDigitizerEventTouch"},
    {4, "kIOHIDDigitizerEventPosition"},      {8, "kIOHIDDigitizerEventStop"},
    {16, "kIOHIDDigitizerEventPeak"},         {32, "kIOHIDDigitizerEventIdentity"},
    {64, "kIOHIDDigitizerEventAttribute"},    {128, "kIOHIDDigitizerEventCancel"},
    {256, "kIOHIDDigitizerEventStart"},       {512, "kIOHIDDigitizerEventResting"},
    {1 << 24, "kIOHIDDigitizerEventSwipeUp"}, {1 << 25, "kIOHIDDigitizerEventSwipeDown"},
    {1 << 26, "kIOHIDDigitizerEventSwipeLeft"}, {1 << 27, "kIOHIDDigitizerEventSwipeRight"},
};

template <size_t N>
std::string nameOf(const Name (&table)[N], int value) {
  for (const auto& n : table)
    if (n.value == value) return n.name;
  return std::to_string(value);
}

std::string eventTypeName(int type) { return nameOf(kEventTypeNames, type); }
std::string gestureTypeName(int type) { return nameOf(kHIDTypeNames, type); }

// The low 16 bits pick the name, but an unnamed value is written whole: 0x10001 gives horizontal,
// 7 gives 7, and -1, whose low half is 65535, gives -1.
std::string motionName(int32_t value) {
  const int low = value & 0xFFFF;
  if (low < 7) return kMotionNames[low];
  return std::to_string(value);
}

// The low half must equal one entry; combined bits are not split up. 0x20004 gives left, while 3
// (up and down together) matches nothing and gives 0x00000003.
std::string directionName(int32_t value) {
  const int low = value & 0xFFFF;
  for (const auto& n : kDirectionNames)
    if (n.value == low) return n.name;
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<uint32_t>(value));
  return text;
}

std::string changedNames(uint32_t mask) {
  std::string out;
  uint32_t named = 0;
  for (const auto& b : kChangedBits) {
    named |= 1u << b.value;
    if (mask & (1u << b.value)) {
      if (!out.empty()) out += ",";
      out += b.name;
    }
  }
  // Unnamed bits bring in the whole mask, not just the remainder: 0x402 gives touch,0x00000402.
  if (mask & ~named) appendf(out, ",0x%08lx", static_cast<unsigned long>(mask));
  return out;
}

// Writes the set bits as an XML comment, each name followed by a bar, so 0x20001 with kOptionBits
// lists kIOHIDEventOptionIsAbsolute and kIOHIDTransducerTouch. Bits without an entry are left out
// here, but the hid elements also carry these values in hex.
template <size_t N>
void bitComment(std::string& out, const char* label, const Name (&table)[N], uint32_t value, bool swipeMask = false) {
  appendf(out, "      <!-- %s: ", label);
  for (const auto& b : table)
    if (value & static_cast<uint32_t>(b.value)) appendf(out, "%s | ", b.name);
  if (swipeMask && value >= 0x1000000) out += "kIOHIDDigitizerEventSwipeMask | ";
  out += " -->\n";
}

std::string hexBytes(std::span<const uint8_t> bytes, bool upper) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) appendf(out, upper ? "%s%02X" : "%s%02x", i ? " " : "", bytes[i]);
  return out;
}

// A key made an XML name: characters other than letters, digits, '_', '-' and '.' (and
// a leading digit, '-' or '.') become '_'.
std::string xmlName(std::string_view key) {
  std::string out(key.empty() ? "_" : key);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    const bool letter = std::isalpha(c) || c == '_';
    const bool other = std::isdigit(c) || c == '-' || c == '.';
    if (!(letter || (i > 0 && other))) out[i] = '_';
  }
  return out;
}

// An attribute name not yet used in the element: a name already taken gets "_2", "_3"...
// (keys that differ only in characters an XML name cannot hold, a field repeated).
std::string unusedName(std::set<std::string>& used, std::string name) {
  // insert tells whether the name was new. A repeated attribute would make the XML ill-formed: the
  // keys "a b" and "a:b" both turn into a_b, and the second is written as a_b_2.
  if (used.insert(name).second) return name;
  for (int n = 2;; ++n) {
    std::string numbered = name + "_" + std::to_string(n);
    if (used.insert(numbered).second) return numbered;
  }
}

std::string settingValue(const plist::Value& value) {
  if (const auto* s = value.asString()) return *s;
  if (value.isBool()) return value.boolOr(false) ? "1" : "0";
  if (value.isUnsignedInteger()) return std::to_string(*value.asUInt64());
  if (value.isInteger()) return std::to_string(value.integerOr(0));
  if (value.isReal()) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value.realOr(0));
    return text;
  }
  return value.describe();
}

void settingsElement(const char* name, const plist::Dictionary& settings, std::string& out) {
  appendf(out, "  <%s", name);
  int n = 0;
  std::set<std::string> used;
  for (const auto& entry : settings) {
    if (++n >= 5 && (n - 5) % 4 == 0) out += "\n       ";
    out += " " + unusedName(used, xmlName(entry.key)) + "=\"" + escapeLogText(settingValue(entry.value)) + "\"";
  }
  out += " />\n";
}

}  // namespace

// Makes arbitrary bytes fit for XML text and for attribute values in either kind of quote. ASCII
// characters with a meaning in markup become entities, control characters below 0x20 other than
// tab, line feed and carriage return are dropped, and well-formed UTF-8 passes unchanged, apart
// from the two code points refused below.
std::string escapeLogText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default:
          if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += static_cast<char>(c);
          break;
      }
      ++i;
      continue;
    }
    // A UTF-8 sequence: kept whole when well formed, else one '?' per byte.
    size_t length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // C0, C1 and bytes from F5 up start no valid sequence and get length 0, as does a stray
    // continuation byte. A sequence cut off by the end of the text fails here, before its missing
    // bytes are looked at.
    bool ok = length > 0 && i + length <= text.size();
    for (size_t k = 1; ok && k < length; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (ok && length == 3) {
      const auto c1 = static_cast<unsigned char>(text[i + 1]), c2 = static_cast<unsigned char>(text[i + 2]);
      // Overlong forms, surrogates and U+FFFE, U+FFFF, which no XML document may hold.
      ok = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0) && !(c == 0xEF && c1 == 0xBF && c2 >= 0xBE);
    }
    if (ok && length == 4) {
      const auto c1 = static_cast<unsigned char>(text[i + 1]);
      ok = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90);
    }
    if (ok) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += '?';
      // Only the first byte is passed over, so the rest is examined anew: ED A0 80, a surrogate,
      // yields three question marks.
      ++i;
    }
  }
  return out;
}

// Opens the source element and leaves it open: the body text has to follow, and logger_dump writes
// the closing tag. The touchZones element appears even when there are no zones. Names and versions
// are escaped here, setting values in settingsElement.
void writeGestureLogHeader(const GestureLogHeader& header, std::string& out) {
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<source>\n";
  appendf(out, "  <software name=\"tarsel\" ver=\"%s\" format=\"1\" osver=\"%x\"/>\n",
          escapeLogText(header.softwareVersion).c_str(), kGestureLogOSVersion);
  appendf(out, "  <device name=\"%s\" type=\"%d\" ver=\"%s\" xmax=\"1.0\" ymax=\"1.0\" width=\"%g\" height=\"%g\" />\n",
          escapeLogText(header.deviceName).c_str(), header.deviceType, escapeLogText(header.deviceVersion).c_str(),
          header.width, header.height);
  out += "    <touchZones>\n";
  for (const auto& z : header.touchZones)
    appendf(out, "        <touchZone x=\"%f\" y=\"%f\" width=\"%f\" height=\"%f\"/>\n", z.x, z.y, z.width, z.height);
  out += "    </touchZones>\n";
  settingsElement("uisettings", header.uiSettings, out);
  settingsElement("activegestures", header.activeGestures, out);
  settingsElement("daemonsettings", header.daemonSettings, out);
}

// The action summary's slots; they keep their values until a field 55 resets them.
struct GestureLogBodyWriter::Summary {
  // Slots start unset rather than 0, as write() leaves some attributes out only when the field was
  // absent (phase, scale, angle) and others also when they are 0.
  int32_t type = kUnsetInt, gesture = kUnsetInt, what = kUnsetInt, motion = kUnsetInt, swipeNatural = kUnsetInt,
          phase = kUnsetInt, keycode = kUnsetInt, button = kUnsetInt, dir = kUnsetInt, dockState = kUnsetInt,
          dockNatural = kUnsetInt, mdx = kUnsetInt, mdy = kUnsetInt, wdx = kUnsetInt, wdy = kUnsetInt,
          wdz = kUnsetInt, wfdx = kUnsetInt, wfdy = kUnsetInt, wfdz = kUnsetInt, wpdx = kUnsetInt, wpdy = kUnsetInt,
          wpdz = kUnsetInt, cont = kUnsetInt, scrollNatural = kUnsetInt, f111 = kUnsetInt, f112 = kUnsetInt,
          state = kUnsetInt, changed = kUnsetInt, f138 = kUnsetInt;
  float progress = kUnsetFloat, sX = kUnsetFloat, sY = kUnsetFloat, scale = kUnsetFloat, angle = kUnsetFloat,
        dx = kUnsetFloat, dy = kUnsetFloat, dz = kUnsetFloat, vx = kUnsetFloat, vy = kUnsetFloat, vz = kUnsetFloat;

  int32_t* intSlot(uint8_t number) {
    switch (number) {
      case kFieldButtonNumber: return &button;
      case kFieldMouseDeltaX: return &mdx;
      case kFieldMouseDeltaY: return &mdy;
      case kFieldKeyCode: return &keycode;
      case kFieldWheelDeltaY: return &wdy;
      case kFieldWheelDeltaX: return &wdx;
      case kFieldWheelDeltaZ: return &wdz;
      case kFieldScrollContinuous: return &cont;
      case kFieldWheelFixedDeltaY: return &wfdy;
      case kFieldWheelFixedDeltaX: return &wfdx;
      case kFieldWheelFixedDeltaZ: return &wfdz;
      case kFieldWheelPixelDeltaY: return &wpdy;
      case kFieldWheelPixelDeltaX: return &wpdx;
      case kFieldWheelPixelDeltaZ: return &wpdz;
      case kFieldScrollPhase: return &phase;
      case kFieldGesture: return &gesture;
      case kFieldUnnamed111: return &f111;
      case kFieldUnnamed112: return &f112;
      case kFieldDirection: return &dir;
      case kFieldWhat: return &what;
      case kFieldMotion: return &motion;
      case kFieldState: return &state;
      case kFieldDigitizerMask: return &changed;
      case kFieldDockState: return &dockState;
      case kFieldSwipeNatural: return &swipeNatural;
      case kFieldDockNatural: return &dockNatural;
      case kFieldScrollNatural: return &scrollNatural;
      case kFieldUnnamed138: return &f138;
      default: return nullptr;
    }
  }
  float* floatSlot(uint8_t number) {
    switch (number) {
      case kFieldMagnification: return &scale;
      case kFieldRotation: return &angle;
      case kFieldGestureDeltaX: return &dx;
      case kFieldGestureDeltaY: return &dy;
      case kFieldGestureDeltaZ: return &dz;
      case kFieldProgress: return &progress;
      case kFieldSwipeX: return &sX;
      case kFieldSwipeY: return &sY;
      case kFieldVelocityX: return &vx;
      case kFieldVelocityY: return &vy;
      case kFieldVelocityZ: return &vz;
      default: return nullptr;
    }
  }

  // Field 55 clears everything gathered so far, so fields ahead of it in an event do not reach
  // that event's summary, and an event without it builds on what earlier ones left. The type
  // itself is the low byte of a single 32-bit value; in another format it stays unset and write()
  // emits nothing.
  void take(const EventField& field) {
    if (field.number == kFieldEventType) {
      *this = Summary{};
      if (field.format == kFormatInt32 && field.count == 1) type = static_cast<int32_t>(field.word() & 0xFF);
      return;
    }
    if (int32_t* slot = intSlot(field.number)) {
      *slot = static_cast<int32_t>(field.word());
    } else if (float* real = floatSlot(field.number)) {
      *real = field.real();
    } else if (field.number >= 110 && field.number != kFieldHIDEventData) {
      corv::trace(kTag, 3, "Unexpected field type %d", field.number);
    }
  }

  void write(std::string& out) const {
    if (type == kUnsetInt || type == 0) return;
    out += "    <action";
    const auto attr = [&](const char* name, const std::string& value) { out += std::string(" ") + name + "=\"" + value + "\""; };
    const auto g = [](float v) {
      char text[32];
      std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
      return std::string(text);
    };
    // Mouse and wheel deltas are read as signed 16-bit values: 65535 is written as -1.
    const auto low16 = [](int32_t v) { return std::to_string(static_cast<int16_t>(v & 0xFFFF)); };
    const auto set = [](int32_t v) { return v != kUnsetInt; };
    const auto fset = [](float v) { return v != kUnsetFloat; };
    attr("type", eventTypeName(type));
    if (set(gesture)) attr("gesture", gestureTypeName(gesture));
    if (set(what)) attr("what", gestureTypeName(what));
    if (set(motion)) {
      // Field 123 has two readings: in a wheel event (22) it is written as a number under inertia,
      // in other events as a motion name.
      if (type == 22)
        attr("inertia", std::to_string(motion));
      else
        attr("motion", motionName(motion));
    }
    if (set(swipeNatural)) attr("swipenatural", std::to_string(swipeNatural));
    if (set(phase)) attr("phase", std::to_string(phase));
    if (set(keycode)) attr("keycode", std::to_string(keycode));
    // Buttons are numbered from 1 in the log; any 32-bit number a device sends is written
    // whole (the largest one past the int's range).
    if (set(button) && int64_t{button} + 1 != 0) attr("button", std::to_string(int64_t{button} + 1));
    if (fset(progress) && progress != 0) attr("progress", g(progress));
    if (fset(sX) && sX != 0) attr("sX", g(sX));
    if (fset(sY) && sY != 0) attr("sY", g(sY));
    if (fset(scale)) attr("scale", g(scale));
    if (fset(angle)) attr("angle", g(angle));
    if (set(dir) && dir != 0) attr("dir", directionName(dir));
    if (set(dockState) && dockState != 0) attr("dockstate", std::to_string(dockState));
    if (set(dockNatural)) {
      out += "\n           ";
      attr("docknatural", std::to_string(dockNatural));
    }
    for (auto [name, v] : {std::pair{"dx", dx}, {"dy", dy}, {"dz", dz}})
      if (fset(v) && v != 0) attr(name, g(v));
    for (auto [name, v] : {std::pair{"mdx", mdx}, {"mdy", mdy}})
      if (set(v) && (v & 0xFFFF) != 0) attr(name, low16(v));
    for (auto [name, v] : {std::pair{"vx", vx}, {"vy", vy}, {"vz", vz}})
      if (fset(v) && v != 0) attr(name, g(v));
    for (auto [name, v] : {std::pair{"wdx", wdx}, {"wdy", wdy}, {"wdz", wdz}})
      if (set(v) && (v & 0xFFFF) != 0) attr(name, low16(v));
    for (auto [name, v] : {std::pair{"wfdx", wfdx}, {"wfdy", wfdy}, {"wfdz", wfdz}})
      if (set(v) && v != 0) attr(name, g(static_cast<float>(v / 65536.0)));
    for (auto [name, v] : {std::pair{"wpdx", wpdx}, {"wpdy", wpdy}, {"wpdz", wpdz}})
      if (set(v) && v != 0) attr(name, std::to_string(v));
    if (set(cont)) {
      out += "\n           ";
      if (cont != 0) attr("cont", std::to_string(cont));
    }
    if (set(scrollNatural)) attr("scrollnatural", std::to_string(scrollNatural));
    for (auto [name, v] : {std::pair{"f111", f111}, {"f112", f112}, {"state", state}})
      if (set(v) && v != 0) attr(name, std::to_string(v));
    if (set(changed) && changed != 0) attr("changed", changedNames(static_cast<uint32_t>(changed)));
    if (set(f138) && f138 != 0) attr("f138", std::to_string(f138));
    out += " />\n";
  }
};

namespace {

// Walks the children of a field 109 payload; false (with the overflow line) when a child
// runs past the payload or has no size.
template <typename Visit>
bool walkHIDChildren(const EventField& field, Visit visit) {
  // Children lie back to back, each beginning with its own size, header included. Three children
  // of 88 bytes start at 36, 124 and 212 and end at 300. The visitor runs as each child is
  // reached, so whatever it wrote for earlier children stays when a later one fails.
  const auto data = field.payload;
  const auto overflow = [&] {
    corv::trace(kHIDTag, 3, "field %d %s format 0x%02X count %d BUFFER OVERFLOW", kFieldHIDEventData, "HID",
                field.format, field.count);
    return false;
  };
  if (data.size() < kHIDParentFirstChild) return overflow();
  const uint32_t children = host<uint32_t>(data, kHIDParentChildCount);
  size_t at = kHIDParentFirstChild;
  for (uint32_t i = 0; i < children; ++i) {
    if (at + 16 > data.size()) return overflow();
    const uint32_t size = host<uint32_t>(data, at);
    // A size of 0 would keep the walk on the same child for the whole count, and under 16 the
    // visitors could not read the header they rely on. Comparing with what is left, instead of
    // adding the size to `at`, cannot overflow.
    if (size < 16 || size > data.size() - at) return overflow();
    visit(data.subspan(at, size));
    at += size;
  }
  return true;
}

// Groups the fingers of a frame: a digitizer record of type 3 opens a fingers element and closes
// the one before, and type 2 records become finger elements. The text lands ahead of the action
// element, since action() calls this while still collecting the summary.
void fingerList(const EventField& field, uint64_t eventTime, std::string& out) {
  const uint64_t stamp = host<uint64_t>(field.payload, 0);
  bool open = false;
  walkHIDChildren(field, [&](std::span<const uint8_t> child) {
    if (host<uint32_t>(child, 4) != 11 || child.size() < kHIDDigitizerSize) return;
    const uint32_t transducer = host<uint32_t>(child, 32);
    if (transducer == 3) {
      if (open) out += "    </fingers>\n";
      appendf(out, "    <fingers sec=\"%s\" time=\"%lld\">\n",
              seconds(static_cast<int64_t>(stamp - eventTime)).c_str(), static_cast<long long>(stamp));
      open = true;
    } else if (transducer == 2) {
      const int id = host<int32_t>(child, 28);
      // The vertical axis is turned over for the log: a stored 0.25 becomes 0.75.
      const double x = fixedAt(child, 16), y = 1 - fixedAt(child, 20);
      const uint32_t options = host<uint32_t>(child, 8);
      // Bits 16 and 17 of the options are the ones kOptionBits names as range and touch; resting
      // is bit 9 of the event mask, as in kChangedBits.
      const int range = (options >> 16) & 1, touch = (options >> 17) & 1;
      const int resting = (host<uint32_t>(child, 40) >> 9) & 1;
      if (host<uint32_t>(child, 64) == 2) {
        const double theta = fixedAt(child, 60) * 3.14159 / 180;
        const double a = fixedAt(child, 80), b = fixedAt(child, 84);
        // Estimates the extent of the turned ellipse from the larger projection of its two axes.
        // With a=10 and b=8, 0 degrees gives 10 by 8 and 90 degrees gives 8 by 10; at angles
        // between, the estimate stays under the exact extent.
        const double w = std::max(std::fabs(b * std::sin(theta)), std::fabs(a * std::cos(theta)));
        const double h = std::max(std::fabs(b * std::cos(theta)), std::fabs(a * std::sin(theta)));
        appendf(out,
                "      <finger id=\"%d\" x=\"%g\" y=\"%g\" range=\"%d\" touch=\"%d\" resting=\"%d\" width=\"%.1f\" "
                "height=\"%.1f\" />\n",
                id, x, y, range, touch, resting, w, h);
      } else {
        appendf(out, "      <finger id=\"%d\" x=\"%g\" y=\"%g\" range=\"%d\" touch=\"%d\" resting=\"%d\"/>\n", id, x,
                y, range, touch, resting);
      }
    }
  });
  if (open) out += "    </fingers>\n";
}

void hidRecords(const EventField& field, std::string& out) {
  const auto data = field.payload;
  // The walk is made here only for its overflow trace; with fewer than 36 bytes the parent's
  // values cannot be read.
  if (data.size() < kHIDParentFirstChild) {
    walkHIDChildren(field, [](std::span<const uint8_t>) {});
    return;
  }
  bitComment(out, "options (SystemQueueElement)", kOptionBits, host<uint32_t>(data, 24));
  appendf(out, "    <hid time=\"%lld\" options=\"0x%08x\" eventcount=\"%d\" creationTimestamp=\"%lld\" attributeLength=\"%u\"/>\n",
          static_cast<long long>(host<uint64_t>(data, 0)), host<uint32_t>(data, 24), host<int32_t>(data, 32),
          static_cast<long long>(host<uint64_t>(data, 8)), host<uint32_t>(data, 28));
  out += "    <deviceId> ";
  for (size_t i = 16; i < 24; ++i) appendf(out, "%02x ", data[i]);
  out += " </deviceId>\n";
  walkHIDChildren(field, [&](std::span<const uint8_t> c) {
    const uint32_t type = host<uint32_t>(c, 4);
    const uint32_t options = host<uint32_t>(c, 8);
    if (type == 11 && c.size() >= kHIDDigitizerSize) {
      bitComment(out, "event mask", kEventMaskBits, host<uint32_t>(c, 40), true);
      bitComment(out, "child event mask", kEventMaskBits, host<uint32_t>(c, 44), true);
      bitComment(out, "options", kOptionBits, options);
    }
    appendf(out, "    <hid type=\"%s\" size=\"%d\" options=\"0x%08x\" depth=\"%d\" reserved=\"(%x,%x,%x)\"%s",
            gestureTypeName(static_cast<int>(type)).c_str(), static_cast<int>(c.size()), options, c[12], c[13], c[14],
            c[15], "\n        ");
    constexpr size_t v = 16;
    // The offset up to which bytes have been written under a name. What lies beyond goes out as
    // hex in `data` at the end, so an unknown type, or a record too short for its layout, loses
    // nothing: `shown` stays at 16 and the whole payload is dumped.
    size_t shown = v;
    const auto attr = [&](const char* name, const std::string& value) { out += std::string(" ") + name + "=\"" + value + "\""; };
    const auto g = [](double d) {
      char text[32];
      std::snprintf(text, sizeof text, "%g", d);
      return std::string(text);
    };
    const auto hex = [](uint32_t x, const char* f) {
      char text[16];
      std::snprintf(text, sizeof text, f, x);
      return std::string(text);
    };
    const auto fits = [&](size_t size) { return c.size() >= size; };
    switch (type) {
      case 1:
        if (fits(28)) {
          attr("usagePage", hex(host<uint16_t>(c, v), "0x%x"));
          attr("usage", std::to_string(host<uint16_t>(c, v + 2)));
          attr("version", std::to_string(host<uint32_t>(c, v + 4)));
          attr("length", std::to_string(host<uint32_t>(c, v + 8)));
          out += "\n        ";
          attr("data", hexBytes(c.subspan(v + 12), false));
          // This covers the rest of the record, so `shown` moves to its end; otherwise the closing
          // line would write a second attribute named data, which XML forbids.
          shown = c.size();
        }
        break;
      case 2:
        if (fits(28)) {
          attr("buttonMask", hex(host<uint32_t>(c, v), "0x%x"));
          attr("pressure", g(fixedAt(c, v + 4)));
          attr("buttonNumber", std::to_string(c[v + 8]));
          attr("clickState", std::to_string(c[v + 9]));
          shown = v + 10;
        }
        break;
      case 6:
      case 9:
      case 10:
        if (fits(28)) {
          attr("x", g(fixedAt(c, v))), attr("y", g(fixedAt(c, v + 4))), attr("z", g(fixedAt(c, v + 8)));
          shown = v + 12;
        }
        break;
      case 11:
        if (fits(kHIDDigitizerSize)) {
          attr("x", g(fixedAt(c, v))), attr("y", g(fixedAt(c, v + 4))), attr("z", g(fixedAt(c, v + 8)));
          attr("transducerIndex", hex(host<uint32_t>(c, v + 12), "0x%x"));
          attr("transducerType", std::to_string(host<int32_t>(c, v + 16)));
          attr("identity", std::to_string(host<int32_t>(c, v + 20)));
          out += "\n        ";
          attr("eventMask", hex(host<uint32_t>(c, v + 24), "0x%x"));
          attr("childEventMask", hex(host<uint32_t>(c, v + 28), "0x%x"));
          attr("buttonMask", std::to_string(host<int32_t>(c, v + 32)));
          attr("tipPressure", g(fixedAt(c, v + 36)));
          attr("barrelPressure", g(fixedAt(c, v + 40)));
          attr("twist", g(fixedAt(c, v + 44)));
          out += "\n        ";
          attr("orientationType", std::to_string(host<int32_t>(c, v + 48)));
          attr("quality", g(fixedAt(c, v + 52)));
          attr("density", g(fixedAt(c, v + 56)));
          attr("irregularity", g(fixedAt(c, v + 60)));
          attr("majorRadius", g(fixedAt(c, v + 64)));
          attr("minorRadius", g(fixedAt(c, v + 68)));
          shown = v + 72;
        }
        break;
      // Both swipe types share one layout under different attribute names; for type 16 the options
      // word is also written as the state.
      case 16:
      case 23:
        if (fits(40)) {
          attr("motion", std::to_string(host<uint16_t>(c, v + 16)));
          attr(type == 16 ? "dir" : "swipeMask", std::to_string(host<int32_t>(c, v + 8)));
          if (type == 16) attr("state", std::to_string(options));
          attr(type == 16 ? "horiz" : "positionx", g(fixedAt(c, v)));
          attr(type == 16 ? "vert" : "positiony", g(fixedAt(c, v + 4)));
          attr("progress", g(fixedAt(c, v + 20)));
          attr("flavor", hex(host<uint32_t>(c, v + 12), "0x%08x"));
          shown = v + 24;
        }
        break;
      case 17:
        if (fits(40)) {
          attr("x", g(fixedAt(c, v))), attr("y", g(fixedAt(c, v + 4))), attr("z", g(fixedAt(c, v + 8)));
          attr("buttonMask", hex(host<uint32_t>(c, v + 12), "0x%x"));
          attr("pressure", g(fixedAt(c, v + 16)));
          attr("buttonNumber", std::to_string(c[v + 20]));
          attr("clickState", std::to_string(c[v + 21]));
          shown = v + 22;
        }
        break;
      case 24:
        if (fits(20)) {
          attr("hotKey", std::to_string(host<int32_t>(c, v)));
          shown = v + 4;
        }
        break;
      default: break;
    }
    if (shown < c.size()) attr("data", hexBytes(c.subspan(shown), true));
    out += " />\n";
  });
}

// The time from `from` to `to` as a signed count: a recording's stamps are whatever its
// file holds, so the difference wraps as the stamps do instead of overflowing.
int64_t timeBetween(uint64_t from, uint64_t to) { return static_cast<int64_t>(to - from); }

}  // namespace

// The cutoff is 0, which lets everything through, unless the log is verbose and the clock is past
// 120 seconds: a `now` of 500 s gives a cutoff of 380 s. The summary is created once and kept for
// all events.
GestureLogBodyWriter::GestureLogBodyWriter(bool verbose, uint64_t now)
    : verbose_(verbose), cutoff_(verbose && now > kVerboseWindow ? now - kVerboseWindow : 0),
      summary_(std::make_shared<Summary>()) {}

// Writes the opening tag only; the caller closes the event. Processing is given only when an event
// time was taken in after the last report time. With the previous event at 8000000 ns, this one at
// 16500000 and the report at 16200000, delta is 8.5ms and processing 300.0us.
void GestureLogBodyWriter::eventStart(std::string& out) const {
  const int64_t time = static_cast<int64_t>(eventTime_);
  const double delta =
      previousEventTime_ == 0 ? 0.0 : static_cast<double>(timeBetween(previousEventTime_, eventTime_)) / 1e6;
  if (!reportTimeSeen_) {
    appendf(out, "  <event sec=\"%s\" time=\"%lld\" delta=\"%.1fms\" processing=\"%.1fus\">\n", seconds(time).c_str(),
            static_cast<long long>(time), delta, static_cast<double>(timeBetween(reportTime_, eventTime_)) / 1000);
  } else {
    appendf(out, "  <event sec=\"%s\" time=\"%lld\" delta=\"%.1fms\">\n", seconds(time).c_str(),
            static_cast<long long>(time), delta);
  }
}

void GestureLogBodyWriter::packet(uint32_t kind, std::span<const uint8_t> data, std::string& out) {
  const size_t n = data.size();
  // Until the log has a starting point, packets are dropped. Two time stamps in a row start it
  // with the first as base: 5 s and 5.25 s give a report time of 0.25 s. One time stamp followed
  // by a report starts it too, with the report at 0, unless the stamp is older than the cutoff.
  // Anything else clears the pending stamp and the waiting goes on.
  if (waiting_) {
    if (kind == kPacketTimeStamp && n == 8) {
      const uint64_t t = host<uint64_t>(data, 0);
      if (!havePending_) {
        pending_ = t;
        havePending_ = true;
        return;
      }
      base_ = pending_;
      reportTime_ = t - base_;
      reportTimeSeen_ = true;
      waiting_ = false;
      ++packets_;
      return;
    }
    if (!havePending_ || pending_ < cutoff_ || kind != kPacketReport) {
      havePending_ = false;
      pending_ = 0;
      return;
    }
    base_ = pending_;
    reportTime_ = 0;
    waiting_ = false;
  }
  ++packets_;
  switch (kind) {
    case kPacketReport: {
      const uint16_t mode = n >= 2 ? host<uint16_t>(data, 0) : 0;
      appendf(out, "  <report sec=\"%s\" mode=\"0x%04x\" id=\"%06u\">", seconds(static_cast<int64_t>(reportTime_)).c_str(),
              mode, reportNumber_++);
      for (size_t i = 2; i < n; ++i) appendf(out, " %02X", data[i]);
      out += "</report>\n";
      break;
    }
    case kPacketTimeStamp:
      reportTime_ = (n == 8 ? host<uint64_t>(data, 0) : 0) - base_;
      reportTimeSeen_ = true;
      break;
    case kPacketEventTime:
      previousEventTime_ = eventTime_;
      eventTime_ = n == 8 && base_ != 0 ? host<uint64_t>(data, 0) - base_ : 0;
      reportTimeSeen_ = false;
      break;
    case kPacketAction: action(data, out); break;
    case kPacketDriverAction: driverAction(data, out); break;
    case kPacketTiming:
      if (verbose_ && n >= 40) {
        appendf(out,
                "  <timing receive=\"%lldus\" engine=\"%lldus\" inject=\"%lldus\" engusercpu=\"%lldus\" "
                "engsystemcpu=\"%lldus\" />\n",
                static_cast<long long>(host<uint64_t>(data, 0) / 1000), static_cast<long long>(host<uint64_t>(data, 8) / 1000),
                static_cast<long long>(host<uint64_t>(data, 16) / 1000), static_cast<long long>(host<uint64_t>(data, 24) / 1000),
                static_cast<long long>(host<uint64_t>(data, 32) / 1000));
      }
      break;
    case kPacketText:
      out += "  <error>" + escapeLogText({reinterpret_cast<const char*>(data.data()), n}) + "</error>\n";
      break;
    // Touch points, gesture records and trace text have no form in the log; they are counted and
    // passed over.
    default: break;
  }
}

// Decodes all fields before writing, since they are gone through several times: for the raw type,
// for fingers and summary, and in a verbose log for the HID records and the field list. Each
// field's payload is a view, so the list is good only during this call.
void GestureLogBodyWriter::action(std::span<const uint8_t> data, std::string& out) {
  uint32_t rawType = 0;
  std::vector<EventField> fields;
  bool clean = true;
  if (data.size() >= 5) {
    EventDataReader reader(data);
    EventField field;
    while (reader.next(field)) fields.push_back(field);
    clean = reader.endedCleanly();
    for (const auto& f : fields) {
      if (f.number == kFieldEventType && f.count == 1 && (f.format == kFormatInt64 || f.format == kFormatInt32)) {
        rawType = f.format == kFormatInt64 ? static_cast<uint32_t>(f.int64()) : f.word();
        break;
      }
    }
  } else {
    // Under 5 bytes there is no field to read. 4 bytes are a header alone and 0 bytes an empty
    // event, both accepted; 1 to 3 bytes are a broken header.
    clean = data.empty() || data.size() == 4;
  }
  eventStart(out);
  for (const auto& f : fields) {
    if (f.number == kFieldHIDEventData) fingerList(f, eventTime_, out);
    summary_->take(f);
  }
  summary_->write(out);
  if (!clean) out += "    <error type=\"field corrupt\" />";
  if (!verbose_) {
    out += "  </event>\n";
    return;
  }
  for (const auto& f : fields)
    if (f.number == kFieldHIDEventData) hidRecords(f, out);
  if (!clean) out += "    <error type=\"field corrupt\" />";
  out += "    <field";
  std::set<std::string> used;
  for (const auto& f : fields) {
    if (f.number == 53) column_ = 0;
    // column_ is an estimate that adds a fixed width per kind of value, not the true line length.
    // Starting from 0, twelve 32-bit integers add up to 108, so the break comes before the
    // thirteenth. It is a member and carries on from one event to the next until field 53 or a
    // break sets it back.
    if (column_ >= 101) {
      out += "\n          ";
      column_ = 0;
    }
    out += " " + unusedName(used, "f" + std::to_string(f.number)) + "=\"";
    if (f.count == 1 && f.format == kFormatInt64) {
      appendf(out, "%lld", static_cast<long long>(f.int64()));
      column_ += 22;
    } else if (f.count == 1 && f.format == kFormatInt32) {
      appendf(out, "%d", static_cast<int32_t>(f.word()));
      column_ += 9;
    } else if (f.count == 1 && f.format == kFormatFloat) {
      appendf(out, "%f", static_cast<double>(f.real()));
      column_ += 15;
    } else if (f.count == 2 && f.format == kFormatFloat) {
      EventField second = f;
      // real() reads the first four bytes, so moving the payload on by 4 makes it give the second
      // float.
      second.payload = f.payload.subspan(4);
      appendf(out, "%f,%f", static_cast<double>(f.real()), static_cast<double>(second.real()));
      column_ += 22;
    } else {
      appendf(out, "count %d, format 0x%02x", f.count, f.format);
      column_ += 25;
    }
    out += "\"";
  }
  out += " />\n";
  if (!clean) corv::trace(kTag, 3, "field corrupt");
  appendf(out, "    <raw type=\"%u\">", rawType);
  for (size_t i = 0; i < data.size(); ++i) appendf(out, i % 32 == 0 ? "\n      %02x" : " %02x", data[i]);
  out += "\n    </raw>\n  </event>\n";
}

// The low four bits of `buttons` are the current state, the four above them tell which buttons
// changed. 0x11 is the left button pressed, 0x10 the same released, 0x44 button 3 pressed. Held
// but unchanged buttons are not written, and a packet with neither change nor motion leaves an
// event without actions. Under 6 bytes nothing is written.
void GestureLogBodyWriter::driverAction(std::span<const uint8_t> data, std::string& out) {
  if (data.size() < 6) return;
  const int buttons = host<int16_t>(data, 0), x = host<int16_t>(data, 2), y = host<int16_t>(data, 4);
  eventStart(out);
  for (int b = 0; b < 4; ++b) {
    if (!(buttons & (0x10 << b))) continue;
    const bool down = buttons & (1 << b);
    if (b == 0) out += down ? "    <action type=\"leftMouseDown\" />\n" : "    <action type=\"leftMouseUp\" />\n";
    else if (b == 1) out += down ? "    <action type=\"rightMouseDown\" />\n" : "    <action type=\"rightMouseUp\" />\n";
    else appendf(out, "    <action type=\"%s\" button=\"%d\" />\n", down ? "otherMouseDown" : "otherMouseUp", b + 1);
  }
  if (x != 0 || y != 0) appendf(out, "    <action type=\"mouseMoved\" mdx=\"%d\" mdy=\"%d\" />\n", x, y);
  out += "  </event>\n";
}

namespace {

// The pattern with the device name for "%s" and the number for the "%03d" after it.
std::optional<std::string> formName(const std::string& pattern, const std::string& device, int number) {
  std::string out = pattern;
  const size_t s = out.find("%s");
  if (s == std::string::npos) return out;
  out.replace(s, 2, device);
  // The search starts behind the inserted device name, so a "%03d" inside that name stays as it
  // is. "log_%s_%03d.xml" with pad and 7 gives log_pad_007.xml. A pattern without "%s" comes back
  // unchanged for each number; one with "%s" but no "%03d" after it yields nothing.
  const size_t d = out.find("%03d", s + device.size());
  if (d == std::string::npos) return std::nullopt;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", number);
  out.replace(d, 4, digits);
  return out;
}

bool readable(const std::filesystem::path& path) { return access(path.c_str(), R_OK) == 0; }

bool taken(const std::filesystem::path& path, bool compressed) {
  if (readable(path)) return true;
  const std::string s = path.string();
  // The plain counterpart also takes the number: a_001.xml.gz is refused while a readable
  // a_001.xml exists.
  return compressed && s.size() > 3 && s.ends_with(".gz") && readable(s.substr(0, s.size() - 3));
}

}  // namespace

// Empties the ring into one new file and answers with its path, or with nothing on failure. The
// early failures, up to opening the file, leave the ring unread; once packets are being read it is
// drained to the end even if writing fails, so those packets cannot be dumped again.
std::optional<std::filesystem::path> logger_dump(const GestureLogDump& request, corv::CircularBuffer& ring,
                                                 const GestureLogHeader& header) {
  const char* device = header.deviceName.c_str();
  if (corv::cbIsEmpty(&ring)) {
    corv::trace(kTag, 3, "Trace buffer for %s is empty. Will not create an XML file for this device.\n", device);
    return std::nullopt;
  }
  if (request.versions < 1) {
    corv::trace(kTag, 3, "Could not build a unique trace filename for device %s\n", device);
    return std::nullopt;
  }
  // The device name goes into a file name: only a plain name is used.
  std::string safeDevice = header.deviceName;
  for (char& c : safeDevice)
    if (c == '/' || c == '\0') c = '_';
  if (safeDevice == "." || safeDevice == "..") safeDevice = "_";
  std::filesystem::path chosen;
  // Finds the lowest free number by halving, given that the numbers in use run from 1 without
  // gaps. With 8 versions and 1 to 3 taken, it tries 4, 2, 3 and 4 again and settles on 4. With
  // gaps the result may not be the lowest, but it was itself tested as free. When each number
  // tried is taken, lo passes hi and no file is written.
  for (int lo = 1, hi = request.versions;;) {
    if (lo > hi) {
      corv::trace(kTag, 3, "Could not build a unique trace filename for device %s\n", device);
      return std::nullopt;
    }
    const int mid = (lo + hi) / 2;
    const auto formed = formName(request.pattern, safeDevice, mid);
    if (!formed || formed->empty() || (formed->front() == '~' && request.home.empty())) {
      corv::trace(kTag, 3, "Could not expand filename %s\n", formed ? formed->c_str() : request.pattern.c_str());
      return std::nullopt;
    }
    const auto name = expandHome(*formed, request.home);
    if (taken(name, request.compressed)) {
      lo = mid + 1;
    } else if (mid <= lo) {
      chosen = name;
      break;
    } else {
      hi = mid;
    }
  }

  // For a compressed log this target name is never committed: the XML stays in the writer's
  // temporary, gzipFile reads it from there, and the writer's destructor removes it on return.
  const std::filesystem::path xmlPath = request.compressed ? std::filesystem::path(chosen.string() + "_temp.xml") : chosen;
  PrivateFileWriter xml(xmlPath);
  if (!xml.isOpen()) {
    corv::trace(kTag, 3, "Could not create file %s for writing\n", xmlPath.c_str());
    return std::nullopt;
  }
  corv::trace(kTag, 3, "Analyzing event buffer for device %s\n", device);
  std::string text;
  writeGestureLogHeader(header, text);
  bool ok = std::fwrite(text.data(), 1, text.size(), xml.file()) == text.size();
  GestureLogBodyWriter body(request.verbose, request.now);
  std::vector<uint8_t> scratch(kGestureLogScratchSize);
  while (!corv::cbIsEmpty(&ring)) {
    const size_t n = corv::cbRead(&ring, scratch.data(), scratch.size());
    if (n < 4) continue;
    uint32_t kind;
    std::memcpy(&kind, scratch.data(), 4);
    text.clear();
    // A returned size over the buffer's means the packet is not held whole, so an error element
    // takes its place, with the size less the 4-byte kind.
    if (n > scratch.size()) {
      appendf(text, "  <error type=\"packet too long\" size=\"%zu\" />\n", n - 4);
    } else {
      body.packet(kind, {scratch.data() + 4, n - 4}, text);
    }
    ok = ok && std::fwrite(text.data(), 1, text.size(), xml.file()) == text.size();
  }
  ok = ok && std::fputs("</source>\n", xml.file()) >= 0;
  corv::trace(kTag, 3, "Event buffer contained %d packets\n", body.packetCount());
  if (!ok) {
    corv::trace(kTag, 3, "Could not create file %s for writing\n", xmlPath.c_str());
    return std::nullopt;
  }
  if (!request.compressed) {
    if (!xml.commit()) {
      corv::trace(kTag, 3, "Could not create file %s for writing\n", xmlPath.c_str());
      return std::nullopt;
    }
    return chosen;
  }
  // The XML is complete in the temporary: compress it under the chosen name.
  if (std::fflush(xml.file()) != 0 || !gzipFile(xml.temporary(), chosen)) {
    corv::trace(kTag, 3, "Could not create file %s for writing\n", chosen.c_str());
    return std::nullopt;
  }
  const std::string s = xmlPath.string();
  if (s.ends_with(".gz_temp.xml")) unlink(s.substr(0, s.size() - std::string_view(".gz_temp.xml").size()).c_str());
  return chosen;
}

}  // namespace touch
