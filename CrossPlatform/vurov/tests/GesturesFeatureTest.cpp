// Gestures (0x6501) against a simulated touch surface over the HID layer: the descriptor
// read page by page into the gesture table, the enable and divert bits, specs,
// parameters and groups on the wire, the events of diverted gestures and other programs'
// changes reaching every subscriber.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

#include "CrossPlatform/vurov/Source/Feature6501Gestures.h"
#include "CrossPlatform/vurov/tests/FeatureRig.h"
#include "Simulator/GesturesFeature.h"
#include "testing/Patience.h"

namespace vurov::testing {
namespace {

using G = IIFeature6501Gestures;
constexpr unsigned kId = 0x6501;

// A gesture record as a text: id, enable and divert positions, flags of the gesture
// field's high byte, report layout, then its specs, parameters and entries.
std::string describe(const G::GestureInfo& g) {
  std::string out = "g" + std::to_string(g.gestureId);
  // An incapable gesture prints a dash, so the text never shows a position that has no meaning.
  out += g.enableCapable ? " e" + std::to_string(g.enableIndex) : " e-";
  out += g.divertCapable ? " d" + std::to_string(g.divertIndex) : " d-";
  const bool flags[] = {g.bit2Flag, g.bit3Flag, g.bit4Flag, g.bit5Flag};
  out += " f";
  for (bool f : flags) out += f ? "1" : "0";
  out += " L" + std::to_string(g.reportLayout) + " s[";
  for (const auto& s : g.specs)
    out += std::to_string(s.specId) + ":" + std::to_string(s.specSize) + "@" + std::to_string(s.specIndex) + " ";
  out += "] p[";
  for (const auto& p : g.params)
    out += std::to_string(p.paramId) + ":" + std::to_string(p.paramSize) + "@" + std::to_string(p.paramIndex) +
           (p.type3 ? "t3 " : " ");
  out += "] t[";
  for (const auto& t : g.taskActions) out += (t.type7 ? "task " : "action ") + std::to_string(t.entryId) + " ";
  return out + "]";
}

// Every event of the feature as a text, on an executor of its own.
class GestureRecorder : public Recorder<G::GestureReport> {
 public:
  // The callbacks only turn their arguments into one line each, so a whole sequence of events can
  // be compared as a list of strings, order included.
  void OnGestureTriggerXY(unsigned gi, G::GestureId id, G::EventType t, int x, int y) override {
    log.add(line("xy", gi, id, t, {x, y}));
  }
  void OnGestureDxDy(unsigned gi, G::GestureId id, G::EventType t, int period, int dx, int dy, int dist,
                     int angle) override {
    log.add(line("dxdy", gi, id, t, {period, dx, dy, dist, angle}));
  }
  void OnGestureFingerStart(unsigned gi, G::GestureId id, G::EventType t, int x, int y, int w, int h) override {
    log.add(line("start", gi, id, t, {x, y, w, h}));
  }
  void OnGestureFingerProgress(unsigned gi, G::GestureId id, G::EventType t, int period, int dX, int dY, int dW,
                               int dH) override {
    log.add(line("progress", gi, id, t, {period, dX, dY, dW, dH}));
  }
  // Carries the packet's data undecoded, so the line ends in the raw bytes, which still include
  // the divert index.
  void OnGestureUnknown(unsigned gi, G::GestureId id, G::EventType t, std::vector<Byte> data) override {
    log.add(line("unknown", gi, id, t, {}) + " " + hexText(data));
  }
  void OnGestureEnabled(unsigned swid, unsigned gi, bool on) override {
    log.add("enabled swid " + std::to_string(swid) + " gi " + std::to_string(gi) + " " + std::to_string(on));
  }
  void OnGestureDiverted(unsigned swid, unsigned gi, bool on) override {
    log.add("diverted swid " + std::to_string(swid) + " gi " + std::to_string(gi) + " " + std::to_string(on));
  }
  void OnParamChange(unsigned swid, unsigned index, std::vector<Byte> value) override {
    log.add("param swid " + std::to_string(swid) + " " + std::to_string(index) + " " + hexText(value));
  }

 private:
  // Common form of the gesture lines. "dxdy gi 4 id 20 t 2 1 -1 1 0 0" is gesture index 4, id 20,
  // event type 2, then period 1, dx -1, dy 1, distance 0 and angle 0.
  static std::string line(const char* what, unsigned gi, G::GestureId id, G::EventType t, std::vector<int> values) {
    std::string out = std::string(what) + " gi " + std::to_string(gi) + " id " + std::to_string(id) + " t " +
                      std::to_string(static_cast<unsigned>(t));
    for (int v : values) out += " " + std::to_string(v);
    return out;
  }
};

class GesturesFeatureTest : public FeatureRig {
 protected:
  // Builds a new simulated device around the given state and returns its feature. The check in
  // here does not stop the test, so callers assert on the pointer before using it. Report id 0x10
  // makes the device answer in short reports, which hold one and a half descriptor fields.
  std::shared_ptr<IFeature6501Gestures> gesturesOn(sim::GesturesState initial, uint8_t replyReportId = 0x11) {
    state = std::make_shared<sim::Guarded<sim::GesturesState>>(std::move(initial));
    deviceWith({sim::gesturesFeature(state)}, replyReportId);
    auto f = featureOf<IFeature6501Gestures>(kId);
    EXPECT_TRUE(f);
    return f;
  }
  // The whole table, read as the gesture button reads it: from index 0 until a call fails.
  std::vector<std::string> table(IFeature6501Gestures& f) {
    std::vector<std::string> out;
    G::GestureInfo info;
    // Ends at the first failing call, whatever the reason.
    for (unsigned i = 0; f.GetGestureInfo(i, &info); ++i) out.push_back(describe(info));
    // Separates the real end of the table from a read error, which would otherwise look like a
    // shorter table.
    EXPECT_EQ(errcode, ErrorCode::NoMoreItems) << errstring();
    return out;
  }
  // Shared with the simulated device, so a test can look at the bits the device ended up with.
  std::shared_ptr<sim::Guarded<sim::GesturesState>> state;
};

// ---- descriptor ----------------------------------------------------------------------------

TEST_F(GesturesFeatureTest, DescriptorFieldsBuildTheGestureTable) {
  struct Case {
    const char* what;
    // The high byte of a field tells its kind. In 0x10 to 0x1F, bit 0 means enable-capable and bit
    // 1 divert-capable, and the low byte is the id. 0x02 prefixes a higher id byte: 0x0201 then
    // 0x1042 is id 0x0142 = 322. 0x4 and 0x2 declare a spec and a parameter, with the size in the
    // second nibble.
    std::vector<uint16_t> fields;
    std::vector<std::string> table;
  };
  // Enable and divert positions are counted separately, and only capable gestures take one: after
  // 0x1102 and 0x125A have taken e0 and d0, 0x1350 gets e1 and d1. Spec positions count every
  // declaration, even a dropped one, which is why spec 3 sits at index 2 in the last case. For
  // tasks and actions the id has twelve bits, so prefix 1 with 0x6ABC gives 0x1ABC = 6844.
  const Case cases[] = {
      {"prefixed gesture without capabilities", {0x0201, 0x1042}, {"g322 e- d- f0010 L7 s[] p[] t[]"}},
      {"MiddleButton takes the next bit positions",
       {0x1301, 0x0227, 0x1362},
       {"g1 e0 d0 f0010 L2 s[] p[] t[]", "g10082 e1 d1 f0010 L4 s[] p[] t[]"}},
      {"only the capable gestures take positions",
       {0x1102, 0x1003, 0x125A, 0x1350, 0x5C57},
       {"g2 e0 d- f0010 L7 s[] p[] t[]", "g3 e- d- f0010 L7 s[] p[] t[]", "g90 e- d0 f0010 L3 s[] p[] t[]",
        "g80 e1 d1 f0010 L5 s[] p[] t[]", "g87 e- d- f1110 L6 s[] p[] t[]"}},
      {"levels of modifiers",
       {0x4101, 0x0400, 0x4102, 0x0402, 0x1301, 0x4103, 0x1302, 0x0403, 0x1303, 0x0403, 0x1304, 0x0401, 0x1305},
       {"g1 e0 d0 f0010 L2 s[1:1@0 2:1@1 ] p[] t[]", "g2 e1 d1 f0010 L7 s[1:1@0 2:1@1 3:1@2 ] p[] t[]",
        "g3 e2 d2 f0010 L7 s[1:1@0 ] p[] t[]", "g4 e3 d3 f0010 L2 s[1:1@0 ] p[] t[]",
        "g5 e4 d4 f0010 L7 s[] p[] t[]"}},
      {"parameters, tasks and actions with prefixes",
       {0x2201, 0x0201, 0x3F05, 0x0201, 0x6ABC, 0x7123, 0x0203, 0x0304, 0x1414},
       {"g788 e- d- f1010 L7 s[] p[1:2@0 261:15@1t3 ] t[action 6844 task 291 ]"}},
      {"chained id prefixes", {0x0201, 0x0202, 0x1003}, {"g66051 e- d- f0010 L7 s[] p[] t[]"}},
      // A group field drops what was declared since the last gesture, whatever its code.
      {"group fields 4-255 and types 0x05-0x0F change nothing",
       {0x4101, 0x0404, 0x4102, 0x04FF, 0x0500, 0x0F00, 0x4103, 0x1301},
       {"g1 e0 d0 f0010 L2 s[3:1@2 ] p[] t[]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto g = gesturesOn({.descriptor = c.fields});
    ASSERT_TRUE(g);
    EXPECT_EQ(table(*g), c.table);
    // The raw fields must read back exactly as the device holds them, prefixes and group fields
    // included.
    for (unsigned i = 0; i < c.fields.size(); ++i) {
      unsigned value = 0;
      ASSERT_TRUE(g->GetRawDescriptor(i, &value)) << i;
      EXPECT_EQ(value, c.fields[i]);
    }
    // Any value the call would not write; a refused index has to leave the output alone.
    unsigned untouched = 77;
    EXPECT_FALSE(g->GetRawDescriptor(static_cast<unsigned>(c.fields.size()), &untouched));
    EXPECT_EQ(errcode, ErrorCode::NoMoreItems);
    EXPECT_EQ(untouched, 77u);
  }
}

TEST_F(GesturesFeatureTest, PagesAreAskedForByFieldIndexOnlyAsFarAsNeeded) {
  struct Case {
    const char* what;
    size_t fields;
    size_t pageFields;
    // The table is built lazily, so this index decides how many pages have to be fetched.
    unsigned wanted;  // gesture index asked for
    std::vector<std::string> requests;
  };
  // Gestures 0x1301.. one a field.
  const Case cases[] = {
      {"eight fields and no marker ask for the next page", 9, 8, 8, {"0 ", "0 0008"}},
      {"the first gesture needs the first page only", 20, 8, 0, {"0 "}},
      {"three fields then zero bytes", 5, 3, 4, {"0 ", "0 0003"}},
      {"the end marker inside the page", 3, 8, 2, {"0 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim::GesturesState s;
    for (size_t i = 0; i < c.fields; ++i) s.descriptor.push_back(static_cast<uint16_t>(0x1301 + i));
    s.pageFields = c.pageFields;
    auto g = gesturesOn(s);
    ASSERT_TRUE(g);
    // Taken after the feature was obtained, so the requests of discovery are not counted.
    const size_t from = mark();
    G::GestureInfo info;
    ASSERT_TRUE(g->GetGestureInfo(c.wanted, &info)) << errstring();
    // Field i is 0x1301 + i, so the gesture at index i has id i + 1.
    EXPECT_EQ(info.gestureId, c.wanted + 1);
    EXPECT_EQ(requests(from), c.requests);
  }
}

TEST_F(GesturesFeatureTest, BadDescriptorsFailAndWriteNothing) {
  struct Case {
    const char* what;
    sim::GesturesState state;
    uint8_t replyReportId;
    ErrorCode error;
    size_t requests;
  };
  sim::GesturesState tooMany;
  // Fields 0x0500 declare nothing, so the read runs into its limit. At eight fields a page, 1000
  // fields take 125 requests, and the gesture placed at index 1001 is out of reach.
  tooMany.descriptor.assign(1001, 0x0500);
  tooMany.descriptor.push_back(0x1301);
  const Case cases[] = {
      {"no data", {.descriptor = {}, .endMarker = false}, 0x11, ErrorCode::CommandResponseTooShort, 1},
      {"a field cut in half", {.descriptor = {0x0201, 0x1042}}, 0x10, ErrorCode::CommandResponseInvalid, 1},
      {"1000 fields and no gesture", tooMany, 0x11, ErrorCode::CommandResponseInvalid, 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto g = gesturesOn(c.state, c.replyReportId);
    ASSERT_TRUE(g);
    const size_t from = mark();
    G::GestureInfo info;
    // Marks the record, so a failing call that wrote to it would be noticed.
    info.gestureId = 77;
    EXPECT_FALSE(g->GetGestureInfo(0, &info));
    EXPECT_EQ(errcode, c.error);
    EXPECT_EQ(info.gestureId, 77u);
    const auto sent = requests(from);
    EXPECT_EQ(sent.size(), c.requests);
    // The field at index 1000 is never asked for.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "0 03E8"), 0);
  }
}

TEST_F(GesturesFeatureTest, AFailedReadContinuesWithTheNextField) {
  // Short reports: a page is one field and the high byte of the next.
  auto g = gesturesOn({.descriptor = {0x0201, 0x1042}}, 0x10);
  ASSERT_TRUE(g);
  // Without an out pointer the call still reads the descriptor as far as that gesture; other tests
  // use it this way to load the table in advance.
  EXPECT_FALSE(g->GetGestureInfo(0, nullptr));
  EXPECT_EQ(errcode, ErrorCode::CommandResponseInvalid);
  unsigned value = 0;
  ASSERT_TRUE(g->GetRawDescriptor(0, &value));  // kept from the failed read
  EXPECT_EQ(value, 0x0201u);
  // From here only the missing part may be requested, starting at field 1, since field 0 was kept.
  const size_t from = mark();
  G::GestureInfo info;
  ASSERT_TRUE(g->GetGestureInfo(0, &info)) << errstring();
  EXPECT_EQ(describe(info), "g322 e- d- f0010 L7 s[] p[] t[]");  // the prefix of the failed page holds
  EXPECT_EQ(requests(from), std::vector<std::string>{"0 0001"});
}

TEST_F(GesturesFeatureTest, NullOutPointerOfTheRawDescriptorIsRefusedUnsent) {
  auto g = gesturesOn({.descriptor = {0x1301}});
  ASSERT_TRUE(g);
  const size_t from = mark();
  EXPECT_FALSE(g->GetRawDescriptor(0, nullptr));
  EXPECT_EQ(errcode, ErrorCode::Failure);
  EXPECT_TRUE(requests(from).empty());
  // Unlike the raw descriptor call, this one accepts a null pointer.
  EXPECT_TRUE(g->GetGestureInfo(0, nullptr));
}

TEST_F(GesturesFeatureTest, ASecondDeviceObjectReadsTheDescriptorFromThePersistentCache) {
  sim::GesturesState s;
  for (uint16_t i = 0; i < 20; ++i) s.descriptor.push_back(static_cast<uint16_t>(0x1301 + i));
  auto g = gesturesOn(s);
  ASSERT_TRUE(g);
  // Reads to the end of the descriptor, so what is cached is complete and the second object has
  // nothing left to ask for.
  const auto first = table(*g);
  ASSERT_EQ(first.size(), 20u);
  // Drops this handle to the old object before the device is opened again.
  g.reset();
  reopen();
  g = featureOf<IFeature6501Gestures>(kId);
  ASSERT_TRUE(g);
  const size_t from = mark();
  EXPECT_EQ(table(*g), first);
  EXPECT_TRUE(requests(from).empty());
}

// ---- enable, divert, specs, parameters, groups -------------------------------------

// Twelve gestures: g0-g10 enable- and divert-capable, g11 neither; every gesture carries
// spec 0 (divert-index width); g3 has its own field widths (1) and period unit (2);
// parameters 0 (2 bytes) and 1 (1 byte) belong to g0.
sim::GesturesState settingsDevice() {
  sim::GesturesState s;
  // Spec 0 is followed by 0x0400, which makes it apply to all gestures that come after. The two
  // parameters have no such field behind them and so belong to the next gesture alone.
  s.descriptor = {0x4101, 0x0400, 0x2201, 0x2102};
  for (uint16_t i = 0; i < 11; ++i) {
    // Declared directly before g3, so specs 1 and 2 are its own and no other gesture refers to
    // them.
    if (i == 3) s.descriptor.insert(s.descriptor.end(), {0x4202, 0x4203});
    s.descriptor.push_back(static_cast<uint16_t>(0x1314 + i));
  }
  s.descriptor.push_back(0x1020);
  // Answers by position: index width 4, field widths 8 and 8, then 0x03E8 = 1000 as the period
  // unit.
  s.specs = {{4}, {8, 8}, {0x03, 0xE8}};
  s.paramDefaults = {{0x10, 0x20}, {0x30}};
  s.params = {{0x11, 0x22}, {0x33}};
  return s;
}

TEST_F(GesturesFeatureTest, BitsAreAddressedByByteAndMask) {
  auto g = gesturesOn(settingsDevice());
  ASSERT_TRUE(g);
  // Loads the whole table first; otherwise the descriptor pages would show up among the requests
  // of the first case.
  ASSERT_TRUE(g->GetGestureInfo(11, nullptr));
  struct Case {
    const char* what;
    std::function<bool()> call;
    std::vector<std::string> requests;
  };
  bool value = false;
  // Bit 10 lies in byte 1 under mask 0x04, so enabling it sends offset 01, count 01, mask 04,
  // value 04. Disabling sends value 00, which the text leaves out. The order of the cases matters:
  // the first divert query fetches the specs of g3, and the later divert calls rely on them being
  // known already.
  const Case cases[] = {
      {"enable bit 10", [&] { return g->Enable(10, true); }, {"2 01010404"}},
      {"disable bit 10", [&] { return g->Enable(10, false); }, {"2 010104"}},
      {"read enable bit 10", [&] { return g->IsEnabled(10, &value); }, {"1 010104"}},
      {"the first divert query loads the widths", [&] { return g->IsDiverted(3, &value); },
       {"5 00FF", "5 01FF", "5 02FF", "3 000108"}},
      {"divert another gesture: no widths of its own", [&] { return g->Divert(4, true); }, {"4 00011010"}},
      {"divert the first one again", [&] { return g->Divert(3, true); }, {"4 00010808"}},
      {"null out pointer", [&] { return g->IsEnabled(0, nullptr); }, {"1 000101"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t from = mark();
    EXPECT_TRUE(c.call()) << errstring();
    EXPECT_EQ(requests(from), c.requests);
  }
  const auto s = state->get();
  // Bit 10 was set and cleared again, so byte 1 is back to 0.
  EXPECT_EQ(s.enableBits[1], 0x00);
  // Gestures 3 and 4 were diverted: 0x08 | 0x10 = 0x18.
  EXPECT_EQ(s.divertBits[0], 0x18);
  ASSERT_TRUE(g->IsDiverted(3, &value));
  EXPECT_TRUE(value);
  ASSERT_TRUE(g->IsDiverted(5, &value));
  EXPECT_FALSE(value);
}

TEST_F(GesturesFeatureTest, RefusedOperationsSendNothingAndWriteNothing) {
  auto g = gesturesOn(settingsDevice());
  ASSERT_TRUE(g);
  ASSERT_TRUE(g->GetGestureInfo(11, nullptr));
  struct Case {
    const char* what;
    std::function<bool(bool*, std::vector<Byte>*)> call;
    ErrorCode error;
  };
  // Index 11 exists but has neither capability, while index 12 is past the table; the two give
  // different errors. Specs 0 to 2 and parameters 0 and 1 are declared, so 3 and 2 are the first
  // undeclared ones. Handle 9 was never opened.
  const Case cases[] = {
      {"enable state of an incapable gesture", [&](bool* v, auto*) { return g->IsEnabled(11, v); },
       ErrorCode::NoCapability},
      {"enable an incapable gesture", [&](bool*, auto*) { return g->Enable(11, true); }, ErrorCode::NoCapability},
      {"divert an incapable gesture", [&](bool*, auto*) { return g->Divert(11, true); }, ErrorCode::NoCapability},
      {"beyond the table", [&](bool* v, auto*) { return g->IsDiverted(12, v); }, ErrorCode::NoMoreItems},
      {"undeclared spec", [&](bool*, auto* v) { return g->GetSpec(3, v); }, ErrorCode::NoCapability},
      {"undeclared parameter", [&](bool*, auto* v) { return g->GetParam(2, v); }, ErrorCode::NoCapability},
      {"parameter value too long", [&](bool*, auto*) { return g->SetParam(1, {1, 2}); }, ErrorCode::WrongSize},
      {"parameter value too short", [&](bool*, auto*) { return g->SetParam(0, {1}); }, ErrorCode::WrongSize},
      {"group not open", [&](bool* v, auto*) { return g->IsEnabled(0, v, 9); }, ErrorCode::InvalidGroupHandle},
      {"group 0 for a group call", [&](bool*, auto*) { return g->GroupIsEnabled(0, {0}); },
       ErrorCode::InvalidGroupHandle},
      {"closing group 0", [&](bool*, auto*) { return g->GroupClose(0); }, ErrorCode::InvalidGroupHandle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t from = mark();
    // Both outputs start with recognisable content that a refused call must leave as it is.
    bool flag = true;
    std::vector<Byte> bytes{0xAA};
    EXPECT_FALSE(c.call(&flag, &bytes));
    EXPECT_EQ(errcode, c.error) << errstring();
    EXPECT_TRUE(requests(from).empty());
    EXPECT_TRUE(flag);
    EXPECT_EQ(bytes, std::vector<Byte>{0xAA});
  }
}

TEST_F(GesturesFeatureTest, ValuesAreFittedToTheirDeclaredLength) {
  struct Case {
    const char* what;
    sim::Bytes answer;
    std::string value;
  };
  // Spec 1 and parameter 0 are both declared with two bytes. A shorter answer is filled up with
  // zeros and a longer one is cut, so the caller gets two bytes either way.
  const Case cases[] = {
      {"as declared", {8, 9}, "0809"},
      {"one byte short", {8}, "0800"},
      {"sixteen bytes", {8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, "0809"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = settingsDevice();
    s.specs[1] = c.answer;
    s.params[0] = c.answer;
    auto g = gesturesOn(s);
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->GetGestureInfo(11, nullptr));
    std::vector<Byte> value;
    ASSERT_TRUE(g->GetSpec(1, &value)) << errstring();
    EXPECT_EQ(hexText(value), c.value);
    ASSERT_TRUE(g->GetParam(0, &value)) << errstring();
    EXPECT_EQ(hexText(value), c.value);
  }
}

TEST_F(GesturesFeatureTest, SpecificationAndParameterIndexesOf255AndMoreAreRefused) {
  sim::GesturesState s;
  // Without a group field in between, all 257 specs and 257 parameters belong to the single
  // gesture at the end.
  s.descriptor.assign(257, 0x4101);
  s.descriptor.insert(s.descriptor.end(), 257, 0x2101);
  s.descriptor.push_back(0x1301);
  s.specs.assign(257, sim::Bytes{5});
  s.params.assign(257, sim::Bytes{6});
  s.paramDefaults = s.params;
  auto g = gesturesOn(s);
  ASSERT_TRUE(g);
  ASSERT_TRUE(g->GetGestureInfo(0, nullptr)) << errstring();
  const size_t from = mark();
  std::vector<Byte> value;
  // An index takes one byte in the request and 0xFF follows it as the end, which leaves 254 as the
  // highest usable index.
  for (unsigned index : {255u, 256u}) {
    EXPECT_FALSE(g->GetSpec(index, &value));
    EXPECT_EQ(errcode, ErrorCode::NoCapability);
    EXPECT_FALSE(g->ParamDefault(index, &value));
    EXPECT_FALSE(g->GetParam(index, &value));
    EXPECT_FALSE(g->SetParam(index, {1}));
    EXPECT_EQ(errcode, ErrorCode::NoCapability);
  }
  EXPECT_TRUE(requests(from).empty());
  // The last index that works goes out as FE with FF behind it.
  ASSERT_TRUE(g->GetSpec(254, &value)) << errstring();
  ASSERT_TRUE(g->SetParam(254, {7})) << errstring();
  EXPECT_EQ(requests(from), (std::vector<std::string>{"5 FEFF", "8 FE07FF"}));
}

TEST_F(GesturesFeatureTest, GroupsAnswerFromWhatTheyHoldAndWriteOnCloseInOrder) {
  auto g = gesturesOn(settingsDevice());
  ASSERT_TRUE(g);
  ASSERT_TRUE(g->GetGestureInfo(11, nullptr));
  // Handles count up from 1. Handle 0 means no group, which is why calls on a group refuse it.
  const unsigned group = g->GroupOpen();
  EXPECT_EQ(group, 1u);
  EXPECT_EQ(g->GroupOpen(), 2u);

  size_t from = mark();
  bool value = false;
  // Only recorded in the group for now; the read that follows gets its answer from that record and
  // not from the device.
  ASSERT_TRUE(g->Enable(1, true, group));
  ASSERT_TRUE(g->IsEnabled(1, &value, group));
  EXPECT_TRUE(value);
  ASSERT_TRUE(g->Divert(3, true, group));
  ASSERT_TRUE(g->SetParam(0, {0xAB, 0xCD}, group));
  // Fetches the value into the group at once, so the later GetParam with this handle sends
  // nothing.
  ASSERT_TRUE(g->GroupGetParam(group, {1}));
  std::vector<Byte> bytes;
  ASSERT_TRUE(g->GetParam(0, &bytes, group));
  EXPECT_EQ(hexText(bytes), "ABCD");
  // Only the read of parameter 1 reached the device.
  EXPECT_EQ(requests(from), std::vector<std::string>{"7 01FF"});
  ASSERT_TRUE(g->GetParam(1, &bytes, group));
  EXPECT_EQ(hexText(bytes), "33");
  // One request per gesture: index 2 is mask 04 and index 3 is mask 08, both in byte 0. The single
  // read after it is answered from the group.
  ASSERT_TRUE(g->GroupIsEnabled(group, {2, 3}));
  ASSERT_TRUE(g->IsEnabled(2, &value, group));
  ASSERT_TRUE(g->GroupParamDefault(group, {0}));
  ASSERT_TRUE(g->ParamDefault(0, &bytes, group));
  EXPECT_EQ(hexText(bytes), "1020");
  EXPECT_EQ(requests(from), (std::vector<std::string>{"7 01FF", "1 000104", "1 000108", "6 00FF"}));

  from = mark();
  // Writing gesture 1 as enabled becomes byte 0, count 1, mask 02, value 02. The specs have to be
  // read before the divert goes out, since no divert call has loaded them so far.
  ASSERT_TRUE(g->GroupClose(group)) << errstring();
  // Enables, then widths, then diverts, then parameters; reads made in the group are not written.
  EXPECT_EQ(requests(from), (std::vector<std::string>{"2 00010202", "5 00FF", "5 01FF", "5 02FF", "4 00010808",
                                                     "8 00ABCDFF"}));
  EXPECT_FALSE(g->GroupClose(group));
  EXPECT_EQ(errcode, ErrorCode::InvalidGroupHandle);
  // The second group recorded nothing, and closing it still succeeds.
  EXPECT_TRUE(g->GroupClose(2));

  const unsigned third = g->GroupOpen();
  // Handles of closed groups are not given out again.
  EXPECT_EQ(third, 3u);
  ASSERT_TRUE(g->GroupGetSpec(third, {2}));
  // Set after GroupGetSpec, so it shows that reading the spec through the group needs no further
  // request.
  from = mark();
  ASSERT_TRUE(g->GetSpec(2, &bytes, third));
  EXPECT_EQ(hexText(bytes), "03E8");
  EXPECT_TRUE(requests(from).empty());
}

TEST_F(GesturesFeatureTest, AFailedCloseKeepsTheGroupAndItsFailingPhase) {
  auto g = gesturesOn(settingsDevice());
  ASSERT_TRUE(g);
  ASSERT_TRUE(g->GetGestureInfo(11, nullptr));
  const unsigned group = g->GroupOpen();
  ASSERT_TRUE(g->Enable(1, true, group));
  ASSERT_TRUE(g->SetParam(1, {1, 2}, group));  // one byte too long: recorded without checks
  size_t from = mark();
  // The enable phase goes out first and succeeds; the length of the parameter is checked only when
  // its turn comes, so the close fails halfway.
  EXPECT_FALSE(g->GroupClose(group));
  EXPECT_EQ(errcode, ErrorCode::WrongSize);
  EXPECT_EQ(requests(from), std::vector<std::string>{"2 00010202"});
  // The enables were written and are not written again; the parameter still fails.
  from = mark();
  EXPECT_FALSE(g->GroupClose(group));
  EXPECT_EQ(errcode, ErrorCode::WrongSize);
  EXPECT_TRUE(requests(from).empty());
  // Replaces the recorded value with one of the declared length. The group is still open, and this
  // close sends just the parameter.
  ASSERT_TRUE(g->SetParam(1, {9}, group));
  EXPECT_TRUE(g->GroupClose(group)) << errstring();
  EXPECT_EQ(requests(from), std::vector<std::string>{"8 0109FF"});
}

TEST_F(GesturesFeatureTest, WritesFailUnsentWhenTheDeviceCannotBeMarkedConfigured) {
  struct Case {
    const char* what;
    std::function<bool(IFeature6501Gestures&)> write;
  };
  const Case cases[] = {
      {"enable", [](IFeature6501Gestures& g) { return g.Enable(1, true); }},
      {"divert", [](IFeature6501Gestures& g) { return g.Divert(1, true); }},
      {"parameter", [](IFeature6501Gestures& g) { return g.SetParam(1, {5}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets a new device and a loaded table, so neither an earlier write nor a
    // descriptor read can influence what is sent.
    auto g = gesturesOn(settingsDevice());
    ASSERT_TRUE(g);
    ASSERT_TRUE(g->GetGestureInfo(11, nullptr));
    expectWriteRefusedUnsent([&] { return c.write(*g); }, "Feature6501Gestures", 2);
  }
}

// ---- events -------------------------------------------------------------------------------

// Six divert-capable gestures with divert indexes 0-5 and a divert-index width of 4:
// g0 Tap1Finger (x, y: 8, 8), g1 Finger1 (8, 8, 6, 6, period unit 1000 us), g2 Zoom2Finger
// (period 8, dx 10, dist 10), g3 Rotate2Finger (6, 6, no period), g4 Track1Finger (8, 8),
// g5 id 66, undecoded.
sim::GesturesState touchSurface() {
  // Spec indexes are handed out in the order of declaration, so the entries of specs below must
  // stay in step with the fields. Inserting a spec field here shifts all later ones.
  sim::GesturesState s;
  s.descriptor = {0x4101, 0x0400,          // spec 0: divert-index width
                  0x4202, 0x1201,          // 1: g0 widths
                  0x4402, 0x4203, 0x125A,  // 2, 3: g1 widths, period unit
                  0x4302, 0x4203, 0x1250,  // 4, 5: g2
                  0x4202, 0x1257,          // 6: g3
                  0x4202, 0x1214,          // 7: g4
                  0x1242};
  // For g2, entry 4 gives the widths 8, 10 and 10, and entry 5 its period unit 0x0010 = 16.
  s.specs = {{4}, {8, 8}, {8, 8, 6, 6}, {0x03, 0xE8}, {8, 10, 10}, {0x00, 0x10}, {6, 6}, {8, 8}};
  return s;
}

// Turns one built packet, header included, into the payload of a notification.
sim::Bytes packet(sim::GesturePacket p) { return p.bytes(); }

TEST_F(GesturesFeatureTest, EventPacketsOfDivertedGesturesReachEverySubscriber) {
  auto g = gesturesOn(touchSurface());
  ASSERT_TRUE(g);
  GestureRecorder first, second;
  first.listenTo(g);
  second.listenTo(g);
  // Gathers the names of the jobs a third subscriber causes; the names are compared at the end.
  auto naming = std::make_shared<NamingExecutor>();
  Subscriber<G::GestureReport> named;
  named.subscribe(std::shared_ptr<Producer<G::GestureReport>>(g), safe_executor(naming));
  using P = sim::GesturePacket;
  // Before any gesture was diverted, nothing is decoded, not even as unknown.
  notify(kId, 0, packet(P(2).bits(4, 4).bits(-1, 8).bits(1, 8)));
  // Loads all six gestures, which also tells the feature the capability and position of each.
  ASSERT_TRUE(g->GetGestureInfo(5, nullptr));
  const unsigned group = g->GroupOpen();
  // Recording all six in one group leaves the writing to the close, so a failing write shows up in
  // the assertion behind the loop.
  for (unsigned gi = 0; gi < 6; ++gi) ASSERT_TRUE(g->Divert(gi, true, group));
  ASSERT_TRUE(g->GroupClose(group)) << errstring();

  struct Case {
    sim::Bytes notification;
    std::vector<std::string> events;
  };
  // 0x23 is event type 2 with three bytes. In 4F F0 10 the first nibble is divert index 4, the
  // next eight bits are -1, the next eight are 1 and the rest is filler. Gestures without a period
  // field report 1. In the second case only the index is present, so dx and dy read as 0. Values a
  // gesture does not carry, such as dy of g2, are reported as 0.
  const Case cases[] = {
      {{0x23, 0x4F, 0xF0, 0x10}, {"dxdy gi 4 id 20 t 2 1 -1 1 0 0"}},
      {{0x21, 0x40, 0x21, 0x40}, {"dxdy gi 4 id 20 t 2 1 0 0 0 0", "dxdy gi 4 id 20 t 2 1 0 0 0 0"}},
      {packet(P(1).bits(0, 4).bits(200, 8).bits(17, 8)), {"xy gi 0 id 1 t 1 200 17"}},
      {packet(P(1).bits(1, 4).bits(-5, 8).bits(7, 8).bits(20, 6).bits(-3, 6)), {"start gi 1 id 90 t 1 -5 7 20 -3"}},
      {packet(P(2).bits(1, 4).bits(12, 8).bits(-1, 8).bits(2, 8).bits(1, 6).bits(-1, 6)),
       {"progress gi 1 id 90 t 2 12 -1 2 1 -1"}},
      {packet(P(3).bits(2, 4).bits(9, 8).bits(-300, 10).bits(511, 10)), {"dxdy gi 2 id 80 t 3 9 -300 0 511 0"}},
      {packet(P(2).bits(3, 4).bits(-32, 6).bits(31, 6)), {"dxdy gi 3 id 87 t 2 1 -32 0 0 31"}},
      {packet(P(4).bits(5, 4).bits(0xABC, 12)), {"unknown gi 5 id 66 t 4 5ABC"}},
      {{0x00, 0x23, 0x4F, 0xF0, 0x10}, {}},
      // The second header announces five bytes where two are left.
      {{0x2C, 0x4F, 0xF0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x35, 0x4F, 0xF0}, {"dxdy gi 4 id 20 t 2 1 -1 1 0 0"}},
      // A divert index beyond the map is dropped; the next packet still counts.
      {sim::gestureNotification({P(2).bits(9, 4).bits(1, 8), P(2).bits(4, 4).bits(3, 8).bits(4, 8)}),
       {"dxdy gi 4 id 20 t 2 1 3 4 0 0"}},
  };
  std::vector<std::string> expected;
  // Events are collected over all cases and compared once, so an event produced where none is
  // expected shifts the list and is noticed.
  for (const Case& c : cases) {
    notify(kId, 0, c.notification);
    expected.insert(expected.end(), c.events.begin(), c.events.end());
  }
  // Any function id of the feature is an event notification.
  notify(kId, 7, {0x23, 0x4F, 0xF0, 0x20});
  expected.push_back("dxdy gi 4 id 20 t 2 1 -1 2 0 0");
  // Delivery runs on another executor, so the test waits for the expected number of lines. Both
  // recorders must see the same events in the same order.
  EXPECT_EQ(first.log.waitFor(expected.size()), expected);
  EXPECT_EQ(second.log.waitFor(expected.size()), expected);
  // Each callback ran as a job of its name.
  std::vector<std::string> kinds;
  for (const auto& name : naming->names())
    if (std::find(kinds.begin(), kinds.end(), name) == kinds.end()) kinds.push_back(name);
  EXPECT_EQ(kinds, (std::vector<std::string>{"Feature6501Gestures::GestureReport::OnGestureDxDy",
                                             "Feature6501Gestures::GestureReport::OnGestureTriggerXY",
                                             "Feature6501Gestures::GestureReport::OnGestureFingerStart",
                                             "Feature6501Gestures::GestureReport::OnGestureFingerProgress",
                                             "Feature6501Gestures::GestureReport::OnGestureUnknown"}));
}

TEST_F(GesturesFeatureTest, VariableLengthDivertIndexWhenNoWidthIsDeclared) {
  auto s = touchSurface();
  // A declared width of 0 switches the divert index to the variable-length form; the other widths
  // stay as they were.
  s.specs[0] = {0};
  auto g = gesturesOn(s);
  ASSERT_TRUE(g);
  GestureRecorder r;
  r.listenTo(g);
  // No table was loaded here, so this call has to read the descriptor as far as gesture 4 by
  // itself. Diverting is also what makes the feature start decoding.
  ASSERT_TRUE(g->Divert(4, true));
  ASSERT_TRUE(g->Divert(1, true));
  using P = sim::GesturePacket;
  notify(kId, 0, packet(P(2).bits(0x1, 4).bits(5, 8)));  // -1: out of range
  notify(kId, 0, packet(P(2).bits(0x2, 4).bits(12, 8).bits(-1, 8).bits(2, 8).bits(1, 6).bits(-1, 6)));  // 1
  // Signed 4 is stored as 8, which takes two nibbles: 8 for a zero group with more to come, then
  // 1. The fields behind it therefore start one nibble later than in the packet above.
  notify(kId, 0, packet(P(2).variable(4, true).bits(1, 8).bits(2, 8)));
  const std::vector<std::string> expected = {"progress gi 1 id 90 t 2 12 -1 2 1 -1",
                                             "dxdy gi 4 id 20 t 2 1 1 2 0 0"};
  EXPECT_EQ(r.log.waitFor(expected.size()), expected);
}

TEST_F(GesturesFeatureTest, OtherProgramsChangesBecomeEvents) {
  sim::GesturesState s;
  // Parameters 0 and 1 have one byte and parameter 2 has two. 0x0400 makes them apply to all
  // twelve gestures.
  s.descriptor = {0x2101, 0x2101, 0x2203, 0x0400};
  for (uint16_t i = 0; i < 12; ++i) s.descriptor.push_back(static_cast<uint16_t>(0x1301 + i));
  auto g = gesturesOn(s);
  ASSERT_TRUE(g);
  ASSERT_TRUE(g->GetGestureInfo(11, nullptr));
  GestureRecorder first, second;
  first.listenTo(g);
  second.listenTo(g);
  auto naming = std::make_shared<NamingExecutor>();
  Subscriber<G::GestureReport> named;
  named.subscribe(std::shared_ptr<Producer<G::GestureReport>>(g), safe_executor(naming));
  struct Case {
    unsigned function;
    std::vector<Byte> payload;
    std::vector<std::string> events;
  };
  // Functions 2 and 4 carry a byte offset, a count and that many pairs of mask and value. For 01
  // 01 05 04 the mask 05 in byte 1 names positions 8 and 10, and the value 04 means 8 is off and
  // 10 is on. Function 8 carries entries of a parameter index and its value, whose length comes
  // from the descriptor, up to an 0xFF.
  const Case cases[] = {
      {2, {0x01, 0x01, 0x05, 0x04}, {"enabled swid 6 gi 8 0", "enabled swid 6 gi 10 1"}},
      {4, {0x00, 0x02, 0x01, 0x01, 0x02, 0x00}, {"diverted swid 6 gi 0 1", "diverted swid 6 gi 9 0"}},
      {2, {0x01, 0x01, 0xF0, 0xFF}, {}},              // positions 12-15: beyond the map
      {2, {0x00, 0x00, 0xFF, 0xFF}, {}},              // count 0
      {4, {0x00, 0x02, 0x01, 0x01}, {"diverted swid 6 gi 0 1"}},  // the second pair's mask is empty
      {8, {0x02, 0xAB, 0xCD, 0xFF}, {"param swid 6 2 ABCD"}},
      {8, {0x00, 0x01, 0x02, 0xCD, 0xEF, 0x01, 0x02}, {"param swid 6 0 01", "param swid 6 2 CDEF", "param swid 6 1 02"}},
      {8, {0x03, 0x01}, {}},  // undeclared parameter
      // The last entry is cut short by the end of the report.
      {8, {0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x02, 0xAB},
       {"param swid 6 0 01", "param swid 6 0 02", "param swid 6 0 03", "param swid 6 0 04", "param swid 6 0 05",
        "param swid 6 0 06", "param swid 6 0 07"}},
      {1, {0xFF, 0x01, 0xFF, 0xFF}, {}},
      {2, {0x00, 0x01, 0x01, 0x01}, {"enabled swid 6 gi 0 1"}},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    sim::Bytes payload(c.payload.begin(), c.payload.end());
    payload.resize(16, 0xFF);  // what follows the entries in a long report
    // Only parameter reports keep the filler, whose 0xFF ends their list. The others state their
    // own count and are sent at their given length.
    if (c.function != 8) payload.resize(c.payload.size());
    // The last argument is the software id of the program that made the change; it comes back as
    // "swid 6" in the events.
    notify(kId, c.function, payload, 6);
    expected.insert(expected.end(), c.events.begin(), c.events.end());
  }
  EXPECT_EQ(first.log.waitFor(expected.size()), expected);
  EXPECT_EQ(second.log.waitFor(expected.size()), expected);
  std::vector<std::string> kinds;
  for (const auto& name : naming->names())
    if (std::find(kinds.begin(), kinds.end(), name) == kinds.end()) kinds.push_back(name);
  EXPECT_EQ(kinds, (std::vector<std::string>{"Feature6501Gestures::GestureReport::OnGestureEnabled",
                                             "Feature6501Gestures::GestureReport::OnGestureDiverted",
                                             "Feature6501Gestures::GestureReport::OnParamChange"}));
}

// ---- concurrency ----------------------------------------------------------------------------

TEST_F(GesturesFeatureTest, EventsAreDecodedWhileTheCallerReadsTheDescriptorAndDiverts) {
  sim::GesturesState s = touchSurface();
  // A long descriptor: many gestures after the six of the touch surface.
  for (uint16_t i = 0; i < 150; ++i) s.descriptor.push_back(static_cast<uint16_t>(0x1300 | (i & 0xFF)));
  auto g = gesturesOn(s);
  ASSERT_TRUE(g);
  GestureRecorder r;
  r.listenTo(g);
  // The notifier sends while the caller reads pages and diverts; both go through the one
  // report thread of the device.
  std::thread notifier([&] {
    for (int i = 0; i < 2000; ++i) notify(kId, 0, {0x23, 0x4F, 0xF0, 0x10});
  });
  // Failures are gathered here and stop the loop, so the error text printed afterwards belongs to
  // the call that failed.
  bool failed = false;
  G::GestureInfo info;
  for (unsigned gi = 0; gi < 156 && !failed; ++gi) {
    failed = !g->GetGestureInfo(gi, &info);
    // Waits for gesture 4 because the flood uses divert index 4; its events can be decoded from
    // here on.
    if (gi == 4) failed = failed || !g->Divert(4, true);
    // Alternates between on and off over the run: gi 0 turns gesture 0 on, gi 20 turns gesture 2
    // off. At gi 100 the bit of gesture 4 is turned off, yet the last event below must still be
    // decoded.
    if (gi % 20 == 0) failed = failed || !g->Divert(gi % 6, gi % 40 == 0);
  }
  // A failure must not leave the function here: the notifier has not been joined, and destroying a
  // running std::thread ends the process.
  EXPECT_FALSE(failed) << errstring();
  EXPECT_FALSE(g->GetGestureInfo(156, nullptr));
  EXPECT_EQ(errcode, ErrorCode::NoMoreItems);
  // From here on no event of the flood can be sent behind the last one.
  notifier.join();
  // Every event after the divert is decoded; the one sent last arrives last. Like a real
  // device's link, the simulated one drops reports while its buffer is full, so the last
  // event is sent again until one copy comes through behind the flood.
  const std::string last = "dxdy gi 4 id 20 t 2 1 -1 3 0 0";
  // Looks at the end of the log only, since the number of events that got through before is not
  // fixed.
  const auto lastArrived = [&](const std::vector<std::string>& l) { return !l.empty() && l.back() == last; };
  std::vector<std::string> lines;
  for (const auto until = std::chrono::steady_clock::now() + corv::testing::patience();
       !lastArrived(lines) && std::chrono::steady_clock::now() < until;) {
    notify(kId, 0, {0x23, 0x4F, 0xF0, 0x30});
    // Gives each copy two seconds before the next is sent; the outer loop limits the whole
    // attempt.
    lines = r.log.waitUntil(lastArrived, std::chrono::seconds(2));
  }
  // Keeps back() below from being called on an empty list.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), last);
}

}  // namespace
}  // namespace vurov::testing
