#include "Mac/PreferencePane/KeyboardPages/KeyboardPageCatalogue.h"

#include <string_view>

namespace prefpane::keyboardpages {

namespace {

using C = HotspotColour;
using B = PageBehaviour;
using S = SlideIn;

const std::set<std::int32_t> kKeyboards{0};
const std::set<std::int32_t> kEveryType{};

// The twelve F keys, volume up and the four special keys, tags 1 to 17, with their controls.
std::vector<HotspotRow> seventeenKeys(const char* thirteenth, std::initializer_list<std::int64_t> controls) {
  static constexpr const char* outlets[] = {"FnF1", "FnF2", "FnF3", "FnF4", "FnF5", "FnF6", "FnF7", "FnF8", "FnF9",
                                            "FnF10", "FnF11", "FnF12", nullptr, "FnCalculator", "FnScreenCapture",
                                            "FnAppMenu", "FnLock"};
  std::vector<HotspotRow> rows;
  std::int64_t tag = 1;
  for (std::int64_t control : controls) {
    rows.push_back({outlets[tag - 1] ? outlets[tag - 1] : thirteenth, tag, control});
    ++tag;
  }
  return rows;
}

// The keys of the 0x2B36A layout, with the do-not-disturb key's control.
std::vector<HotspotRow> layout2b36a(std::int64_t doNotDisturb) {
  return {{"FnF4", 4, 0xE2},  {"FnF5", 5, 0xE3},   {"FnF6", 6, 0x103}, {"FnF7", 7, 0x108},
          {"FnF8", 8, 0x10A}, {"FnF9", 9, 0x11C},  {"FnF10", 10, 0xE5}, {"FnF11", 11, 0xE7},
          {"FnF12", 12, 0xE8}, {"FnVolumeUp", 13, 0xE9}, {"FnDND", 14, doNotDisturb}};
}

std::vector<VariantPicture> pictures2b369(bool with130) {
  std::vector<VariantPicture> p{{0, "XX_2b369_0x0000", nullptr}, {1, "XX_2b369_0x0001", nullptr},
                                {2, "XX_2b369_0x0002", nullptr}, {3, "XX_2b369_0x0003", nullptr},
                                {4, "XX_2b369_0x0004", nullptr}, {5, "XX_2b369_0x0005", nullptr},
                                {128, "XX_2b369_0x0000", nullptr}, {129, "XX_2b369_0x0001", nullptr}};
  if (with130) p.push_back({130, "XX_2b369_0x0002", nullptr});
  return p;
}

std::vector<VariantColour> black(std::initializer_list<std::uint32_t> variants) {
  std::vector<VariantColour> colours;
  for (std::uint32_t v : variants) colours.push_back({v, C::PaletteBlack});
  return colours;
}

// The 0x2B365's three colours, repeated over its variant groups.
std::vector<VariantPicture> pictures2b365() {
  std::vector<VariantPicture> p;
  for (std::uint32_t first : {0u, 3u, 9u, 12u, 128u})
    for (std::uint32_t i = 0; i < 3; ++i)
      p.push_back({first + i, i == 0 ? "XX_2B365_0x0000" : i == 1 ? "XX_2B365_0x0001" : "XX_2B365_0x0002", nullptr});
  return p;
}

std::vector<VariantScale> scaleForEach(const std::vector<VariantPicture>& pictures, double scale) {
  std::vector<VariantScale> scales;
  for (const VariantPicture& p : pictures) scales.push_back({p.variant, scale});
  return scales;
}

const char* const kMultihost = "MoreSettingsMultihostKeyboardViewController";
const char* const kMultihostNib = "MoreSettingsMultihostKeyboard";
const char* const k2b363More = "X_2b363_MoreSettingsViewController";
const char* const k2b363MoreNib = "2b363_MoreSettings";
const char* const kLegacyMore = "MoreSettingsKeyboardViewController";
const char* const kLegacyMoreNib = "MoreSettingsKeyboard";

std::vector<PageIdentity> makeCatalogue() {
  std::vector<PageIdentity> rows;
  auto family = [&](PageIdentity row) { rows.push_back(std::move(row)); };

  family({"XX_6b35aCTRL", 0x6B35A, {0x6B35A}, kKeyboards, B::Hotspots, nullptr, "XX_6b35a",
          {{0, "XX_6b35a", "XX_6b35a_sel"}, {1, "XX_6b35a_0x0001", "XX_6b35a_0x0001_sel"}}, {},
          {{0, C::PaletteBlack}, {1, C::PaletteWhite}}, "Sernwick", kMultihost, kMultihostNib, 2, true,
          S::NewSoftwareNotice, false, true, std::nullopt, {32, 470},
          {{"FnF1", 1, 0xFE}, {"FnF2", 2, 0xE0}, {"FnF3", 3, 0xBD}, {"FnF4", 4, 0xD4}, {"FnF5", 5, 0xE4},
           {"FnF6", 6, 0xE5}, {"FnF7", 7, 0xE6}, {"FnF8", 8, 0xE7}, {"FnF9", 9, 0xE8}, {"FnF10", 10, 0xE9}},
          {}, {}});
  family({"XX_6b34cCTRL", 0x6B34C, {0x6B34C}, kKeyboards, B::Hotspots, nullptr, "XX_6b34c",
          {{0, "XX_6b34c", "XX_6b34c_sel"}}, {}, {}, "Brantholm", kMultihost, kMultihostNib, 3, false,
          S::NewSoftwareNotice, false, false, std::nullopt, {37, 580},
          {{"FnF4", 4, 0xD5}, {"FnF5", 5, 0xD6}, {"FnF6", 6, 0xBD}, {"Home", 14, 0xD4}, {"PageUp", 15, 0x0A},
           {"PageDown", 16, 0xDD}},
          {}, {}});
  family({"XX_2b36ECTRL", 0x2B36E, {0x2B36E}, kKeyboards, B::Hotspots, nullptr, "XX_2b36a", pictures2b369(false),
          {{0, 0.38}}, black({1, 2, 5, 129}), "Calderyn", k2b363More, k2b363MoreNib, 3, true, S::Onboarding, true,
          true, std::nullopt, {32, 470}, layout2b36a(0x117), {}, {}});
  family({"XX_6b33bCTRL", 0x6B33B, {0x6B33B}, kKeyboards, B::Hotspots, nullptr, "XX_6b33b",
          {{0, "XX_6b33b", "XX_6b33b_sel"}}, {}, {}, "Dunmarra", kMultihost, kMultihostNib, 3, false,
          S::NewSoftwareNotice, false, false, std::nullopt, {97, 580},
          {{"FnF4", 4, 0xD5}, {"FnF5", 5, 0xD6}, {"FnF6", 6, 0xBD}, {"Insert", 13, 0xD4}}, {}, {}});
  // Its selector scale as its sibling 0x2B36E's, whose pictures it shares.
  family({"XX_2b369CTRL", 0x2B369, {0x2B369}, kKeyboards, B::Hotspots, nullptr, "XX_2b36a", pictures2b369(true),
          {{0, 0.38}, {128, 0.38}}, black({1, 2, 5, 129, 130}), "Calderyn", k2b363More, k2b363MoreNib, 3, true,
          S::Onboarding, true, true, std::nullopt, {32, 470}, layout2b36a(0x117), {}, {}});
  family({"XX_1b342CTRL", 0x1B342, {0x1B342}, kKeyboards, B::Hotspots, nullptr, "XX_1b342",
          {{0, "XX_1b342", "XX_1b342_sel"}}, {{0, 0.82}}, {}, "Elsquith", kMultihost, kMultihostNib, 3, false,
          S::NewSoftwareNotice, false, false, std::nullopt, {37, 580},
          {{"FnF4", 4, 0xBB}, {"FnF5", 5, 0xBA}, {"FnF6", 6, 0xBC}, {"FnF7", 7, 0xBD}}, {}, {}});
  family({"XX_6b361CTRL", 0x6B361, {0x6B361}, kKeyboards, B::Hotspots, nullptr, "XX_6b361",
          {{2, "XX_6b361_0x0002", nullptr}}, {{0, 0.46}}, {}, "Farrowdene", "X_6b361_MoreSettingsViewController",
          "6b361_MoreSettings", 3, true, S::Onboarding, false, false, std::nullopt, {32, 470},
          seventeenKeys("Eject", {0xC7, 0xC8, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x0D, 0x0A,
                                  0xBF, 0xEA, 0x6F}),
          {}, {}});
  family({"XX_2b36aCTRL", 0x2B36A, {0x2B36A}, kKeyboards, B::Hotspots, nullptr, "XX_2b36a",
          {{0, "XX_2b36a_0x0000", nullptr}}, {{0, 0.42}}, {{0, C::PaletteBlack}}, "Gallowmere", k2b363More,
          k2b363MoreNib, 3, true, S::Onboarding, true, true, std::nullopt, {32, 470}, layout2b36a(0x11D), {}, {}});
  family({"XX_1b362CTRL", 0x1B362, {0x1B362}, kKeyboards, B::Hotspots, nullptr, "XX_1b362",
          {{0, "XX_1b362", "XX_1b362_sel"}}, {{0, 0.82}}, {{0, C::Khole5}}, "Hathersage", kMultihost,
          "X_1B362_MoreSettings", 3, false, S::NewSoftwareNotice, false, false, 3.0, {37, 580},
          {{"FnF4", 4, 0xC7}, {"FnF5", 5, 0xC8}, {"FnF6", 6, 0xE0}, {"FnF7", 7, 0xE1}}, {}, {}});
  family({"XX_6b35bCTRL", 0x6B35B, {0x6B35B}, kKeyboards, B::Hotspots, nullptr, "XX_6b35b",
          {{0, "XX_6b35b_0x0000", nullptr}, {1, "XX_6b35b_0x0001", nullptr}}, {{0, 0.46}}, {}, "Ivelbrook",
          "X_6b35b_MoreSettingsViewController", "6b35b_MoreSettings", 3, true, S::Onboarding, false, false,
          std::nullopt, {32, 470},
          seventeenKeys("FnVolumeUp", {0xC7, 0xC8, 0xE0, 0xE1, 0x6E, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9,
                                       0x0A, 0xBF, 0xEA, 0x6F}),
          {}, {}});
  family({"XX_6b359CTRL", 0x6B359, {0x6B359}, kKeyboards, B::Hotspots, nullptr, "XX_6b359",
          {{0, "XX_6b359", nullptr}}, {{0, 0.38}}, {}, "Jorvale", kMultihost, kMultihostNib, 3, true, S::Onboarding,
          false, false, std::nullopt, {48, 470},
          {{"FnF1", 1, 0xC7}, {"FnF2", 2, 0xC8}, {"FnF3", 3, 0xE0}, {"FnF4", 4, 0x100}, {"FnF5", 5, 0x6E},
           {"FnF6", 6, 0xD4}, {"FnF7", 7, 0xE4}, {"FnF8", 8, 0xE5}, {"FnF9", 9, 0xE6}, {"FnF10", 10, 0xE7},
           {"FnF11", 11, 0xE8}, {"FnF12", 12, 0xE9}, {"FnScreenCapture", 13, 0xBF}, {"FnCalculator", 14, 0x0A},
           {"FnAppMenu", 15, 0xEA}, {"FnLock", 16, 0x6F}},
          {}, {}});
  // The parent's page (its layout and hotspots) with its own control table.
  {
    PageIdentity row = rows.back();
    for (const PageIdentity& r : rows)
      if (std::string_view(r.className) == "XX_6b35bCTRL") row = r;
    row.className = "XX_2B363Controller";
    row.registeredPid = 0x2B363;
    row.pids = {0x2B363};
    row.parentClass = "XX_6b35bCTRL";
    row.pictures = {{0, "XX_6b363_0x0000", nullptr}, {1, "XX_6b363_0x0001", nullptr}, {128, "XX_6b363_0x0000", nullptr}};
    row.selectorScale = {{0, 0.38}};
    row.supportSuffix = "Kestowe";
    row.moreSettingsClass = k2b363More;
    row.moreSettingsNib = k2b363MoreNib;
    row.bluetoothMarkHidden = true;
    row.ownTable = seventeenKeys("FnVolumeUp", {0xC7, 0xC8, 0xE2, 0xE3, 0x103, 0x108, 0x11C, 0xE4, 0xE5, 0xE6, 0xE7,
                                                0xE8, 0xE9, 0x0A, 0x10A, 0xEA, 0x6F});
    rows.push_back(std::move(row));
  }
  family({"XX_6b364CTRL", 0x2B364, {0x2B364}, kKeyboards, B::Hotspots, nullptr, "XX_6b364",
          {{0, "XX_6b364", nullptr}, {128, "XX_6b364", nullptr}}, {{0, 0.38}}, {}, "Lindqvale",
          "MoreSettingsMultihostKeyboardViewControllerv2", "MoreSettingsMultihostKeyboardv2", 3, true,
          S::OnboardingWithoutNotice, false, false, std::nullopt, {48, 470},
          {{"FnF1", 1, 0xC7}, {"FnF2", 2, 0xC8}, {"FnF3", 3, 0xE0}, {"FnF4", 4, 0x109}, {"FnF5", 5, 0x103},
           {"FnF6", 6, 0x108}, {"FnF7", 7, 0x10A}, {"FnF8", 8, 0x11C}, {"FnF9", 9, 0xE4}, {"FnF10", 10, 0xE5},
           {"FnF11", 11, 0xE6}, {"FnF12", 12, 0xE7}, {"FnVolDown", 13, 0xE8}, {"FnVolUp", 14, 0xE9},
           {"FnCalculator", 15, 0x0A}, {"FnShowDesktop", 16, 0x6E}, {"FnSearch", 17, 0xD4}, {"FnLock", 18, 0x6F}},
          {}, {}});
  family({"XX_6b34dCTRL", 0x6B34D, {0x6B34D}, kKeyboards, B::Hotspots, nullptr, "XX_6b34d",
          {{0, "XX_6b34d", "XX_6b34d_sel"}}, {{0, 0.7}}, {}, "Morwenstow", kMultihost, kMultihostNib, 3, false,
          S::NewSoftwareNotice, false, false, std::nullopt, {97, 580},
          {{"FnF1", 1, 0xD5}, {"FnF2", 2, 0xD6}, {"FnF3", 3, 0xBD}, {"FnF4", 4, 0xD4}, {"FnF11", 11, 0xC2},
           {"FnF12", 12, 0xDD}},
          {}, {}});
  family({"XX_6b350CTRL", 0x6B350, {0x6B350}, {0, 3}, B::Dial, nullptr, "XX_6b350", {{0, "XX_6b350", nullptr}},
          {{0, 0.38}}, {}, "mirelle", "MoreSettingsKeyboardNewViewController", "MoreSettingsKeyboardNew", 3, true,
          S::Nothing, false, false, std::nullopt, {32, 532},
          seventeenKeys("FnF13", {0xC7, 0xC8, 0xE0, 0xFF, 0x6E, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x0A,
                                  0xBF, 0xEA, 0x6F}),
          {}, {}});
  family({"XX_B317Controller", 0xB317, {0xB317}, kEveryType, B::Legacy, nullptr, "LegacyKeyboardB",
          {{0, "device_LegacyKeyboardB", "deviceSelector_LegacyKeyboardB"}}, {}, {}, nullptr, kLegacyMore,
          kLegacyMoreNib, 0, false, S::Nothing, false, false, std::nullopt, {0, 0}, {}, {},
          {{"enableBacklightOutlet", "enableBacklight"},
           {"backlightTimeoutOutlet", "backlightTimeout"},
           {"useFKeysAsStandardOutlet", "useFKeysAsStandard"},
           {"enableCapsLockOsdOutlet", "enableCapsLockOsd"},
           {"enableCapsLockMenuBarIconOutlet", "enableCapsLockMenuBarIcon"},
           {"enableBacklightOsdOutlet", "enableBacklightOsd"}}});
  family({"XX_400FController", 0x400F, {0x400F}, kEveryType, B::Legacy, nullptr, "LegacyKeyboardD",
          {{0, "LegacyKeyboardD_white", nullptr}}, {{0, 0.45}}, {}, "legacykeyboardd", kLegacyMore, kLegacyMoreNib, 0,
          false, S::Nothing, false, false, std::nullopt, {0, 0}, {}, {},
          {{"useFKeysAsStandardOutlet", "useFKeysAsStandard"}}, false});
  family({"XX_B316Controller", 0xB316, {0xB316, 0xB318}, kEveryType, B::Legacy, nullptr, "LegacyKeyboardA",
          {{0, "device_LegacyKeyboardA", "deviceSelector_LegacyKeyboardA"}}, {}, {}, nullptr, kLegacyMore,
          kLegacyMoreNib, 0, false, S::Nothing, false, false, std::nullopt, {0, 0}, {}, {},
          {{"useFKeysAsStandardOutlet", "useFKeysAsStandard"},
           {"enableCapsOsdOutlet", "enableCapsLockOsd"},
           {"enableCapsSystemMenuOutlet", "enableCapsLockMenuBarIcon"}}});
  family({"XX_B330Controller", 0xB330, {0xB330, 0xB33C, 0x1B33D}, kKeyboards, B::Legacy, nullptr, "LegacyKeyboardE",
          {{0, "device_LegacyKeyboardE", "deviceSelector_LegacyKeyboardE"}}, {}, {}, "LegacyKeyboardE", kLegacyMore,
          kLegacyMoreNib, 0, false, S::NewSoftwareNotice, false, false, std::nullopt, {0, 0}, {}, {},
          {{"useFKeysAsStandardOutlet", "useFKeysAsStandard"},
           {"enableCapsLockOsdOutlet", "enableCapsLockOsd"},
           {"enableCapsLockMenuBarIconOutlet", "enableCapsLockMenuBarIcon"},
           {"enableBacklightOsdOutlet", "enableBacklightOsd"},
           {"enableAlwaysStayInMacKeyboardLayoutOutlet", "alwaysStayInMacKeyboardLayout"}},
          true, true});
  family({"XX_B00CController", 0xB00C, {0xB00C}, kEveryType, B::Touchpad, nullptr, "LegacyTrackpadA",
          {{0, "device_LegacyTrackpadA", "deviceSelector_LegacyTrackpadA"}}, {}, {}, "legacytrackpada",
          "X_B00C_MoreSettingsViewController", "X_B00C_MoreSettings", 0, false, S::Nothing, false, false,
          std::nullopt, {0, 0}, {}, {}, {}});
  family({"XX_B00DController", 0xB00D, {0xB00D}, kEveryType, B::TouchMouse, nullptr, "LegacyTouchMouseB",
          {{0, "device_LegacyTouchMouseB", "deviceSelector_LegacyTouchMouseB"}}, {}, {}, "legacytouchmouseb",
          "MoreSettingsMouseScrollingViewController", "X_B00D_MoreSettings", 0, false, S::Nothing, false, false,
          std::nullopt, {0, 0}, {}, {}, {}});
  {
    std::vector<VariantPicture> pictures = pictures2b365();
    std::vector<VariantScale> scales = scaleForEach(pictures, 0.5);
    family({"XX_2B365Controller", 0x2B365, {0x2B365}, kKeyboards, B::PluginProfiles, nullptr, "XX_2B365",
            std::move(pictures), std::move(scales), {}, "Quorrin", "X_2B365_MoreSettingsViewController",
            "2B365_MoreSettings", 3, true, S::Onboarding, false, false, std::nullopt, {125, 470},
            {{"FnF4", 1, 0x6E}, {"FnF5", 2, 0x10A}, {"FnF6", 3, 0x11C}, {"FnF7", 4, 0xE4}, {"FnF8", 5, 0xE5},
             {"FnF9", 6, 0xE6}, {"FnF10", 7, 0xE7}, {"FnF11", 8, 0xE8}, {"FnF12", 9, 0xE9},
             {"DictationKey", 10, 0x103}, {"UnicodeEmoji1Key", 11, 0x104}, {"UnicodeEmoji2Key", 12, 0x105},
             {"UnicodeEmoji3Key", 13, 0x106}, {"UnicodeEmoji4Key", 14, 0x107}, {"UnicodeEmojiMenuKey", 15, 0x108}},
            {}, {}});
  }
  family({"XX_6b353", 0x6B353, {0x6B353}, kKeyboards, B::KeyboardTouchpad, nullptr, "XX_6b353",
          {{0, "XX_6b353", "XX_6b353_sel"}}, {}, {}, "Tovrel", kMultihost, kMultihostNib, 3, true,
          S::NewSoftwareNotice, false, false, std::nullopt, {32, 450},
          {{"FnF4", 4, 0xD6}, {"FnF5", 5, 0xC7}, {"FnF6", 6, 0xC8}, {"FnF7", 7, 0xE4}, {"FnF8", 8, 0xE5},
           {"FnF9", 9, 0xE6}, {"FnF10", 10, 0xE7}, {"FnF11", 11, 0xE8}, {"FnF12", 12, 0xE9}, {"Insert", 13, 0xBE},
           {"Home", 14, 0xD5}, {"Back", 15, 0xBD}, {"Switch", 16, 0xBA}, {"Search", 17, 0xD4}},
          {}, {}});
  return rows;
}

constexpr TimeoutStep kTimeoutSteps[] = {{1, 5}, {2, 10}, {3, 20}, {4, 60}, {5, 180}};

}  // namespace

std::span<const PageIdentity> keyboardPageCatalogue() {
  static const std::vector<PageIdentity> catalogue = makeCatalogue();
  return catalogue;
}

const PageIdentity* identityNamed(std::string_view className) {
  for (const PageIdentity& row : keyboardPageCatalogue())
    if (className == row.className) return &row;
  return nullptr;
}

std::span<const TimeoutStep> backlightTimeoutSteps() { return kTimeoutSteps; }

int secondsToTick(int seconds) {
  for (const TimeoutStep& s : kTimeoutSteps)
    if (s.seconds == seconds) return s.step;
  return 0;
}

int tickToSeconds(int tick) {
  for (const TimeoutStep& s : kTimeoutSteps)
    if (s.step == tick) return s.seconds;
  return 2;
}

int pictureRoomOf(const PageIdentity& identity) {
  return kKeyboardPageWidth - 2 * static_cast<int>(identity.offsets.firstTab);
}

std::vector<HotspotRow> controlTableOf(const PageIdentity& identity) {
  return identity.ownTable.empty() ? identity.hotspots : identity.ownTable;
}

const char* mainPictureOf(const PageIdentity& identity, std::uint32_t variant) {
  const char* fallback = nullptr;
  for (const VariantPicture& picture : identity.pictures) {
    if (picture.variant == variant) return picture.main;
    if (picture.variant == 0) fallback = picture.main;
  }
  return fallback;
}

}  // namespace prefpane::keyboardpages
