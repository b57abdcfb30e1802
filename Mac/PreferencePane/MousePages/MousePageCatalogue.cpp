/*
 * Builds a fixed table of mouse settings pages and turns it into finished page descriptions. The
 * table holds one row per page class, with optional fields, and a row may name a parent row. When
 * the catalogue is constructed, each row is merged with its parents into a ResolvedMousePage, so
 * later lookups walk no parent links. A resolved page then answers type and class questions and
 * produces the property dictionaries for its view. The table has to be complete before the first
 * row is resolved, and the catalogue is built once and handed out as const.
 */
#include "Mac/PreferencePane/MousePages/MousePageCatalogue.h"

#include <cstdio>
#include <stdexcept>

#include "Mac/CorvUIControls/NSColor+Corv2015Additions.h"
#include "Mac/PreferencePane/Pages/ControllerClass.h"

namespace prefpane::mousepages {

// Clearing the lowest bit maps 0xB010 and 0xB011 to 0xB010, so those two ids pass; 0xB012 keeps
// its value and fails.
bool acceptsB010Pair(std::uint32_t pid) { return (pid & ~1u) == 0xB010; }

// Accepts 0x6B013, 0x6B018 (5 above) and 0x6B01F (12 above). The subtraction is unsigned, so an id
// below 0x6B013 wraps to a very large number and matches none of the three distances.
bool accepts6B013Set(std::uint32_t pid) {
  const std::uint32_t above = pid - 0x6B013u;
  return above == 0 || above == 5 || above == 12;
}

// Variant 0 has the bare base name and later ones add their number in four hex digits: "a" with a
// count of 3 gives "a", "a_0x0001", "a_0x0002". The position in the result is the variant number,
// and a count of 0 gives an empty list.
std::vector<std::string> suffixedVariants(const std::string& base, std::size_t count) {
  std::vector<std::string> names;
  for (std::size_t n = 0; n < count; ++n) {
    if (n == 0) {
      names.push_back(base);
      continue;
    }
    // Room for the three leading characters, the sixteen hex digits of a 64-bit size_t and the
    // terminator, so the suffix is not cut short whatever the count.
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_0x%04zx", n);
    names.push_back(base + suffix);
  }
  return names;
}

namespace {

using Map = std::map<std::int64_t, std::int64_t>;
using Order = std::vector<std::int64_t>;
using Names = std::vector<std::string>;

constexpr const char* kGenericMoreSettings = "GenericMoreDeviceSettings";
constexpr const char* kGenericHelp = "local-generic-help-gestures";
constexpr const char* kFamilyHelp = "local-6b012-help-gestures";
constexpr const char* kGenericDiagram = "generic_mouse_diagram";
constexpr const char* kFamilyDiagram = "XX_device_6B012_diagram";
constexpr const char* kDiagramB = "XX_device_6B025_diagram";
// The getting-started page of the 0x6B019 model and the one the 0x6B023 and 0x2B028 models
// share: web addresses the window reads from its settings (MousePageAddresses).
constexpr const char* kWeb6B019 = "web:MousePageGettingStarted6B019";
constexpr const char* kWeb6B023 = "web:MousePageGettingStarted6B023";

// Border colours of the palette.
const std::string kWhite = "#ffffff";
const std::string kBlack = "#000000";
// Level 5 as "#rrggbb", the same form as the two constants above. If the palette has no colour for
// that level, black is used, so a border list built with this keeps its length and its variant
// positions.
std::string grey5() {
  const auto colour = Corv2015Additions::kholeWithLevel(5);
  return colour ? colour->name(QColor::HexRgb).toStdString() : kBlack;
}

// Tags 1 to last, both included: 3 gives 1, 2, 3, and 0 gives an empty order.
Order upTo(std::int64_t last) {
  Order order;
  for (std::int64_t tag = 1; tag <= last; ++tag) order.push_back(tag);
  return order;
}

// The Empty kind makes uiPropertiesDictionary return a dictionary without entries, whereas the
// None kind makes it return nullopt. A caller can tell the two apart.
PageUIProperties emptyUI() { return {PageUIProperties::Empty, {}, {}, {}}; }
// The help argument is either a help name that is passed on unchanged or a reference to a setting
// holding a web address. uiPropertiesDictionary decides which by looking at the prefix.
PageUIProperties gestures(std::string help, std::string diagram, std::vector<ButtonIndicator> indicators) {
  return {PageUIProperties::Filled, std::move(help), std::move(diagram), std::move(indicators)};
}

// One image per role for a model of one variant: "XX_device_<model>_<role>".
std::string image(const std::string& model, const char* role) { return "XX_device_" + model + "_" + role; }

// Fills one-entry lists, so these names end up under variant "0". A model without a side picture
// passes an empty secondary name; the list then stays empty, and creationProperties supplies the
// entry for it.
CreationPropertiesRow oneVariant(std::string nib, std::string main, std::string secondary, std::string selector,
                                 std::optional<double> scaling, std::optional<SupportSuffix> support) {
  CreationPropertiesRow row;
  row.nib = std::move(nib);
  row.main = {std::move(main)};
  if (!secondary.empty()) row.secondary = {std::move(secondary)};
  row.selector = {std::move(selector)};
  row.selectorScaling = scaling;
  row.support = std::move(support);
  return row;
}

// Sets the single form, which creationProperties writes as one string for the whole model. A row
// whose model should have no support key passes nullopt instead of calling this.
SupportSuffix text(std::string suffix) { return SupportSuffix{std::move(suffix), {}}; }
SupportSuffix empty() { return text(""); }
SupportSuffix modelSupport(const std::string& model) { return text("support-" + model); }

// Top, side and top pictures of one variant of a model.
CreationPropertiesRow topSideTop(const std::string& model, std::optional<double> scaling,
                                 std::optional<SupportSuffix> support) {
  return oneVariant("XX_" + model, image(model, "top"), image(model, "side"), image(model, "top"), scaling,
                    std::move(support));
}
// The top picture in all three places.
CreationPropertiesRow topOnly(const std::string& model, std::optional<double> scaling,
                              std::optional<SupportSuffix> support) {
  return oneVariant("XX_" + model, image(model, "top"), image(model, "top"), image(model, "top"), scaling,
                    std::move(support));
}
// A model picture, no side picture and the model's selector picture.
CreationPropertiesRow modelPicture(const std::string& nib, const std::string& model, std::optional<double> scaling,
                                   std::optional<SupportSuffix> support) {
  // The nib is a separate argument because several models share one layout: XX_44057Controller
  // uses the nib XX_4054 with the picture XX_device_44057.
  return oneVariant(nib, "XX_device_" + model, "", "XX_deviceSelector_" + model, scaling, std::move(support));
}

// Variants of three roles, each named by the "_0x%04x" rule.
CreationPropertiesRow variants(std::string nib, const std::string& main, const std::string& secondary,
                               const std::string& selector, std::size_t count, std::optional<double> scaling,
                               std::optional<SupportSuffix> support) {
  // The three lists get the same count, so that index n means the same variant in each of them.
  // Border colours and per-variant support suffixes added by a caller have to follow that
  // numbering too.
  CreationPropertiesRow row;
  row.nib = std::move(nib);
  row.main = suffixedVariants(main, count);
  row.secondary = suffixedVariants(secondary, count);
  row.selector = suffixedVariants(selector, count);
  row.selectorScaling = scaling;
  row.support = std::move(support);
  return row;
}

// The 0x2B030 model's variants: three pictures, variant N showing picture N mod 3.
CreationPropertiesRow cycledBy3(std::string nib, std::size_t count) {
  const Names pictures = {"XX_device_2B030_top_0x0000", "XX_device_2B030_top_0x0001", "XX_device_2B030_top_0x0002"};
  CreationPropertiesRow row;
  row.nib = std::move(nib);
  // With a count of 15, variant 7 gets picture 1 (7 mod 3) and variant 14 gets picture 2. The
  // secondary and selector lists are copies of the main list, so they have to be assigned after
  // this loop has filled it.
  for (std::size_t n = 0; n < count; ++n) row.main.push_back(pictures[n % 3]);
  row.secondary = row.main;
  row.selector = row.main;
  row.support = modelSupport("2B030");
  return row;
}

// The 0x6B01B model: variants 0-2 its own pictures, 3-5 those of its sibling model, whose
// names carry the variant numbers.
CreationPropertiesRow withSiblingVariants() {
  CreationPropertiesRow row;
  row.nib = "XX_6B01B";
  SupportSuffix support;
  // Variant 0 gives XX_device_6B01B_top without a suffix. Variant 4 gives
  // XX_device_6B01C_top_0x0004: the sibling's numbering goes on from 3 and does not start again at
  // 0. The support suffix is stored per variant because it changes with the model at variant 3.
  for (std::size_t n = 0; n < 6; ++n) {
    const bool own = n < 3;
    const std::string model = own ? "6B01B" : "6B01C";
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_0x%04zx", n);
    const std::string tail = n == 0 ? "" : suffix;
    row.main.push_back(image(model, "top") + tail);
    row.secondary.push_back(image(model, "side") + tail);
    row.selector.push_back(image(model, "top") + tail);
    support.perVariant.push_back("support-" + model);
  }
  row.support = support;
  return row;
}

CreationPropertiesRow sixB025Pictures(std::string nib, SupportSuffix support) {
  CreationPropertiesRow row;
  row.nib = std::move(nib);
  // The names are built here instead of with suffixedVariants because the top pictures number
  // variant 0 as well: the first is XX_device_0x0006b025_top_0x0000. The side pictures do follow
  // the common rule, with a bare first name.
  for (std::size_t n = 0; n < 5; ++n) {
    char top[64];
    std::snprintf(top, sizeof top, "XX_device_0x0006b025_top_0x%04zx", n);
    row.main.push_back(top);
  }
  row.secondary = suffixedVariants("XX_device_0x0006b025_side", 5);
  row.selector = row.main;
  row.selectorScaling = 0.825;
  // One colour per variant in variant order, so the list needs five entries to match the five
  // pictures. A new variant needs a new colour at the same index.
  row.borderColours = {kWhite, grey5(), kBlack, kWhite, grey5()};
  row.support = std::move(support);
  return row;
}

CreationPropertiesRow sixB34EPictures(std::string nib, SupportSuffix support) {
  CreationPropertiesRow row = variants(std::move(nib), "XX_device_6B34E_top", "XX_device_6B34E_side",
                                       "XX_device_6B34E_top", 3, 0.9, std::move(support));
  // Matches the count of 3 passed above: variants 0 and 1 have a white border and variant 2 a
  // black one.
  row.borderColours = {kWhite, kWhite, kBlack};
  return row;
}

CreationPropertiesRow sixB023Pictures(SupportSuffix support) {
  // Four variants, numbered 0 to 3. The XX_6B023Controller row passes four support suffixes, one
  // for each of them, so the two counts have to change together.
  CreationPropertiesRow row = variants("XX_6b023", "XX_device_0x0006b023_top", "XX_device_0x0006b023_side",
                                       "XX_device_0x0006b023_top", 4, 1.1, std::move(support));
  row.restoreImageOffset = -5;
  return row;
}

// An entry is a gesture control id followed by its two offsets on the diagram. The offsets belong
// to the diagram picture a row names beside the list, so a row that switches to another diagram
// may need other numbers. An offset can be negative, as for 10195 in k6B012Indicators.
const std::vector<ButtonIndicator> k44051Indicators = {
    {10082, 38, 55}, {20100, 20, 65}, {20200, 20, 52}, {20300, 28, 40}, {20301, 48, 40}};
const std::vector<ButtonIndicator> k6B34EIndicators = {{20200, 13, 20}, {20100, 14, 35}, {10082, 40, 20}};
const std::vector<ButtonIndicator> k6B025Indicators = {{10082, 25, 20}, {20100, 0, 65}, {20200, 0, 43}, {10196, 25, 42}};
const std::vector<ButtonIndicator> k6B013Indicators = {
    {10082, 23, 35}, {20100, 0, 65}, {20200, 0, 52}, {20300, 15, 15}, {20301, 31, 15}};
const std::vector<ButtonIndicator> k6B012Indicators = {{10082, 40, 16}, {10196, 45, 42}, {10195, -4, 74}};
std::vector<ButtonIndicator> sixB017Indicators() {
  // Starts from a copy, so the shared three-entry list stays as it is for XX_6B012Controller, and
  // the result has five entries.
  std::vector<ButtonIndicator> all = k6B012Indicators;
  all.push_back({20100, 20, 65});
  all.push_back({20200, 20, 52});
  return all;
}

// The keys in these maps are hotspot tags. Here they run from 1 without gaps, which the appButton
// and shared helpers depend on: they take the hotspot order from the map's size alone. A map that
// skips a tag needs an order of its own, as XX_4054Controller has with its single tag 2.
const Map kFiveSideButtons = {{1, 0x56}, {2, 0x53}, {3, 0x5B}, {4, 0x52}, {5, 0x5D}};
const Map kWheelAndTilt = {{1, 0x52}, {2, 0x5B}, {3, 0x5D}};
const Map kThreeButtonTrackball = {{1, 0x56}, {2, 0x53}, {3, 0x52}};
const Map kTiltFirst = {{1, 0x5B}, {2, 0x52}, {3, 0x5D}, {4, 0x56}, {5, 0x53}};
const Map kPivexFour = {{1, 0x52}, {2, 0xC4}, {3, 0x56}, {4, 0x53}};
const Map kFlagship = {{1, 0x52}, {2, 0xC4}, {3, 0xC3}, {4, 0xFF01}, {5, 0x53}, {6, 0x56}};

// A chain's first row: its name, base, behaviour, ids (registered and accepted alike) and
// device types.
MousePageRow firstRow(const char* name, PageBase base, Behaviour behaviour, std::vector<std::uint32_t> pids,
                      DeviceTypes types) {
  MousePageRow row;
  row.name = name;
  row.base = base;
  row.behaviour = behaviour;
  // The set has to be filled before the next line moves the ids out of pids; in the reverse order
  // it would be built from a moved-from vector.
  row.acceptedIds = std::set<std::uint32_t>(pids.begin(), pids.end());
  row.registered = std::move(pids);
  row.types = types;
  return row;
}

// A subclass's row: its name, parent and its own ids.
MousePageRow childRow(const char* name, const char* parent, std::uint32_t pid) {
  // The fields not set here stay unset, and resolve then takes them from the parent chain. The
  // accepted ids are given even though they equal the registered one: without them the child would
  // inherit its parent's ids and accept the wrong device.
  MousePageRow row;
  row.name = name;
  row.parent = parent;
  row.registered = {pid};
  row.acceptedIds = std::set<std::uint32_t>{pid};
  return row;
}

std::vector<MousePageRow> table() {
  std::vector<MousePageRow> rows;
  // Takes the row by value, so passing a named row stores a copy and the caller may go on changing
  // its own. The 6B34E block below relies on this when it turns the row it has just added into the
  // next one.
  auto add = [&rows](MousePageRow row) { rows.push_back(std::move(row)); };

  // Pages with an application-specific settings button.
  auto appButton = [](const char* name, std::uint32_t pid, DeviceTypes types, bool bluetooth, SideImagePlaces side,
                      CreationPropertiesRow creation, Map map, LabelRule labels) {
    // Builds a complete first row with no parent, so a field left unset here takes the default in
    // resolve. AppButton has no part in the new-software campaign by default, and none of these
    // rows changes that.
    MousePageRow row = firstRow(name, PageBase::MouseWithHotspots, Behaviour::AppButton, {pid}, types);
    row.bluetoothSupported = bluetooth;
    row.moreSettingsNibName = kGenericMoreSettings;
    row.sideImage = side;
    row.creation = std::move(creation);
    // The order is derived from the map's size, so this has to come before the map is moved into
    // the row.
    row.hotspotOrder = upTo(static_cast<std::int64_t>(map.size()));
    row.hotspotMap = std::move(map);
    row.ui = emptyUI();
    row.labels = std::move(labels);
    row.suppressSendWhileFilling = true;
    return row;
  };
  // The label rule names tags, not control values, so it depends on the map beside it. In
  // kFiveSideButtons the values 0x56 and 0x53 sit under tags 1 and 2, hence {1, 2}; kTiltFirst has
  // them under 4 and 5, and rows with that map use {4, 5}. Reordering a map means revising the
  // rule.
  add(appButton("XX_8C069Controller", 0x8C069, DeviceTypes::Mouse, false, {0, 441, 597},
                topSideTop("8C069", 0.9, modelSupport("8C069")), kFiveSideButtons, {{1, 2}, {}}));
  add(appButton("XX_8C062Controller", 0x8C062, DeviceTypes::Mouse, false, {0, 390, 597},
                topOnly("8C062", 0.98, empty()), kWheelAndTilt, {}));
  add(appButton("XX_101FHalvetController", 0x101F, DeviceTypes::Mouse, false, {0, 388, 597},
                topOnly("101F", std::nullopt, empty()), kWheelAndTilt, {}));
  add(appButton("XX_41024HalvetController", 0x41024, DeviceTypes::Mouse, false, {0, 396, 494},
                topOnly("41024", 0.9, modelSupport("41024")), {{1, 0x52}}, {}));
  add(appButton("XX_4101DController", 0x4101D, DeviceTypes::Mouse, false, {0, 397, 597},
                topOnly("4101D", 0.9, empty()), kWheelAndTilt, {}));
  add(appButton("XX_B009HalvetController", 0xB009, DeviceTypes::Mouse, true, {0, 393, 597},
                topOnly("B009", 0.81, empty()), {{1, 0x98}, {2, 0x5B}, {3, 0x5D}}, {}));
  add(appButton("XX_41028Controller", 0x41028, DeviceTypes::Trackball, false, {0, 364, 597},
                topOnly("41028", 0.9, empty()), {{1, 0x52}, {2, 0x56}, {3, 0x53}}, {}));
  add(appButton("XX_4101BController", 0x4101B, DeviceTypes::Mouse, false, {0, 494, 597},
                topSideTop("4101B", 0.8, modelSupport("4101B")),
                {{1, 0x56}, {2, 0x53}, {3, 0x5B}, {4, 0x59}, {5, 0x5D}, {6, 0x52}}, {{1, 2, 4}, {}}));
  add(appButton("XX_41017HalvetController", 0x41017, DeviceTypes::Mouse, false, {0, 494, 597},
                topSideTop("41017", 0.85, modelSupport("41017")),
                {{1, 0x52}, {2, 0x5B}, {3, 0x5D}, {4, 0x56}, {5, 0x53}}, {{}, 4}));
  add(appButton("XX_4101AController", 0x4101A, DeviceTypes::Mouse, false, {0, 470, 597},
                topSideTop("4101A", std::nullopt, modelSupport("4101A")),
                {{1, 0x52}, {2, 0x5B}, {3, 0x5D}, {4, 0x59}, {5, 0x56}, {6, 0x53}, {7, 0x5E}}, {{}, 5}));
  add(appButton("XX_8C408Controller", 0x8C408, DeviceTypes::Trackball, false, {0, 408, 597},
                topOnly("8C408", std::nullopt, empty()), {{1, 0x53}, {2, 0x56}}, {}));

  // Basic pages.
  auto basic = [](const char* name, std::vector<std::uint32_t> pids, DeviceTypes types, SideImagePlaces side,
                  CreationPropertiesRow creation, Map map, Order order, PageUIProperties ui, double popupX) {
    // Unlike appButton, this takes the hotspot order as an argument, because a basic page need not
    // start at tag 1 or go upwards.
    MousePageRow row = firstRow(name, PageBase::MouseWithHotspots, Behaviour::Basic, pids, types);
    row.moreSettingsNibName = kGenericMoreSettings;
    row.sideImage = side;
    row.creation = std::move(creation);
    row.hotspotMap = std::move(map);
    row.hotspotOrder = std::move(order);
    row.ui = std::move(ui);
    row.popupOrigin = PopupOrigin{popupX};
    return row;
  };
  // Root of the generic pages below. Its layout has one mapped hotspot, tag 2, and the children
  // inherit the map, the order, the gesture properties and the popup position unless they set
  // their own. A change here therefore reaches XX_44057Controller, the two classes under it and
  // MGenericController.
  add(basic("XX_4054Controller", {0x4054}, DeviceTypes::Mouse, {1, 406, 135},
            oneVariant("XX_4054", "device_Generic", "", "deviceSelector_Generic", 0.4, empty()), {{2, 0x52}}, {2},
            gestures(kGenericHelp, kGenericDiagram, {{10082, 20, 20}}), 480.0));
  {
    // Keeps the parent's nib and replaces the picture, its scaling and the side image places.
    // Hotspots and gesture properties still come from XX_4054Controller.
    MousePageRow row = childRow("XX_44057Controller", "XX_4054Controller", 0x44057);
    row.sideImage = SideImagePlaces{1, 456, 190};
    row.creation = modelPicture("XX_4054", "44057", 0.5, empty());
    add(row);
  }
  {
    // Differs from its parent by its id alone. Its picture is that of 44057, and its hotspots come
    // from XX_4054Controller, two steps up the chain.
    MousePageRow row = childRow("XX_44058Controller", "XX_44057Controller", 0x44058);
    add(row);
  }
  {
    MousePageRow row = childRow("XX_4040Controller", "XX_44057Controller", 0x4040);
    row.showSwapButtonsCheckbox = false;
    add(row);
  }
  {
    // Written out by hand because childRow takes a single id and this class serves two. Both lists
    // are needed: one for registration, the other so that the parent's accepted id is not
    // inherited.
    MousePageRow row;
    row.name = "MGenericController";
    row.parent = "XX_4054Controller";
    row.registered = {0x44055, 0x4091};
    row.acceptedIds = std::set<std::uint32_t>{0x44055, 0x4091};
    add(row);
  }
  add(basic("XX_44051Controller", {0x44051, 0x41025}, DeviceTypes::Any, {1, 665, 369},
            modelPicture("XX_44051", "44051", std::nullopt, modelSupport("44051")), kFiveSideButtons, upTo(5),
            gestures(kGenericHelp, kGenericDiagram, k44051Indicators), 599.0));
  add(basic("XX_44052Controller", {0x44052}, DeviceTypes::Any, {1, 456, 190},
            modelPicture("XX_44052", "44052", std::nullopt, std::nullopt),
            {{1, 0x5D}, {2, 0x52}, {3, 0x5B}, {4, 0x56}, {5, 0x53}}, upTo(5),
            gestures(kGenericHelp, kGenericDiagram, k44051Indicators), 480.0));
  add(basic("XX_44050Controller", {0x44050}, DeviceTypes::Any, {1, 476, 218},
            modelPicture("XX_44050", "44050", 0.9, std::nullopt), {{1, 0x56}, {2, 0x52}, {3, 0x53}, {4, 0xCC}}, upTo(4),
            gestures(kGenericHelp, kGenericDiagram, {{10082, 38, 30}, {10195, 38, 50}, {20100, 28, 50}, {20200, 48, 50}}),
            480.0));
  // Both children use the nib XX_1B014 and the same support suffix, and differ in picture and
  // control values. Their maps keep the tags 1 to 4, so the order inherited from
  // XX_44050Controller still fits; a map with other tags would need its own order.
  for (auto [name, pid, map] : {std::tuple{"XX_1B014Controller", 0x1B014u, Map{{1, 0x56}, {2, 0x52}, {3, 0x53}, {4, 0xCC}}},
                                std::tuple{"XX_1B016Controller", 0x1B016u, Map{{1, 0xCF}, {2, 0x52}, {3, 0xCE}, {4, 0xD0}}}}) {
    MousePageRow row = childRow(name, "XX_44050Controller", pid);
    // The comparison goes through std::string because name is a C string, and comparing two
    // pointers would not compare the text.
    row.creation = modelPicture("XX_1B014", name == std::string("XX_1B014Controller") ? "1B014" : "1B016", 0.9,
                                modelSupport("1B012"));
    row.hotspotMap = map;
    add(row);
  }
  {
    // The empty creation and the popup x of 0 merely fill the helper's parameters; both fields are
    // assigned again below.
    MousePageRow row = basic("XX_4406dCTRL", {0x4406D}, DeviceTypes::Mouse, {1, 665, 494}, {}, kFiveSideButtons,
                             upTo(5), emptyUI(), 0);
    CreationPropertiesRow c;
    c.nib = "XX_4406d";
    // These names do not follow the pattern of image(), so the two variants are listed by hand.
    // The selector list is a copy of the main one and has to be set after it.
    c.main = {"XX_4406d_top", "XX_4406d_top_0x0001"};
    c.secondary = {"XX_4406d_side", "XX_4406d_side_0x0001"};
    c.selector = c.main;
    c.selectorScaling = 0.9;
    c.support = modelSupport("4101B");
    row.creation = c;
    row.popupOrigin = PopupOrigin{};
    row.labels = LabelRule{{1, 2}, {}};
    // With packedNib set, MousePageAddresses::packedLayoutsOf includes this page's nib in the
    // layouts a window carries. The flag and creation.nib belong together: the name taken is the
    // one in the row's creation.
    row.packedNib = true;
    add(row);
  }
  {
    MousePageRow row = basic("XX_44094Controller", {0x44094}, DeviceTypes::Mouse, {1, 684, 426},
                             oneVariant("XX_44094", "XX_device_0x00044094_mouse", "", "XX_device_0x00044094_mouse",
                                        1.15, modelSupport("44094")),
                             {{1, 0x53}, {2, 0x52}, {3, 0x56}}, upTo(3),
                             gestures(kGenericHelp, kGenericDiagram, {{10082, 22, 30}, {20300, 14, 20}, {20301, 30, 20}}),
                             480.0);
    row.bluetoothSupported = false;
    row.packedNib = true;
    add(row);
  }

  // The button-action page of the mouse the agent serves on its legacy path.
  {
    MousePageRow row = basic("XX_B011Controller", {0xB011}, DeviceTypes::Any, {1, 538, 233},
                             modelPicture("XX_B011", "B011", std::nullopt, empty()), {{1, 0x01}, {2, 0x02}, {3, 0x03}},
                             {2, 3, 1}, PageUIProperties{}, 0);
    row.behaviour = Behaviour::ButtonAction;
    // firstRow has put 0xB011 into the accepted set. Clearing it leaves the rule as the row's sole
    // statement on accepted ids, which lets 0xB010 through as well, although just 0xB011 is
    // registered.
    row.acceptedIds.reset();
    row.acceptsRule = acceptsB010Pair;
    row.popupOrigin = PopupOrigin{};
    add(row);
  }

  // Pages with a pointer-speed switch.
  {
    MousePageRow row =
        firstRow("XX_6B34EController", PageBase::MouseWithHotspots, Behaviour::DpiSwitch, {0x6B027}, DeviceTypes::Trackball);
    row.moreSettingsNibName = "6B34E_DeviceMoreSettings";
    row.sideImage = SideImagePlaces{0, 400, 665};
    row.creation = sixB34EPictures("XX_6B34E", text("support-6B34E"));
    row.hotspotMap = kThreeButtonTrackball;
    row.hotspotOrder = upTo(3);
    row.ui = gestures(kGenericHelp, "XX_device_6B34E_diagram", k6B34EIndicators);
    row.packedNib = true;
    row.suppressSendWhileFilling = true;
    row.onboardingOpenedAtStart = true;
    // DpiSwitch pages get no notice and no hooks by default, so a page of this kind that takes
    // part in the campaign has to set both fields.
    row.newSoftwareOnSlideOn = SlideOnNotice::Always;
    row.newSoftwareHooks = true;
    add(row);
    // From here the same variable becomes the next page. Whatever is not reset or replaced carries
    // over, including the hotspots, diagram, side image and onboarding flag. Resetting these two
    // fields gives the second page the DpiSwitch defaults again: no notice and no hooks. A field
    // added to the first page above applies to both.
    row.newSoftwareOnSlideOn.reset();
    row.newSoftwareHooks.reset();
    row.name = "XX_2B02FController";
    // The other base changes more than the class name: resolve gives pages on it travexSupported =
    // false, and isKindOf then also answers yes to PMouseSharedBaseController.
    row.base = PageBase::PMouseShared;
    row.registered = {0x2B02F};
    row.acceptedIds = std::set<std::uint32_t>{0x2B02F};
    row.creation = sixB34EPictures("XX_2B02F", text("support-2B02F-business"));
    add(row);
  }
  {
    MousePageRow row =
        firstRow("XX_8C093Controller", PageBase::MouseWithHotspots, Behaviour::DpiSwitch, {0x8C093}, DeviceTypes::Mouse);
    row.newSoftwareOnSlideOn = SlideOnNotice::Always;
    row.newSoftwareHooks = true;
    row.bluetoothSupported = false;
    row.moreSettingsNibName = kGenericMoreSettings;
    row.sideImage = SideImagePlaces{0, 441, 597};
    row.creation = oneVariant("XX_8C093", "XX_device_0x0008C093_top", "XX_device_0x0008C093_side",
                              "XX_device_0x0008C093_top", 1.15, modelSupport("8C093"));
    row.hotspotMap = kTiltFirst;
    row.hotspotOrder = upTo(5);
    row.ui = gestures(kGenericHelp, "XX_device_0x0008C093_mouse_diagram",
                      {{10082, 51, 40}, {20100, 30, 83}, {20200, 30, 55}, {20300, 40, 15}, {20301, 60, 15}});
    // Tags 4 and 5 carry 0x56 and 0x53 in kTiltFirst, the values that kFiveSideButtons has under 1
    // and 2.
    row.labels = LabelRule{{4, 5}, {}};
    row.packedNib = true;
    row.suppressSendWhileFilling = true;
    add(row);
  }

  // The newest pages.
  auto shared = [](const char* name, PageBase base, Behaviour behaviour, std::uint32_t pid, DeviceTypes types,
                   const char* moreSettings, bool travex, SideImagePlaces side, CreationPropertiesRow creation, Map map,
                   PageUIProperties ui, std::set<std::int64_t> sideTags, std::int64_t fnLimit) {
    // Takes one id, which becomes both the registered and the accepted one. A page that serves
    // several has to replace both fields after the call, as XX_6B013Controller does.
    MousePageRow row = firstRow(name, base, behaviour, {pid}, types);
    row.moreSettingsNibName = moreSettings;
    row.travexSupported = travex;
    row.sideImage = side;
    row.creation = std::move(creation);
    // Reads the map's size before the next line moves the map away. XX_6B012Controller replaces
    // the resulting order afterwards, since its hotspots do not go upwards by tag.
    row.hotspotOrder = upTo(static_cast<std::int64_t>(map.size()));
    row.hotspotMap = std::move(map);
    row.ui = std::move(ui);
    row.popupOrigin = PopupOrigin{};
    row.labels = LabelRule{std::move(sideTags), {}};
    row.fnLimit = fnLimit;
    row.suppressSendWhileFilling = true;
    return row;
  };
  // The settings an application profile follows from all applications while locked.
  const std::vector<std::string> kLockedPivexPages = {
      "smoothScrolling", "virtualHorizontalScroll", "pivexWheelMode", "pivexButtonWheelMode", "pivex",
      "currentTunableTorque", "trackingSpeed", "pivexAutoDisengage", "scrollingSpeed", "scrollDirectionNatural"};
  // Against the list above, this one has horizontalDirectionNatural and thumbwheelSensitivity, and
  // lacks virtualHorizontalScroll, pivexButtonWheelMode and currentTunableTorque. A key that
  // concerns both kinds of page has to be added to both lists.
  const std::vector<std::string> kLockedThumbWheelPages = {
      "smoothScrolling", "horizontalDirectionNatural", "pivexWheelMode", "pivex", "thumbwheelSensitivity",
      "trackingSpeed", "pivexAutoDisengage", "scrollingSpeed", "scrollDirectionNatural"};
  const std::vector<std::string> kLockedEmojiPage = {"trackingSpeed", "scrollingSpeed", "scrollDirectionNatural"};
  const std::vector<std::string> kLockedTrackball = {"smoothScrolling", "trackingSpeed", "scrollingSpeed",
                                                     "scrollDirectionNatural"};
  // Takes the row by value and returns it, as linkedPair does, so the two can be wrapped around a
  // shared(...) call in one expression.
  const auto locked = [](MousePageRow row, const std::vector<std::string>& keys) {
    row.lockedSettingsKeys = keys;
    return row;
  };
  // Sets the group buttons, which are independent of Behaviour::LinkedPair. XX_6b01dCTRL has these
  // buttons with the Newest behaviour, while XX_6B013Controller has the LinkedPair behaviour and
  // does not set them.
  const auto linkedPair = [](MousePageRow row) {
    row.groupButtons = GroupButtons::LinkedPair;
    return row;
  };
  constexpr const char* kNibB = "6B025_DeviceMoreSettings";
  constexpr const char* kNibC = "eb020_DeviceMoreSettings";
  constexpr const char* kNibD = "6B012_DeviceMoreSettings";
  // XX_2B02DController below repeats this row's nib, pictures, map, indicators and locked keys
  // with its own id and support suffix. Neither is the other's parent, so a change meant for both
  // models has to be made in both places.
  add(locked(shared("XX_6B025Controller", PageBase::PMouseShared, Behaviour::Newest, 0x6B025, DeviceTypes::Mouse, kNibB,
                    true, {0, 494, 665}, sixB025Pictures("XX_6B025", modelSupport("6B025")), kPivexFour,
                    gestures(kGenericHelp, kDiagramB, k6B025Indicators), {3, 4}, 5),
             kLockedPivexPages));
  {
    // The business edition takes no part in the new-software campaign's button and notice.
    MousePageRow row = locked(shared("XX_2B02DController", PageBase::PMouseShared, Behaviour::Newest, 0x2B02D,
                                     DeviceTypes::Mouse, kNibB, true, {0, 494, 665},
                                     sixB025Pictures("XX_6B025", text("support-6B025-business")), kPivexFour,
                                     gestures(kGenericHelp, kDiagramB, k6B025Indicators), {3, 4}, 5),
                              kLockedPivexPages);
    row.newSoftwareHooks = false;
    add(row);
  }
  {
    MousePageRow row = locked(shared("XX_2B030Controller", PageBase::PMouseShared, Behaviour::Newest, 0x2B030,
                                     DeviceTypes::Mouse, "2B030_MoreSettings", true, {0, 415, 695},
                                     cycledBy3("XX_2B030", 15), {{1, 0x52}, {2, 0x108}},
                                     gestures(kGenericHelp, "XX_device_2B030_diagram", {{10082, 50, 26}, {20400, 50, 60}}),
                                     {2}, 7),
                              kLockedEmojiPage);
    // This page's map has the two tags 1 and 2 and its creation has 15 variants, built from three
    // pictures by cycledBy3.
    row.fnPopupClassOnly = true;
    add(row);
  }
  add(linkedPair(locked(shared("XX_6b01dCTRL", PageBase::PMouseSharedWithColvet, Behaviour::Newest, 0x6B01D, DeviceTypes::Trackball, kNibC,
             true, {0, 494, 665},
             oneVariant("XX_6b01d", "XX_6b01d_top", "XX_6b01d_side", "XX_6b01d_top", 0.9, modelSupport("6b01d")),
             {{1, 0x5B}, {2, 0x5D}, {3, 0x56}, {4, 0x53}, {5, 0x52}, {6, 0xED}},
             gestures(kGenericHelp, "6b01d_diagram",
                      {{20200, 13, 20}, {20100, 14, 35}, {20300, 30, 30}, {20301, 50, 33}, {10082, 40, 20}, {20304, 17, 70}}),
             {6}, 7), kLockedTrackball)));

  // Linked-pair pages.
  {
    MousePageRow row = shared("XX_6B013Controller", PageBase::PMouseShared, Behaviour::LinkedPair, 0x6B013,
                              DeviceTypes::Mouse, kNibB, false, {0, 441, 597},
                              variants("XX_6B013", image("6B013", "top"), image("6B013", "side"),
                                       "XX_deviceSelector_6B013", 3, 0.9, modelSupport("6B013")),
                              kTiltFirst, gestures(kGenericHelp, kDiagramB, k6B013Indicators), {4, 5}, 7);
    // shared() registered and accepted 0x6B013 alone. The three ids listed here are exactly those
    // accepts6B013Set lets through, so an id added to one has to be added to the other.
    row.registered = {0x6B013, 0x6B018, 0x6B01F};
    row.acceptedIds.reset();
    row.acceptsRule = accepts6B013Set;
    // Takes back the limit of 7 that shared() stored. The row has no parent, so resolve finds no
    // limit and the page keeps its initial value.
    row.fnLimit.reset();
    add(row);
  }
  add(linkedPair(shared("XX_6B01AController", PageBase::PMouseSharedWithColvet, Behaviour::LinkedPair, 0x6B01A,
                        DeviceTypes::Mouse, kNibB, true, {0, 494, 665},
                        variants("XX_6B01A", image("6B01A", "top"), image("6B01A", "side"), image("6B01A", "top"), 4,
                                 0.825, modelSupport("6B01A")),
                        kTiltFirst, gestures(kGenericHelp, kDiagramB, k6B013Indicators), {4, 5}, 7)));
  {
    // Works on a copy, since kTiltFirst is used by other rows. With tag 6 added the map has six
    // entries, and shared() derives the order 1 to 6 from that size.
    Map map = kTiltFirst;
    map[6] = 0xD0;
    add(linkedPair(shared("XX_6B015Controller", PageBase::PMouseSharedWithColvet, Behaviour::LinkedPair, 0x6B015,
                          DeviceTypes::Mouse, kNibB, true, {0, 441, 597},
                          oneVariant("XX_6B015", image("6B015", "top"), image("6B015", "side"),
                                     "XX_deviceSelector_6B015", 0.9, modelSupport("6B015")),
                          map,
                          gestures(kGenericHelp, "XX_device_6B015_diagram",
                                   {{10082, 38, 40}, {20100, 5, 95}, {20200, 5, 72}, {20300, 30, 10}, {20301, 51, 10},
                                    {20302, 0, 60}}),
                          {4, 5}, 7)));
  }
  add(linkedPair(shared("XX_6B01BController", PageBase::PMouseSharedWithColvet, Behaviour::LinkedPair, 0x6B01B,
                        DeviceTypes::Mouse, kGenericMoreSettings, true, {0, 492, 670}, withSiblingVariants(), kTiltFirst,
                        gestures(kGenericHelp, kGenericDiagram, k6B013Indicators), {4, 5}, 7)));
  {
    CreationPropertiesRow c =
        oneVariant("XX_eb020", "XX_eb020_top", "XX_eb020_side", "XX_eb020_top", 1.1, modelSupport("eb020"));
    // Set on the creation before it is handed to shared(), because the row receives its own copy
    // and a later change to this variable would not reach it.
    c.restoreImageOffset = -8;
    MousePageRow row = shared("XX_eb020CTRL", PageBase::PMouseSharedWithColvet, Behaviour::LinkedPair, 0xEB020,
                              DeviceTypes::Mouse, kNibC, true, {0, 532, 675}, c, {{1, 0x52}, {2, 0xFD}, {3, 0x53}, {4, 0x56}},
                              gestures(kGenericHelp, "eb020_diagram",
                                       {{10082, 40, 35}, {20100, 27, 68}, {20200, 22, 58}, {20304, 35, 86}}),
                              {3, 4}, 7);
    row.packedNib = true;
    // Its page decides on the notice as it slides on, after its tour.
    row.newSoftwareOnSlideOn = SlideOnNotice::Never;
    // Never replaces just the LinkedPair default for the slide-on notice. The hooks field stays
    // unset, so the page still gets the default of true for it.
    add(linkedPair(row));
  }

  // The flagship family.
  {
    CreationPropertiesRow c = variants("XX_6B012", image("6B012", "full"), image("6B012", "side"),
                                       "XX_deviceSelector_6B012", 3, std::nullopt, modelSupport("6B012"));
    // The offset is part of the creation properties, which a child inherits or replaces as a
    // whole. XX_6B019Controller brings its own creation and therefore has to state the same -5
    // again.
    c.restoreImageOffset = -5;
    MousePageRow row = shared("XX_6B012Controller", PageBase::PMouseSharedWithColvet, Behaviour::Flagship, 0x6B012,
                              DeviceTypes::Mouse, kNibD, false, {0, 438, 597}, c, kFlagship,
                              gestures(kFamilyHelp, kFamilyDiagram, k6B012Indicators), {4, 5, 6}, 7);
    // The same six tags in another sequence. Children inherit it unless they set an order:
    // XX_6B019Controller goes back to 1 to 6, while XX_6B017Controller and XX_6B01EController keep
    // this one.
    row.hotspotOrder = Order{3, 1, 2, 4, 6, 5};
    // The children below do not name a class, so this one reaches them too, in place of the
    // general one that resolve starts from.
    row.moreSettingsClass = "X_6B012_MoreSettingsViewController";
    add(row);
  }
  {
    // Keeps the Flagship behaviour, the control map and the label rule of XX_6B012Controller. Its
    // ui is replaced as a whole, so the diagram has to be named again although it is the same.
    MousePageRow row = childRow("XX_6B019Controller", "XX_6B012Controller", 0x6B019);
    row.travexSupported = true;
    row.sideImage = SideImagePlaces{0, 509, 660};
    CreationPropertiesRow c = variants("XX_6B019", image("6B019", "top"), image("6B019", "side"), image("6B019", "top"),
                                       3, 0.875, modelSupport("6B019"));
    c.restoreImageOffset = -5;
    row.creation = c;
    row.hotspotOrder = upTo(6);
    row.ui = gestures(kWeb6B019, kFamilyDiagram, sixB017Indicators());
    row.newSoftwareOnSlideOn = SlideOnNotice::Always;
    add(linkedPair(row));
  }
  {
    // Has no creation of its own and so shows the pictures and support suffix of the 6B012 model.
    // The Flagship default for the notice is OwnModelOnly, which this row overrides.
    MousePageRow row = childRow("XX_6B017Controller", "XX_6B012Controller", 0x6B017);
    row.newSoftwareOnSlideOn = SlideOnNotice::Always;
    row.travexSupported = false;
    row.ui = gestures(kFamilyHelp, kFamilyDiagram, sixB017Indicators());
    add(row);
    // Gets its five indicators and the Always notice from XX_6B017Controller, and its pictures
    // from XX_6B012Controller, one step further up.
    MousePageRow child = childRow("XX_6B01EController", "XX_6B017Controller", 0x6B01E);
    child.travexSupported = false;
    add(child);
  }
  // One body for two models that differ in id, support suffix and group buttons. The first has a
  // suffix for each of its four variants, the second one suffix for the whole model;
  // creationProperties writes the two forms differently.
  for (auto [name, pid, support] :
       {std::tuple{"XX_6B023Controller", 0x6B023u,
                   SupportSuffix{std::nullopt, {"support-6b023", "support-6b023", "support-6b023", "support-6b023-other-platform"}}},
        std::tuple{"XX_6B028Controller", 0x2B028u, text("support-6b023-business")}}) {
    MousePageRow row = childRow(name, "XX_6B012Controller", pid);
    // Replaces the parent's Flagship behaviour, and with it the campaign default: the notice
    // becomes ByTour instead of OwnModelOnly, since no row in this chain sets one. The map, label
    // rule and more-settings class are still the parent's.
    row.behaviour = Behaviour::Newest;
    row.types = DeviceTypes::MouseOrKeyboard;
    row.travexSupported = true;
    row.sideImage = SideImagePlaces{0, 480, 695};
    row.creation = sixB023Pictures(support);
    row.hotspotOrder = upTo(6);
    row.ui = gestures(kWeb6B023, "XX_device_0x0006b023_mouse_diagram", sixB017Indicators());
    row.lockedSettingsKeys = kLockedThumbWheelPages;
    // The business edition never shows the linked pair's group buttons.
    row.groupButtons = pid == 0x2B028u ? GroupButtons::DefaultOnly : GroupButtons::LinkedPair;
    add(row);
  }
  return rows;
}

// What each behaviour class does for the new-software campaign unless its row says otherwise.
struct NewSoftwareDefault {
  Behaviour behaviour;
  SlideOnNotice onSlideOn;
  bool hooks;
};
// Every behaviour used in the table above has an entry. A new one without an entry gets the
// fallback of newSoftwareDefaultOf, no notice and no hooks, with no error to point it out.
constexpr NewSoftwareDefault kNewSoftwareDefaults[] = {
    {Behaviour::Basic, SlideOnNotice::Always, true},        {Behaviour::AppButton, SlideOnNotice::Never, false},
    {Behaviour::DpiSwitch, SlideOnNotice::Never, false},    {Behaviour::ButtonAction, SlideOnNotice::Never, false},
    {Behaviour::LinkedPair, SlideOnNotice::Always, true},   {Behaviour::Flagship, SlideOnNotice::OwnModelOnly, true},
    {Behaviour::Newest, SlideOnNotice::ByTour, true},
};

NewSoftwareDefault newSoftwareDefaultOf(Behaviour behaviour) {
  for (const NewSoftwareDefault& row : kNewSoftwareDefaults)
    if (row.behaviour == behaviour) return row;
  return {behaviour, SlideOnNotice::Never, false};
}

void setPerVariant(plist::Dictionary& properties, const char* key, const std::vector<std::string>& names) {
  plist::Dictionary byVariant;
  // The keys are decimal variant numbers as strings: two names a and b become {"0": a, "1": b}.
  // The list position is the variant, so an entry inserted in the middle renumbers those after it.
  for (std::size_t n = 0; n < names.size(); ++n) byVariant.set(std::to_string(n), plist::Value(names[n]));
  properties.set(key, plist::Value(std::move(byVariant)));
}

}  // namespace

// Types 3 and 5 stand for mouse and trackball in this mapping, and 0 is the additional type that
// MouseOrKeyboard takes. Any accepts whatever number it is given, including ones not listed here.
bool ResolvedMousePage::supportsType(std::int32_t type) const {
  switch (types) {
    case DeviceTypes::Mouse: return type == 3;
    case DeviceTypes::Trackball: return type == 5;
    case DeviceTypes::MouseOrKeyboard: return type == 3 || type == 0;
    case DeviceTypes::Any: return true;
  }
  // Reached when the field holds a value outside the enumeration; the page then supports nothing.
  return false;
}

// Looks first at the page's own class and its parent rows, then at the base classes behind them,
// which have no rows of their own and are spelled out in the switch.
bool ResolvedMousePage::isKindOf(const std::string& className) const {
  for (const std::string& link : chain)
    if (link == className) return true;
  // The cases run from the most derived base to the least, and falling through adds the ancestors.
  // A page on PMouseSharedWithColvet answers yes to five base names, one on PMouseShared to four,
  // and one on MouseWithHotspots to the last three. Reordering the cases would break this.
  switch (base) {
    case PageBase::PMouseSharedWithColvet:
      if (className == "PMouseSharedBaseControllerWithColvet") return true;
      [[fallthrough]];
    case PageBase::PMouseShared:
      if (className == "PMouseSharedBaseController") return true;
      [[fallthrough]];
    case PageBase::MouseWithHotspots:
      return className == "MouseWithHotspotsBaseController" || className == "SlidingTabBaseViewController" ||
             className == "DeviceViewController";
  }
  return false;
}

plist::Dictionary ResolvedMousePage::creationProperties() const {
  plist::Dictionary properties;
  properties.set(QBUIDeviceNibNameKey, plist::Value(creation.nib));
  setPerVariant(properties, QBUIDeviceMainImageNameKey, creation.main);
  // A model without side pictures still gets a dictionary with the key "0", holding an empty name,
  // instead of one without entries.
  setPerVariant(properties, QBUIDeviceSecondaryImageNameKey,
                creation.secondary.empty() ? std::vector<std::string>{""} : creation.secondary);
  setPerVariant(properties, QBUIDeviceSelectorImageNameKey, creation.selector);
  // Tests whether a scaling was given, not its value. It is written under "0" even when the model
  // has several variants.
  if (creation.selectorScaling)
    properties.set(QBUIDeviceSelectorImageScalingKey, plist::Value::dict({{"0", *creation.selectorScaling}}));
  if (!creation.borderColours.empty()) setPerVariant(properties, QBUIHotspotBorderColorKey, creation.borderColours);
  if (creation.support) {
    // The single form takes precedence: if a row gave both, the per-variant list would be ignored.
    if (creation.support->single) properties.set(QBUISupportURLSuffix, plist::Value(*creation.support->single));
    else setPerVariant(properties, QBUISupportURLSuffix, creation.support->perVariant);
  }
  if (creation.restoreImageOffset)
    properties.set(QBUIDeviceSSORestoreImageOffsetKey, plist::Value(*creation.restoreImageOffset));
  return properties;
}

// Three outcomes: nullopt for a page without such properties, an empty dictionary for the Empty
// kind, and a filled one otherwise. The address argument is needed just for pages whose help is
// kept in a setting, and it may be empty.
std::optional<plist::Dictionary> ResolvedMousePage::uiPropertiesDictionary(AddressLookup address) const {
  if (ui.kind == PageUIProperties::None) return std::nullopt;
  if (ui.kind == PageUIProperties::Empty) return plist::Dictionary{};
  plist::Dictionary indicators;
  // The control id becomes a string key: {10082, 20, 20} is stored under "10082" with dx 20 and dy
  // 20.
  for (const ButtonIndicator& i : ui.mouseButtonIndicators)
    indicators.set(std::to_string(i.gestureSettingsControlId), plist::Value::dict({{"dx", i.dx}, {"dy", i.dy}}));
  plist::Dictionary properties;
  const std::string& help = ui.learnMoreAboutGestures;
  // Searching backwards from position 0 can match at the very start or not at all, so this is a
  // starts-with test. A prefix later in the text does not count.
  if (help.rfind(kWebAddressSettingPrefix, 0) != 0) {
    properties.set("learnMoreAboutGestures", plist::Value(help));
  } else if (address) {
    // The setting's name is what follows the prefix. If no lookup was passed, or it finds no
    // address, learnMoreAboutGestures is left out of the dictionary, while the diagram and
    // indicators are still written.
    if (auto web = address(help.substr(std::char_traits<char>::length(kWebAddressSettingPrefix))); web && !web->empty())
      properties.set("learnMoreAboutGestures", plist::Value(*web));
  }
  properties.set("mouseDiagramImageName", plist::Value(ui.mouseDiagramImageName));
  properties.set("mouseButtonIndicators", plist::Value(std::move(indicators)));
  return properties;
}

const MousePageCatalogue& MousePageCatalogue::shared() {
  // Built on the first call, and the language makes concurrent first calls wait for one
  // construction. Building reads this file's global strings, maps and lists, so the first call
  // must not come from the initialiser of a global in another file. If the constructor throws, the
  // next call tries again.
  static const MousePageCatalogue catalogue;
  return catalogue;
}

// rows_ is complete before the body runs, and resolve searches it by name. A parent may therefore
// stand anywhere in the table, before or after its children.
MousePageCatalogue::MousePageCatalogue() : rows_(table()) {
  for (const MousePageRow& r : rows_) resolved_.push_back(resolve(r));
}

// Compares text, since a std::string is on one side, and returns the first match, so a second row
// with the same name would not be found. The pointer refers into rows_ and holds as long as that
// vector is unchanged.
const MousePageRow* MousePageCatalogue::row(const std::string& name) const {
  for (const MousePageRow& r : rows_)
    if (name == r.name) return &r;
  return nullptr;
}

// Searches the merged pages, not the raw rows, and returns nullptr for an unknown class name.
const ResolvedMousePage* MousePageCatalogue::page(const std::string& name) const {
  for (const ResolvedMousePage& p : resolved_)
    if (p.name == name) return &p;
  return nullptr;
}

ResolvedMousePage MousePageCatalogue::resolve(const MousePageRow& own) const {
  ResolvedMousePage page;
  page.name = own.name;
  page.registered = own.registered;
  std::vector<const MousePageRow*> chain;
  // Collects the row itself first and then its parents, nearest first. The walk ends at a row
  // without a parent, so parent links must not form a loop. For XX_44058Controller the chain is
  // itself, XX_44057Controller, XX_4054Controller.
  for (const MousePageRow* r = &own; r; r = r->parent ? row(r->parent) : nullptr) {
    // A misspelt parent name stops the catalogue from being built. Without this check the walk
    // would simply end there, and the page would lose its inherited fields unnoticed.
    if (r->parent && !row(r->parent)) throw std::logic_error(std::string("unknown parent row ") + r->parent);
    chain.push_back(r);
    page.chain.push_back(r->name);
  }
  // The first row met that gives a field gives it: the class's own, then its parents'.
  auto first = [&chain](auto field) {
    for (const MousePageRow* r : chain)
      if (field(*r)) return r;
    return static_cast<const MousePageRow*>(nullptr);
  };
  if (auto r = first([](const MousePageRow& r) { return r.base.has_value(); })) page.base = *r->base;
  if (auto r = first([](const MousePageRow& r) { return r.behaviour.has_value(); })) page.behaviour = *r->behaviour;
  // The set and the rule count as one field and come from the same row. Looked up separately, a
  // child with its own ids could pick up the rule of a parent and accept that parent's devices.
  if (auto r = first([](const MousePageRow& r) { return r.acceptedIds || r.acceptsRule; })) {
    page.acceptsRule = r->acceptsRule;
    if (r->acceptedIds) page.acceptedIds = *r->acceptedIds;
  }
  if (auto r = first([](const MousePageRow& r) { return r.types.has_value(); })) page.types = *r->types;
  if (auto r = first([](const MousePageRow& r) { return r.bluetoothSupported.has_value(); }))
    page.bluetoothSupported = *r->bluetoothSupported;
  if (auto r = first([](const MousePageRow& r) { return r.moreSettingsNibName.has_value(); }))
    page.moreSettingsNibName = r->moreSettingsNibName;
  // Assigned before the lookup, so that a row that names a class replaces it.
  page.moreSettingsClass = "MoreSettingsDeviceViewController";
  if (auto r = first([](const MousePageRow& r) { return r.moreSettingsClass.has_value(); }))
    page.moreSettingsClass = *r->moreSettingsClass;
  // The shared base answers NO; classes outside its subtree do not answer.
  if (page.base != PageBase::MouseWithHotspots) page.travexSupported = false;
  // Has to follow the base's default above, which in turn needs page.base to be resolved. A row's
  // explicit value then wins, as with the true of XX_6B019Controller.
  if (auto r = first([](const MousePageRow& r) { return r.travexSupported.has_value(); }))
    page.travexSupported = r->travexSupported;
  // The places used by a page when no row in its chain gives any.
  page.sideImage = SideImagePlaces{0, 438, 597};
  if (auto r = first([](const MousePageRow& r) { return r.sideImage.has_value(); })) page.sideImage = *r->sideImage;
  // Creation, map, order, ui and labels are each taken as a whole from one row and not merged. A
  // child that sets a creation gets none of its parent's pictures, scaling, colours or offset.
  if (auto r = first([](const MousePageRow& r) { return r.creation.has_value(); })) page.creation = *r->creation;
  if (auto r = first([](const MousePageRow& r) { return r.hotspotMap.has_value(); })) page.hotspotMap = *r->hotspotMap;
  if (auto r = first([](const MousePageRow& r) { return r.hotspotOrder.has_value(); }))
    page.hotspotOrder = *r->hotspotOrder;
  if (auto r = first([](const MousePageRow& r) { return r.ui.has_value(); })) page.ui = *r->ui;
  if (auto r = first([](const MousePageRow& r) { return r.showSwapButtonsCheckbox.has_value(); }))
    page.showSwapButtonsCheckbox = *r->showSwapButtonsCheckbox;
  if (auto r = first([](const MousePageRow& r) { return r.popupOrigin.has_value(); })) page.popupOrigin = *r->popupOrigin;
  if (auto r = first([](const MousePageRow& r) { return r.labels.has_value(); })) page.labels = *r->labels;
  if (auto r = first([](const MousePageRow& r) { return r.fnLimit.has_value(); })) page.fnLimit = r->fnLimit;
  if (auto r = first([](const MousePageRow& r) { return r.fnPopupClassOnly.has_value(); }))
    page.fnPopupClassOnly = *r->fnPopupClassOnly;
  if (auto r = first([](const MousePageRow& r) { return r.lockedSettingsKeys.has_value(); }))
    page.lockedSettingsKeys = *r->lockedSettingsKeys;
  if (auto r = first([](const MousePageRow& r) { return r.packedNib.has_value(); })) page.packedNib = *r->packedNib;
  if (auto r = first([](const MousePageRow& r) { return r.suppressSendWhileFilling.has_value(); }))
    page.suppressSendWhileFilling = *r->suppressSendWhileFilling;
  if (auto r = first([](const MousePageRow& r) { return r.onboardingOpenedAtStart.has_value(); }))
    page.onboardingOpenedAtStart = *r->onboardingOpenedAtStart;
  if (auto r = first([](const MousePageRow& r) { return r.groupButtons.has_value(); })) page.groupButtons = *r->groupButtons;
  // Needs page.behaviour, so it has to come after that lookup. The defaults go in first and the
  // rows may then replace the notice and the hooks independently: XX_6B017Controller starts from
  // OwnModelOnly and true and ends with Always and true. A value set by a parent row also outranks
  // the default of the child's own behaviour.
  const NewSoftwareDefault byBehaviour = newSoftwareDefaultOf(page.behaviour);
  page.newSoftwareOnSlideOn = byBehaviour.onSlideOn;
  page.newSoftwareHooks = byBehaviour.hooks;
  if (auto r = first([](const MousePageRow& r) { return r.newSoftwareOnSlideOn.has_value(); }))
    page.newSoftwareOnSlideOn = *r->newSoftwareOnSlideOn;
  if (auto r = first([](const MousePageRow& r) { return r.newSoftwareHooks.has_value(); }))
    page.newSoftwareHooks = *r->newSoftwareHooks;
  return page;
}

}  // namespace prefpane::mousepages
