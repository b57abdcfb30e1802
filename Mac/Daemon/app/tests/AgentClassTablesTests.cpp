// The agent's class tables as its composition makes them: the feature implementation
// classes, the gesture handlers and the browser plug-ins hold exactly the ids and classes
// the agent has always made, and a simulated device of every supported model gets from
// the feature table an implementation of the class listed for each id it gets.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Mac/Daemon/app/AgentFeatureClasses.h"
#include "Mac/Daemon/assignments/QBPerDeviceImplementation.h"
#include "Mac/Daemon/devices/tests/AgentDeviceRig.h"
#include "Mac/Daemon/features/QBFeatureImplementationFactory.h"
#include "Mac/Daemon/gestures/BuiltInGestureHandlers.h"
#include "Mac/Daemon/gestures/tests/GestureWiring.h"
#include "Mac/Daemon/plugins/BuiltInBrowserPlugins.h"
#include "Simulator/SupportedModels.h"

namespace {

// A written-out list of id and class name pairs is the yardstick for the feature tests: the first
// test compares the agent's class table with it, and the last attaches a simulated device for each
// supported model and checks what gets built against the same list. The gesture handler and
// browser plug-in tests compare their tables with literals of their own. None of the expected
// values are derived from the tables under test, so a class added, dropped or renamed in the agent
// has to be changed here as well.
struct FeatureRow {
  // Rows have to stay in ascending order of this id, because the first test compares them as they
  // stand with a sorted list of ids. A row for 0x6544, for instance, would belong between 0x6543
  // and 0x6545.
  int featureId;
  const char* className;
};

// Every feature implementation class of the agent, by feature id.
const FeatureRow kFeatureClasses[] = {
    {0x0003, "QB0003FeatureImplementation"},   {0x0005, "QB0005FeatureImplementation"},
    {0x1000, "QB1000FeatureImplementation"},   {0x1004, "QB1004FeatureImplementation"},
    {0x1300, "QB1300FeatureImplementation"},   {0x1814, "QB1814FeatureImplementation"},
    {0x1815, "QB1815FeatureImplementation"},   {0x1981, "QB1981FeatureImplementation"},
    {0x1982, "QB1982FeatureImplementation"},   {0x1B04, "QB1B04FeatureImplementation"},
    {0x2005, "QB2005FeatureImplementation"},   {0x2110, "QB2110FeatureImplementation"},
    {0x2111, "QB2111FeatureImplementation"},   {0x2121, "QB2121FeatureImplementation"},
    {0x2130, "QB2130FeatureImplementation"},   {0x2150, "QB2150FeatureImplementation"},
    {0x2201, "QB2201FeatureImplementation"},   {0x2205, "QB2205FeatureImplementation"},
    {0x2250, "QB2250FeatureImplementation"},   {0x2251, "QB2251FeatureImplementation"},
    {0x40A0, "QB40A0FeatureImplementation"},   {0x40A2, "QB40A2FeatureImplementation"},
    {0x40A3, "QB40A3FeatureImplementation"},   {0x4220, "QB4220FeatureImplementation"},
    {0x4530, "QB4530FeatureImplementation"},   {0x4531, "QB4531FeatureImplementation"},
    {0x4600, "QB4600FeatureImplementation"},   {0x6501, "QB6501FeatureImplementation"},
    {0x6502, "QBMouseDeviceImplementation"},   {0x6503, "QBTrackballDeviceImplementation"},
    {0x6504, "QB1B04_Dev6504Implementation"},  {0x6505, "QB1B04_Dev6505Implementation"},
    {0x6506, "QB1B04_Dev6506Implementation"},  {0x6507, "QB1B04_Dev6507Implementation"},
    {0x6508, "QB1B04_Dev6508Implementation"},  {0x6509, "QB1B04_Dev6509Implementation"},
    {0x650A, "QB1B04_Dev650AImplementation"},  {0x650B, "QB1B04_Dev650BImplementation"},
    {0x650C, "QB1B04_Dev650CImplementation"},  {0x650D, "QB1B04_Dev650DImplementation"},
    {0x650E, "QB1B04_Dev650EImplementation"},  {0x650F, "QB1B04_Dev650FImplementation"},
    {0x6510, "QB1B04_Dev6510Implementation"},  {0x6511, "QB1B04_Dev6511Implementation"},
    {0x6512, "QB1B04_Dev6512Implementation"},  {0x6513, "QB1B04_Dev6513Implementation"},
    {0x6514, "QB1B04_Dev6514Implementation"},  {0x6515, "QB1B04_Dev6515Implementation"},
    {0x6516, "QB1B04_Dev6516Implementation"},  {0x6517, "QB1B04_Dev6517Implementation"},
    {0x6518, "QB1B04_Dev6518Implementation"},  {0x6519, "QB1B04_Dev6519Implementation"},
    {0x651A, "QB1B04_Dev651AImplementation"},  {0x651B, "QB1B04_Dev651BImplementation"},
    {0x651C, "QB1B04_Dev651CImplementation"},  {0x651D, "QB1B04_Dev651DImplementation"},
    {0x651E, "QB4600_Dev651EImplementation"},  {0x651F, "QB1B04_Dev651FImplementation"},
    {0x6520, "QB1B04_Dev6520Implementation"},  {0x6521, "QB1B04_Dev6521Implementation"},
    {0x6522, "QB1B04_Dev6522Implementation"},  {0x6523, "QB1B04_Dev6523Implementation"},
    {0x6524, "QB1B04_Dev6524Implementation"},  {0x6525, "QB1B04_Dev6525Implementation"},
    {0x6526, "QB1B04_Dev6526Implementation"},  {0x6527, "QB1B04_Dev6527Implementation"},
    {0x6528, "QB1B04_Dev6528Implementation"},  {0x652A, "QB1B04_Dev652AImplementation"},
    {0x652B, "QB1B04_Dev652BImplementation"},  {0x652C, "QB1B04_Dev652CImplementation"},
    {0x652D, "QB1B04_Dev652DImplementation"},  {0x652E, "QB1B04_Dev652EImplementation"},
    {0x652F, "QB1B04_Dev652FImplementation"},  {0x6530, "QB1B04_Dev6530Implementation"},
    {0x6531, "QB2150_Dev6531Implementation"},  {0x6532, "QB2150_Dev6532Implementation"},
    {0x6533, "QB6501_Dev6533Implementation"},  {0x6534, "QB6501_Dev6534Implementation"},
    {0x6535, "QB6501_Dev6535Implementation"},  {0x6536, "QB6501_Dev6536Implementation"},
    {0x6537, "QBPDeviceImplementation"},       {0x6538, "QBMouse_Dev6538Implementation"},
    {0x6539, "QBMouse_Dev6539Implementation"}, {0x653A, "QBMouse_Dev653AImplementation"},
    {0x653B, "QBMouse_Dev653BImplementation"}, {0x653C, "QB1B04_Dev653CImplementation"},
    {0x653D, "QB1B04_Dev653DImplementation"},  {0x653E, "QBMouse_Dev653EImplementation"},
    {0x653F, "QB1B04_Dev653FImplementation"},  {0x6540, "QB1B04_Dev6540Implementation"},
    {0x6541, "QB1B04_Dev6541Implementation"},  {0x6542, "QB1B04_Dev6542Implementation"},
    {0x6543, "QB1B04_Dev6543Implementation"},  {0x6545, "QB1B04_Dev6545Implementation"},
};

// Kept ascending and without repeats: the test compares the whole vector position by position with
// what the factory reports, so an id in the wrong place fails just like a missing one.
const std::vector<std::int32_t> kGestureHandlerIds = {
    253,  301,  302,  303,  304,  305,  306,  307,  308,  309,  310,  311,  312,  313,  314, 400, 401,
    402,  403,  404,  405,  500,  501,  502,  503,  504,  505,  506,  507,  808,  909,  940, 952, 1000,
    1008, 1211, 1212, 1213, 1311, 1312, 1313, 1318, 1400, 1500, 1501, 1600, 1601, 1700, 1701};

// Turns the rows into a map so that tables can be compared whatever their order. A repeated id
// would silently keep the later row's name here; the vector of ids built in the first test keeps
// both.
std::map<int, std::string> expectedFeatureClasses() {
  std::map<int, std::string> byId;
  for (const FeatureRow& row : kFeatureClasses) byId[row.featureId] = row.className;
  return byId;
}

TEST(AgentClassTables, TheFeatureTableHoldsEveryClassOfTheAgentUnderItsId) {
  std::map<int, std::string> listed;
  for (const QBFeatureImplementationClass& cls : agent::agentFeatureClasses()) {
    // emplace leaves the first entry in place and returns false when the id is already there, so a
    // clash is reported here by its id instead of being lost in the map.
    EXPECT_TRUE(listed.emplace(cls.featureID, cls.name).second) << "two classes under 0x" << std::hex << cls.featureID;
    EXPECT_TRUE(cls.isFeatureSupportedForDravikDevice) << cls.name;
  }
  // Map equality covers both directions: a class missing from the agent, one it has beyond the
  // list, and a different name under a known id all fail.
  EXPECT_EQ(listed, expectedFeatureClasses());

  // The same classes go through the factory as well, to show that it neither drops nor adds an id
  // when it takes them in.
  const QBFeatureImplementationFactory table{agent::agentFeatureClasses()};
  std::vector<int> ids = table.implementedFeatureIds();
  // The order in which the factory reports its ids is not under test, but the vector comparison
  // below depends on position.
  std::sort(ids.begin(), ids.end());
  std::vector<int> expectedIds;
  for (const FeatureRow& row : kFeatureClasses) expectedIds.push_back(row.featureId);
  EXPECT_EQ(ids, expectedIds);
}

TEST(AgentClassTables, TheGestureHandlerTableHoldsEveryHandlerOfTheAgent) {
  const QBGestureHandlerFactory table(builtInGestureHandlers());
  EXPECT_EQ(table.registeredHandlers(), kGestureHandlerIds);
  // Counts the raw list rather than the factory's ids, since two entries under one id could show
  // up there as a single id. With 49 expected ids, a list of 50 entries fails here even if the
  // comparison above passes.
  EXPECT_EQ(builtInGestureHandlers().size(), kGestureHandlerIds.size()) << "an id listed twice";
}

TEST(AgentClassTables, TheBrowserPluginTableHoldsEachBrowserUnderItsGuid) {
  std::map<std::string, std::string> listed;
  for (const auto& row : agent::builtInBrowserPlugins()) {
    listed[row.guid] = row.className;
    // Only tests that a maker is set; no plug-in is made in this test.
    EXPECT_TRUE(row.maker) << row.className;
  }
  const std::map<std::string, std::string> expected = {
      {"26f0bda7-a891-4843-aaad-6fbe1d145f0c", "SafariPluginImplementation"},
      {"26f0bda7-7562-4c58-8a25-ddb00e9ebabd", "ChromePluginImplementation"},
      {"26f0bda7-f03f-4e6e-a862-fe90c126ed84", "FirefoxPluginImplementation"},
  };
  EXPECT_EQ(listed, expected);
  const agent::BrowserPluginImplementationFactory table(agent::builtInBrowserPlugins());
  std::vector<std::string> ids = table.implementedBrowserPluginIds();
  // The count and the searches below work together: three ids in all, with each of the three
  // distinct expected ones found, leaves no room for an extra, in whatever order they come.
  EXPECT_EQ(ids.size(), 3u);
  for (const auto& [guid, name] : expected) EXPECT_NE(std::find(ids.begin(), ids.end(), guid), ids.end()) << name;
}

// Device objects made, as the agent's composition makes them, from the agent's table, the
// special keys with their handed maker.
class AgentFeatureTableOnDevices : public agent_testing::AgentDeviceRig {
 protected:
  AgentFeatureTableOnDevices() : AgentDeviceRig("agent-feature-table") {}
  // Adds the agent's table to the ordinary gesture wiring. The extras carry the table's address,
  // not a copy, which is why the table is a member of the fixture and not a local of this method.
  agent_testing::TestObjectExtras objectExtras() const override {
    auto extras = agent_testing::gestureWiring();
    extras.featureClasses = &agentTable;
    return extras;
  }
  const QBFeatureImplementationFactory agentTable{agent::agentFeatureClasses()};
  // The next 16-bit product id for a model whose own id does not fit. It advances with each use,
  // so two such models do not share an id or the path made from it.
  std::uint16_t nextPid = 0x5000;
};

TEST_F(AgentFeatureTableOnDevices, EverySupportedModelGetsTheListedClassOfEachImplementation) {
  // Started once, ahead of the loop: the models then come and go on the same running rig.
  startAsTheAgentDoes();
  const std::map<int, std::string> expected = expectedFeatureClasses();
  for (const auto& model : sim::supportedModels()) {
    char what[32];
    std::snprintf(what, sizeof what, "model 0x%X", model.modelId);
    // Names the model in any failure during the rest of this pass; the checks below print only a
    // class name or an id.
    SCOPED_TRACE(what);
    // A product id has 16 bits, while a model id may be larger. Casting 0x6B025 would cut it down
    // to 0xB025, so such a model takes the next free number instead: 0x5000 for the first, giving
    // the path /sim/usb-5000.
    const std::uint16_t pid = model.modelId <= 0xFFFF ? static_cast<std::uint16_t>(model.modelId) : nextPid++;
    char path[32];
    std::snprintf(path, sizeof path, "/sim/usb-%04x", pid);
    const sim::ModelDevice served = sim::modelDevice(model);
    Model attached;
    attached.device = served.device;
    attached.firmware = served.firmware;
    auto library = attachAndArrive(path, pid, attached);
    // A failed ASSERT leaves the whole test, so the remaining models are not tried; the EXPECT
    // checks further down let the loop go on.
    ASSERT_TRUE(library);
    auto object = QBDravikDevice::initWithDevicePtr(library, wiring());
    ASSERT_TRUE(object);
    // The firmware information and the model's own classes, each of the class listed.
    std::vector<int> made;
    for (const auto& implementation : object->featureImplementations()) {
      made.push_back(implementation->featureID());
      const auto listed = expected.find(implementation->featureID());
      // Has to be an ASSERT, as the next line reads through the iterator, which is not allowed at
      // the end of the map.
      ASSERT_NE(listed, expected.end()) << implementation->className();
      EXPECT_EQ(implementation->className(), listed->second);
    }
    // Required of every model, whichever per-device classes accept it.
    EXPECT_NE(std::find(made.begin(), made.end(), 0x0003), made.end());
    // The reverse of the loop above, which shows only that whatever was made is listed. Here each
    // per-device class that accepts the model must have been made, under its pseudoId. The
    // question is put with the full model id, not the product id the device was attached under.
    for (const auto* row : assignments::registeredPerDeviceClasses()) {
      if (row->acceptsModel(model.modelId)) {
        EXPECT_NE(std::find(made.begin(), made.end(), row->pseudoId), made.end()) << row->className;
      }
    }
    // Each pass tells its object that the device has gone before the next model is attached.
    object->onDeviceRemoved();
  }
}

}  // namespace
