// The side device lists: the older product's Ambrel list and the newer product's signed
// JSON list, as the device manager reads and matches them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Mac/Daemon/devices/QBDeviceIoManager.h"
#include "Mac/Daemon/devices/tests/TestDeviceWiring.h"
#include "Platform/security/SignatureCheck.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/plist/Base64.h"
#include "Platform/plist/PropertyList.h"
#include "testing/SigningKey.h"

namespace {

// A device that answers only its product id.
class PidOnlyDevice : public vurov::IDevice {
 public:
  // The pid is the only thing in which two of these devices differ; every other answer below is
  // fixed, so a match in these tests can hang on nothing else.
  explicit PidOnlyDevice(std::uint32_t pid) : pid_(pid) {}
  std::uint32_t pid() override { return pid_; }
  std::uint32_t swid() override { return 1; }
  vurov::FeatureProtocol feature_protocol() override { return vurov::FeatureProtocol::Vxr20; }
  bool set_configured(std::shared_ptr<vurov::Feature>) override { return false; }
  bool configured() override { return false; }
  vurov::future<std::vector<vurov::Byte>> send(const std::vector<vurov::Byte>&, vurov::Cached,
                                               const std::vector<std::uint32_t>&, vurov::MergeFunction, int,
                                               vurov::RequestOptions) override {
    // The failure travels inside the returned future instead of being thrown out of send(), so a
    // caller meets it only when it takes the result.
    return vurov::make_exceptional_future<std::vector<vurov::Byte>>(std::make_exception_ptr(std::runtime_error("none")));
  }
  vurov::future<void> sendCommandNoReply(const std::vector<vurov::Byte>&) override { return vurov::make_ready_future(); }
  bool sendSynchronousCommand(const std::vector<vurov::Byte>&, std::vector<vurov::Byte>&, vurov::Cached,
                              const std::vector<std::uint32_t>&) override {
    return false;
  }

 private:
  std::uint32_t pid_;
};

using corv::testing::SigningKey;

// Creates the parent folders first, because DeviceData does not exist until a test writes the
// Ambrel list. An existing file is replaced as a whole, which is how a test swaps a list between
// two reads.
void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class SideLists : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's in place, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/corvane-side-lists-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    // Only the path is set here. The file appears once a test calls writeAmbrel(), so a test that
    // does not call it sees the state of a first start.
    configuration.ambrelFile = folder / "DeviceData/Ambrel.plist";
    configuration.updatesFolder = folder / "Updates";
    configuration.updaterPublicKey = folder / "updater.pem";
    // Names the user running the tests as the key's expected owner, which is who owns the file
    // written next. One case below changes this owner to have the key refused.
    configuration.updaterKeyTrust = {::geteuid(), folder};
    // The chmod that follows pins the mode at 0644 whatever the umask of the test process is; a
    // key file with mode 0664 is refused below.
    signer.writePublicKey(configuration.updaterPublicKey);
    ::chmod(configuration.updaterPublicKey.c_str(), 0644);
    std::filesystem::create_directories(configuration.updatesFolder);
  }
  // Runs even when SetUp() stopped at a failed mkdtemp; folder is then still empty and nothing is
  // removed.
  void TearDown() override { std::filesystem::remove_all(folder); }

 public:
  // The helpers and members from here on are public because the case lambdas reach the fixture
  // through a SideLists&, which does not open protected members to a derived test class. Keys are
  // written exactly as given, case included, and each gets a name built from it: "0x4083" is
  // stored with the name "Old 0x4083".
  void writeAmbrel(const std::vector<std::string>& keys) {
    plist::Dictionary devices;
    for (const auto& key : keys) devices.set(key, plist::Dictionary{{"name", "Old " + key}});
    auto bytes = plist::write(plist::Value(plist::Dictionary{{"devices", devices}}), plist::Format::Xml);
    ASSERT_TRUE(bytes.ok());
    write(configuration.ambrelFile, std::string(bytes->begin(), bytes->end()));
  }
  // Writes the list with both of its companions. With signedWell false the signature is made over
  // the text plus one space, so it is a well-formed signature by the right key that does not fit
  // the stored bytes.
  void writeNewList(const std::string& json, bool signedWell = true, const std::string& name = "npidevices.json") {
    write(configuration.updatesFolder / name, json);
    // Lists are accepted with this filler in place, so the .sigx alone decides whether a list
    // verifies.
    write(configuration.updatesFolder / (name + ".sig"), "unused");
    write(configuration.updatesFolder / (name + ".sigx"), signer.sign(signedWell ? json : json + " "));
  }
  static std::shared_ptr<vurov::IDevice> device(std::uint32_t pid) { return std::make_shared<PidOnlyDevice>(pid); }

  // A manager over a facade without a library: only its side lists are used.
  std::shared_ptr<QBDeviceIoManager> makeManager() {
    // Fills in a copy, so the fixture's own configuration keeps its facade unset, which the wiring
    // test below needs. A test has to make its changes to configuration before calling this, since
    // a manager made earlier does not see them.
    auto c = configuration;
    c.facade = &noLibrary;
    c.persistentDataDirectory = folder / "featurecache";
    return QBDeviceIoManager::create(c);
  }

  // The configuration carries this object's address. As a fixture member it outlives the managers,
  // which are locals of the test bodies.
  vurov::CVurov noLibrary{[] { return std::shared_ptr<vurov::IDeviceManager>(); }};

  std::filesystem::path folder;
  SigningKey signer;
  const agent_testing::TemporarySettingsStore settings;
  // Kept in memory only.
  defaults::UserDefaults userDefaults{"com.corvane.test", ""};
  // Has to stay declared after settings and userDefaults: members are initialised in declaration
  // order, and this initialiser uses both.
  QBDeviceIoManager::Configuration configuration{agent_testing::testWiring(*settings), userDefaults};
};

// The listed "0x40AB" shows that the key's case matters: the device has that very pid and still
// does not match. In the newer list the same kind of key is written without the 0x.
TEST_F(SideLists, OlderProductsListMatchesItsLowerCaseKeysExactly) {
  writeAmbrel({"0x4083", "0x40AB", "0x1017", "0x4084"});
  writeNewList(R"({"4084": {}})");
  struct Case {
    std::uint32_t pid;
    bool older;
    bool newer;
  } cases[] = {
      {0x4083, true, false},   // listed as "0x4083"
      {0x40AB, false, false},  // listed upper case: not matched
      {0x1017, false, false},  // an older product's device this agent serves itself
      {0x4084, true, false},   // named by both lists: the older product's
      {0x4085, false, false},
  };
  // Both lists are read before the first check, because 0x4084 stands in both and the expected
  // false for the newer one depends on the older list being known.
  auto manager = makeManager();
  manager->readAmbrelFile();
  manager->readNewNonBrivelFile();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pid);
    EXPECT_EQ(manager->isAmbrelHalvetDevice(device(c.pid)), c.older);
    EXPECT_EQ(manager->isNewNonBrivelDevice(device(c.pid)), c.newer);
  }
  // The map entry takes its name from the list. The device added and the one removed are separate
  // objects with the same pid, so entries go by pid and not by object.
  manager->addAmbrelHalvetDevice(device(0x4083));
  EXPECT_EQ(manager->halvetDevicesMap(), (std::map<std::uint32_t, std::string>{{0x4083, "Old 0x4083"}}));
  manager->removeAmbrelHalvetDevice(device(0x4083));
  EXPECT_TRUE(manager->halvetDevicesMap().empty());
}
// One key is lower case and one upper case, and both have to match; 0x4082 is not listed and shows
// that a loaded list does not match everything.
TEST_F(SideLists, NewerProductsListMatchesKeysInAnyCase) {
  writeNewList(R"({"b023": {}, "4B02": {}})");
  auto manager = makeManager();
  manager->readNewNonBrivelFile();
  EXPECT_TRUE(manager->isNewNonBrivelDevice(device(0xB023)));
  EXPECT_TRUE(manager->isNewNonBrivelDevice(device(0x4B02)));
  EXPECT_FALSE(manager->isNewNonBrivelDevice(device(0x4082)));
}

// Apart from the first row, which is the good case, each row spoils one thing, so a row that fails
// points at the check concerned.
TEST_F(SideLists, NewerListIsReadOnlyWhenItsSignatureVerifies) {
  struct Case {
    const char* what;
    std::function<void(SideLists&)> prepare;
    bool read;
  } cases[] = {
      {"a list whose signature verifies", [](SideLists& t) { t.writeNewList(R"({"4082": {}})"); }, true},
      {"a list changed after signing", [](SideLists& t) { t.writeNewList(R"({"4082": {}})", false); }, false},
      {"a list without its .sigx", [](SideLists& t) {
         t.writeNewList(R"({"4082": {}})");
         std::filesystem::remove(t.configuration.updatesFolder / "npidevices.json.sigx");
       },
       false},
      {"a list signed by another key", [](SideLists& t) {
         t.writeNewList(R"({"4082": {}})");
         // The other key signs the right text, so the key is the only thing wrong with this
         // signature.
         SigningKey other;
         write(t.configuration.updatesFolder / "npidevices.json.sigx", other.sign(R"({"4082": {}})"));
       },
       false},
      {"a folder with only the signature companions", [](SideLists& t) {
         // With no list beside them, the companions must not be taken for the list, although their
         // names contain its name.
         write(t.configuration.updatesFolder / "npidevices.json.sig", "x");
         write(t.configuration.updatesFolder / "npidevices.json.sigx", "x");
       },
       false},
      {"a signed list that is no JSON object", [](SideLists& t) { t.writeNewList(R"(["4082"])"); }, false},
      {"a key others may change", [](SideLists& t) {
         // List and signature are good here. The mode set next adds write permission for the
         // group, and that alone has the key refused.
         t.writeNewList(R"({"4082": {}})");
         ::chmod(t.configuration.updaterPublicKey.c_str(), 0664);
       },
       false},
      {"a key of another owner", [](SideLists& t) {
         t.writeNewList(R"({"4082": {}})");
         // Moves the expected owner instead of the file's, since giving a file to another user
         // takes privileges a test run may lack.
         t.configuration.updaterKeyTrust.owner = ::geteuid() + 1;
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp() runs once for the whole test, not once per row, so the folder, the key's mode and
    // its expected owner are put back here. Otherwise a mode of 0664 left by one row would decide
    // the next.
    std::filesystem::remove_all(configuration.updatesFolder);
    std::filesystem::create_directories(configuration.updatesFolder);
    ::chmod(configuration.updaterPublicKey.c_str(), 0644);
    configuration.updaterKeyTrust.owner = ::geteuid();
    c.prepare(*this);
    // A new manager for each row, made after prepare() has changed the configuration. A failed
    // read keeps the list read before it, so a shared manager would still match 0x4082 from the
    // first row.
    auto manager = makeManager();
    manager->readNewNonBrivelFile();
    EXPECT_EQ(manager->isNewNonBrivelDevice(device(0x4082)), c.read);
  }
}

TEST_F(SideLists, AFailedReReadKeepsThePreviousLists) {
  writeAmbrel({"0x4083"});
  writeNewList(R"({"4082": {}})");
  auto manager = makeManager();
  manager->readAmbrelFile();
  manager->readNewNonBrivelFile();
  // Both replacements must be refused. The second newer list names 0x4084 instead of 0x4082, so
  // the checks can tell an old entry that was kept from a new one that slipped in.
  write(configuration.ambrelFile, "not a property list");
  writeNewList(R"({"4084": {}})", false);
  manager->readAmbrelFile();
  manager->readNewNonBrivelFile();
  EXPECT_TRUE(manager->isAmbrelHalvetDevice(device(0x4083)));
  EXPECT_TRUE(manager->isNewNonBrivelDevice(device(0x4082)));
  EXPECT_FALSE(manager->isNewNonBrivelDevice(device(0x4084)));
}

// At a first start the older product's list is not there yet: that is said, not as an
// error; a list that is there and cannot be read is an error.
TEST_F(SideLists, AnOlderListNotThereYetIsNoErrorAndABrokenOneIs) {
  auto manager = makeManager();
  std::vector<std::pair<int, std::string>> lines;
  // The sink holds references to locals of this test, so it is taken out again before they go. The
  // tag filter keeps lines from other parts out of the exact comparison.
  corv::setTraceSink([&](std::string_view tag, int level, std::string_view line) {
    if (tag == "QBDeviceIoManager") lines.emplace_back(level, std::string(line));
  });
  manager->readAmbrelFile();
  // Sets the lines of the first read aside, so that the missing and the broken file are judged
  // separately.
  const auto absent = lines;
  lines.clear();
  write(configuration.ambrelFile, "not a property list");
  manager->readAmbrelFile();
  corv::setTraceSink(nullptr);
  // Whole vectors are compared, level included: an absent list gives one line at level 2, a broken
  // one a single line at level 0, and any extra line from the manager fails the test.
  EXPECT_EQ(absent, (std::vector<std::pair<int, std::string>>{
                        {2, "-- no list of the older product's devices yet at " + configuration.ambrelFile.string()}}));
  EXPECT_EQ(lines, (std::vector<std::pair<int, std::string>>{
                       {0, "Error reading plist: " + configuration.ambrelFile.string() + ", format: 0"}}));
  EXPECT_FALSE(manager->isAmbrelHalvetDevice(device(0x4083)));
}

// Until the updater brings the newer product's list, there is none: that is said, not as an
// error; a list that is there but unsigned or broken is an error.
TEST_F(SideLists, ANewerListNotThereYetIsNoErrorAndAnUnsignedOrBrokenOneIs) {
  auto manager = makeManager();
  std::vector<std::pair<int, std::string>> lines;
  corv::setTraceSink([&](std::string_view tag, int level, std::string_view line) {
    if (tag == "QBDeviceIoManager") lines.emplace_back(level, std::string(line));
  });
  // The error lines name the list's full path, whereas the line for an absent list names only the
  // folder, as there is no file to point to yet.
  const std::string listPath = (configuration.updatesFolder / "npidevices.json").string();
  manager->readNewNonBrivelFile();
  const auto absent = lines;
  lines.clear();
  // Valid JSON whose signature does not fit, so only the signature check can refuse it.
  writeNewList(R"({"4082": {}})", false);
  manager->readNewNonBrivelFile();
  const auto unsignedList = lines;
  lines.clear();
  // The reverse case: the signature verifies and the content is no JSON. The same line is expected
  // for both.
  writeNewList("not json");
  manager->readNewNonBrivelFile();
  corv::setTraceSink(nullptr);
  EXPECT_EQ(absent, (std::vector<std::pair<int, std::string>>{
                        {2, "-- no list of the newer product's devices yet in " + configuration.updatesFolder.string()}}));
  EXPECT_EQ(unsignedList, (std::vector<std::pair<int, std::string>>{{0, "Error reading json: " + listPath}}));
  EXPECT_EQ(lines, (std::vector<std::pair<int, std::string>>{{0, "Error reading json: " + listPath}}));
  EXPECT_FALSE(manager->isNewNonBrivelDevice(device(0x4082)));
}

// A library manager that records how the device manager sets the library up.
class SetUpRecorder : public vurov::IDeviceManager {
 public:
  std::map<std::int32_t, vurov::PellarDevice> config_get_pellar_devices() override { return {}; }
  void sentry_event(SentryEvent::Severity, SentryEvent::Category, std::string, bool) override {}
  // Reports each item as switched off and the call as successful.
  bool config_get(vurov::ConfigItem, bool* value) override {
    *value = false;
    return true;
  }
  bool config_set(vurov::ConfigItem item, bool value) override {
    // Items switched off leave no entry, so the expected list below says nothing about them.
    if (value) switchedOn.push_back(item);
    return true;
  }
  bool persistent_data_directory(std::string directory) override {
    directories.push_back(std::move(directory));
    return true;
  }
  std::vector<vurov::ConfigItem> switchedOn;
  std::vector<std::string> directories;
};

// The device manager sets the library up through the facade its configuration hands it,
// and is not made without one.
class QBDeviceIoManagerWiring : public SideLists {};

TEST_F(QBDeviceIoManagerWiring, TheManagerSetsUpTheFacadeItIsHandedAndIsNotMadeWithoutOne) {
  auto c = configuration;
  c.persistentDataDirectory = folder / "featurecache";
  // The data directory is already set, which leaves the absent facade as the reason for the
  // exception.
  EXPECT_THROW(QBDeviceIoManager::create(c), std::invalid_argument);

  // Shared with the lambda handed to the facade, so the test can read what was recorded after the
  // manager is made.
  auto recorder = std::make_shared<SetUpRecorder>();
  vurov::CVurov handed([recorder] { return recorder; });
  c.facade = &handed;
  auto manager = QBDeviceIoManager::create(c);
  using vurov::ConfigItem;
  // The comparison covers the order of the calls as well as the items.
  EXPECT_EQ(recorder->switchedOn, (std::vector<ConfigItem>{ConfigItem::Tavrin, ConfigItem::Bluetooth, ConfigItem::Ble,
                                                            ConfigItem::GenericCache, ConfigItem::Usb}));
  EXPECT_EQ(recorder->directories, std::vector<std::string>{(folder / "featurecache").string()});
  // The configuration points at the local facade, so the manager is ended while that still exists.
  manager.reset();
}

TEST(SideListNames, TheListIsTheLastQualifyingName) {
  using Names = std::vector<std::string>;
  // Neither companion qualifies, so a folder holding just these two has no list.
  EXPECT_EQ(QBDeviceIoManager::pickNewNonBrivelFileName(Names{"npidevices.json.sig", "npidevices.json.sigx"}),
            std::nullopt);
  // Two names qualify and the later one wins, even though text stands before and after
  // "npidevices" in it; the .sigx between them is passed over.
  EXPECT_EQ(QBDeviceIoManager::pickNewNonBrivelFileName(Names{"a-npidevices.json", "npidevices.json.sigx", "b-npidevices-2.json"}),
            "b-npidevices-2.json");
  // Each name meets one half of the condition: the first has the .json ending without
  // "npidevices", the second the reverse.
  EXPECT_EQ(QBDeviceIoManager::pickNewNonBrivelFileName(Names{"devices.json", "npidevices.txt"}), std::nullopt);
}

}  // namespace
