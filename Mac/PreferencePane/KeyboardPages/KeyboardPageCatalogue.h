#pragma once
// The catalogue of the window's keyboard, touchpad and touch-mouse pages: one row per page
// class, which says everything a page of it is made of as data: the product ids and
// device types it serves, its layout and pictures by variant, the selector picture's scale,
// its hotspot colours, its More Settings sheet, how many host channels it shows, which
// optional behaviours it has, how far its picture slides between tabs and, for pages with
// hotspots, which hotspot edits which control. The page classes of the registry are made
// from these rows (KeyboardPageClass); the page behaviours read their row.

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

namespace prefpane::keyboardpages {

// Which page behaviour builds a page of the row.
enum class PageBehaviour {
  Hotspots,         // the keyboard family: a picture with a hotspot over each assignable key
  Dial,             // the keyboard with the dial
  Legacy,           // a checkbox page without hotspots
  Touchpad,         // the touchpad with its gesture video
  TouchMouse,       // the touch mouse with its gesture video
  PluginProfiles,   // the family's page with plug-in profiles
  KeyboardTouchpad  // the family's page of the keyboard with a built-in touchpad
};

// What the page does each time it has slid on screen.
enum class SlideIn {
  Nothing,                 // the page bases' own only
  NewSoftwareNotice,       // the in-page new-software notice
  Onboarding,              // the tour once, else the new-software notice
  OnboardingWithoutNotice  // the tour once, else nothing
};

// The colours a row names (the brand palette's fixed colours and the hole colour family).
enum class HotspotColour { PaletteBlack, PaletteWhite, Khole5 };

struct VariantPicture {
  std::uint32_t variant;
  const char* main;
  const char* selector;  // the main picture's name when null
};

struct VariantScale {
  std::uint32_t variant;
  double scale;
};

struct VariantColour {
  std::uint32_t variant;
  HotspotColour colour;
};

// A hotspot of a page: its outlet name, its tag and the control it edits.
struct HotspotRow {
  const char* outlet;
  std::int64_t tag;
  std::int64_t controlId;
};

struct PictureOffsets {
  double firstTab;
  double otherTabs;
};

// A legacy page's checkbox or slider: its outlet name and its settings key.
struct LegacyOutlet {
  const char* outlet;
  const char* key;
};

struct PageIdentity {
  const char* className;
  std::uint32_t registeredPid;
  std::set<std::uint32_t> pids;
  std::set<std::int32_t> types;  // empty: every device type
  PageBehaviour behaviour;
  const char* parentClass;  // the page class it derives from, or null
  const char* nib;
  std::vector<VariantPicture> pictures;
  std::vector<VariantScale> selectorScale;  // none: the key is absent
  std::vector<VariantColour> hotspotColours;
  const char* supportSuffix;  // null: the key is absent
  const char* moreSettingsClass;
  const char* moreSettingsNib;
  int channels;
  bool appSpecificSettingsButton;
  SlideIn slideIn;
  bool bluetoothMarkHidden;
  bool hotspotColourPass;
  // Hotspots drawn in the row's hotspot colour with this line width from the layout on.
  std::optional<double> styledHotspotLineWidth;
  PictureOffsets offsets;
  std::vector<HotspotRow> hotspots;
  // A subclass that takes its parent's page and swaps in its own table after the
  // parent's layout: the control ids by tag.
  std::vector<HotspotRow> ownTable;
  std::vector<LegacyOutlet> legacyOutlets;
  bool bluetoothSupported = true;
  // A legacy page whose checkboxes the keyboard page base fills and collects (a checkbox
  // whose key the settings lack is hidden) rather than the page itself (it is unchecked).
  bool baseReadsCheckboxes = false;
};

// The width of a keyboard page.
inline constexpr int kKeyboardPageWidth = 900;
// The width the row's main picture may take: the page less the picture's leading space on
// its first tab on both sides, where a picture as wide lies in the page's middle.
int pictureRoomOf(const PageIdentity& identity);

// Every page class of the keyboards, the touchpad and the touch mouse, in registration order.
std::span<const PageIdentity> keyboardPageCatalogue();
// The row of `className`, or null.
const PageIdentity* identityNamed(std::string_view className);

// The legacy page's backlight time-out slider: its steps and their seconds.
struct TimeoutStep {
  int step;
  int seconds;
};
std::span<const TimeoutStep> backlightTimeoutSteps();
// The step of a number of seconds, 0 for a number the table does not hold.
int secondsToTick(int seconds);
// The seconds of a step, 2 for a step the table does not hold.
int tickToSeconds(int tick);

// The main picture of a variant: its own, else variant 0's; null when neither has one.
const char* mainPictureOf(const PageIdentity& identity, std::uint32_t variant);

// The table a hotspot page clicks by: its own table if it has one, else its hotspots'.
std::vector<HotspotRow> controlTableOf(const PageIdentity& identity);

}  // namespace prefpane::keyboardpages
