// The host's registry, activation, tool state and manifest queries over fixture packages,
// called as the agent calls them on its main thread; registered plug-ins are records whose
// messages are kept, and the renderer records its requests.

#include "CrossPlatform/plugin_manager/src/CAdobeIllustratorGarbageCollector.h"
#include "CrossPlatform/plugin_manager/src/InboundMessages.h"
#include "CrossPlatform/plugin_manager/src/PluginFactory.h"
#include "CrossPlatform/plugin_manager/src/PluginV2.h"
#include "CrossPlatform/plugin_manager/src/RegisteredNativePlugin.h"
#include "CrossPlatform/plugin_manager/tests/PluginHostFixture.h"

namespace plugin_test {
namespace {

// Calls the host directly on the test's thread, without a client process. A test writes its
// packages, calls Initialize to have them scanned, and then either registers a native plug-in
// through the host or puts a recording registration straight into the registry. Outcomes are read
// from the registrations, the recording renderer, the agent's handler, the collector and the log.
// Tool messages are finished by jobs on the loop, so those tests run the loop until idle before
// they look. Recorded calls pile up until cleared, which is why the table loops clear them or
// compare with running totals.
constexpr const char* kLightroomGUID = "e9710460-cf66-49a2-80ed-5ee8a1b267e5";
constexpr const char* kIllustratorGUID = "74350dfc-af50-4c6d-a794-713241725690";
constexpr const char* kGlobalGUID = "95a7c72d-86dd-4e81-90f5-7e7c9cb2c472";
constexpr const char* kSketcher = "/opt/sketcher/bin/sketcher";
constexpr const char* kLightroom = "/opt/lightroom/bin/lightroom";
constexpr const char* kIllustrator = "/opt/illustrator/bin/illustrator";
// What the overlay is expected to show in place of a value, both for an option without a value and
// for an unsupported tool.
constexpr const char* kUnsupportedText = "\xE2\xA6\xB8";

// A registration whose activation and enabling are kept instead of sent.
class RecordingRegisteredPlugin : public RegisteredPlugin {
 public:
  using RegisteredPlugin::RegisteredPlugin;
  // The base method is not called, so the switch is recorded and goes no further. The number kept
  // is the one the host passed, which can differ from the process id the record was registered
  // with.
  void Activate(bool activate, std::uint32_t processId) override {
    told.push_back(std::string(activate ? "activate " : "deactivate ") + std::to_string(processId));
  }
  // Unlike Activate, this passes the call on to the base, because tests read isEnabled afterwards.
  void Enable(bool enabled) override {
    told.push_back(enabled ? "enable" : "disable");
    RegisteredPlugin::Enable(enabled);
  }
  std::vector<std::string> told;
};

// All three calls go into one list, so a test can check their order as well, such as "collect"
// before "start".
class RecordingCollector : public CAdobeIllustratorGarbageCollector::Collector {
 public:
  void startGarbageCollectionTimer() override { calls.push_back("start"); }
  void stopGarbageCollectionTimer() override { calls.push_back("stop"); }
  void performGarbageCollection(const std::string& path) override { calls.push_back("collect " + path); }
  std::vector<std::string> calls;
};

// The event methods are empty because the tests look only at what registration does to the object:
// the event sink and the session GUID it is given.
class NativeRecorder : public PluginManager::INativePlugin {
 public:
  void ButtonEvent(std::uint32_t, std::uint32_t, const std::string&, PluginManager::ButtonState) override {}
  void TouchEvent(std::uint32_t, std::uint32_t, bool, const std::string&, const std::string&) override {}
  void TurnEvent(std::uint32_t, std::uint32_t, const std::string&, std::int32_t, std::int32_t, const std::string&,
                 const std::string&) override {}
  void ThumbwheelTurnEvent(std::uint32_t, std::uint32_t, std::uint32_t, const std::string&,
                           PluginManager::GestureState, std::int32_t) override {}
  void ToolOptionUpdated(std::uint32_t, std::uint32_t, const std::string&, const std::string&) override {}
};

// Adds a recording collector to the host fixture, along with shortcuts to register a plug-in and
// to count dismissed overlays. It leaves Initialize to the test, since packages have to be on disk
// before the scan.
class PluginHostUnitTest : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    manager_->SetIllustratorCollector(collector_);
  }
  std::shared_ptr<RecordingRegisteredPlugin> Register(const std::string& guid, std::uint32_t pid,
                                                      const std::string& path) {
    // Appending directly skips the signature check and the renderer's registration, so a GUID
    // without a package works too and the count of "registerPlugin" calls is unchanged. Each
    // record gets a random session GUID, so two registrations can be told apart.
    auto record =
        std::make_shared<RecordingRegisteredPlugin>(impl(), impl().HostClock(), GUID::FromString(guid),
                                                    GUID::FromRandom(), pid, path);
    impl().RegisteredPlugins().Append(record);
    return record;
  }
  // A dismissed overlay shows up as a dispatched Timeout request. The comparison adds 1 for a
  // request of the given plug-in and 0 for another's.
  std::size_t Hidden(const std::string& plugin) const {
    std::size_t count = 0;
    for (const auto& call : renderer_->CallsOf("dispatch", VaridivoRequest::Timeout)) count += call.plugin == plugin;
    return count;
  }

  std::shared_ptr<RecordingCollector> collector_ = std::make_shared<RecordingCollector>();
};

// ---- registry

TEST_F(PluginHostUnitTest, ScanKeepsThePluginsFolderPackageOfADuplicateGUIDAndSkipsBadFolders) {
  Sign(WritePackage(PluginsFolder(), kSignedGUID, "Sketcher", kSketcher));
  // The same GUID as the package above but in the SDK folder. The plug-ins folder's package must
  // stay, so "Impostor" may not appear in the list.
  WritePackage(SDKFolder(), kSignedGUID, "Impostor", kSketcher);
  WritePackage(SDKFolder(), kUnsignedGUID, "Doodler", kSketcher);
  // This folder's name is no GUID and the next entry is no folder at all. Neither may end the
  // scan, and together they account for a single caught exception in the log.
  Write(SDKFolder() + "/not-a-guid/Manifest/info.json", "{}");
  Write(SDKFolder() + "/loose-file", "");
  Initialize();

  // The plug-ins folder's packages come first in the list and the SDK folder's after them. The
  // signed package is native and white-listed, the unsigned one neither.
  const PluginList plugins = impl().GetPluginList();
  ASSERT_EQ(plugins.size(), 2u);
  EXPECT_EQ(plugins[0]->PluginName(), "Sketcher");
  EXPECT_TRUE(plugins[0]->isNative());
  EXPECT_TRUE(plugins[0]->isWhiteListed());
  EXPECT_EQ(plugins[1]->PluginName(), "Doodler");
  EXPECT_FALSE(plugins[1]->isNative());
  EXPECT_FALSE(plugins[1]->isWhiteListed());
  EXPECT_EQ(log_.Count("Duplicate GUID already exists for different application"), 1u);
  EXPECT_EQ(log_.Count("Accumulated a total of 2 plugins after scanning the directory '" + SDKFolder() + "'."), 1u);
  EXPECT_EQ(log_.CountStartingWith("Caught exception trying to create Plugin obj. Exception report: "), 1u);
}

// A first start (no SDK folder yet) says so and names the folder, as no fault; a folder
// that cannot be read is a fault, named with its reason.
TEST_F(PluginHostUnitTest, AMissingFolderIsNamedAsNoFaultAndAnUnreadableOneAsOne) {
  struct Case {
    const char* name;
    std::function<void(const std::string& folder)> make;
    // Levels 0 and 1 count as faults in this test; 2 is the level of a plain notice.
    unsigned level;
    std::string line;
  };
  const Case cases[] = {
      {"not there", [](const std::string& folder) { std::filesystem::remove_all(folder); }, 2,
       "No plugins folder at '" + SDKFolder() + "' yet: no plugins from there"},
      {"a file in its place",
       [this](const std::string& folder) {
         // The folder has to go first, as a file cannot be written under the name of an existing
         // folder. After the first case it is already gone, and remove_all accepts that.
         std::filesystem::remove_all(folder);
         Write(folder, "");
       },
       0, "Cannot read the plugins folder '" + SDKFolder() + "' (Not a directory): no plugins from there"},
  };
  Sign(WritePackage(PluginsFolder(), kSignedGUID, "Sketcher", kSketcher));
  Initialize();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(SDKFolder());
    // Taken before the new scan, so that the difference below covers this scan alone and not
    // faults logged by Initialize or the case before.
    const std::size_t faults = log_.CountAtLevel(0) + log_.CountAtLevel(1);
    impl().BuildPluginList();
    // Has to be an ASSERT: the next line dereferences what Find returns for this text.
    ASSERT_EQ(log_.Count(c.line), 1u);
    EXPECT_EQ(log_.Find(c.line)->level, c.level);
    // The line is the scan's only fault, if it is one.
    EXPECT_EQ(log_.CountAtLevel(0) + log_.CountAtLevel(1) - faults, c.level <= 1 ? 1u : 0u);
    // The other folder's plug-ins are read all the same.
    EXPECT_EQ(impl().GetPluginList().size(), 1u);
  }
}

// A version 2 package that reports another API version, as a newer one would.
class ReportingVersion : public PluginV2 {
 public:
  // The folder is read as usual and just the reported version is replaced, so a test can present
  // an otherwise valid signed package as 2.1.
  ReportingVersion(GUID guid, const std::string& folder, std::string version)
      : PluginV2(guid, folder), version_(std::move(version)) {}
  std::string apiVersion() const override { return version_; }

 private:
  std::string version_;
};

TEST_F(PluginHostUnitTest, SignatureCheckFollowsTheAPIVersion) {
  const std::string package = WritePackage(PluginsFolder(), kSignedGUID, "Sketcher", kSketcher,
                                           ToolsOf("Brush", "Size"), {{"api_version", "2.05"}});
  Sign(package);
  // There is no "info.json" here, which makes the factory choose version 1. The package is signed
  // below in spite of the constant's name.
  Write(PluginsFolder() + "/" + kUnsignedGUID + "/Manifest/defaults.json", R"({"info": {"name": "Old"}})");
  Write(PluginsFolder() + "/" + kUnsignedGUID + "/Manifest/tools.json", R"({"tools": []})");
  Sign(PluginsFolder() + "/" + kUnsignedGUID);
  Initialize();
  const GUID v2 = GUID::FromString(kSignedGUID);
  struct Row {
    const char* what;
    IPlugin::Ptr plugin;
    bool verified;
  };
  // The first two rows use the same signed folder, so the failure of the second can come only from
  // the version it reports. The last row checks that a null plug-in gives false and a log line
  // instead of a crash.
  const Row rows[] = {
      {"2.05 by manifest.sig", std::make_shared<PluginV2>(v2, PluginsFolder()), true},
      {"2.1 unsupported", std::make_shared<ReportingVersion>(v2, PluginsFolder(), "2.1"), false},
      {"1.0 by defaults.json.sig", PluginFactory::CreatePlugin(GUID::FromString(kUnsignedGUID), PluginsFolder()), true},
      {"no package", nullptr, false},
  };
  // The plug-ins are passed in directly and do not come from the scanned list, so the check has to
  // find the signature from the object itself.
  for (const Row& row : rows) EXPECT_EQ(impl().VerifySignedPlugin(row.plugin), row.verified) << row.what;
  EXPECT_TRUE(log_.Has("Failed to verify signed plugin because its api_version is unsupported. Plugin's reported "
                       "api_version: 2.1"));
  EXPECT_TRUE(log_.Has("Cannot verify manifest signature of a NULL plugin"));
}

TEST_F(PluginHostUnitTest, RegisteredLookupsPreferTheProcessId) {
  Initialize();
  const auto byPath = Register(kSignedGUID, 10, kSketcher);
  const auto byProcess = Register(kUnsignedGUID, 20, kOtherApplication);
  const RegisteredPluginList& list = impl().RegisteredPlugins();
  struct Row {
    std::uint32_t pid;
    std::string path;
    std::shared_ptr<RegisteredPlugin> found;
  };
  // Process 20 wins over the path, which belongs to the other record. Process 30 is unknown, so
  // the path decides, and it must match in case: the upper-case path finds nothing. Process 10 is
  // found although the path is another plug-in's.
  const Row rows[] = {{20, kSketcher, byProcess}, {30, kSketcher, byPath}, {30, "/OPT/SKETCHER/BIN/SKETCHER", nullptr},
                      {10, kOtherApplication, byPath}};
  for (const Row& row : rows)
    EXPECT_EQ(list.FindByProcessIdentifierOrExecutablePath(row.pid, row.path), row.found) << row.pid << row.path;
  // This lookup needs both parts to match. The GUID is registered, but under another application,
  // so the answer is null and there is no fallback.
  EXPECT_EQ(list.FindByPluginGUIDandApplication(GUID::FromString(kSignedGUID), kOtherApplication), nullptr);
  EXPECT_EQ(list.FindByPluginGUIDandApplication(GUID::FromString(kUnsignedGUID), kOtherApplication), byProcess);
}

TEST_F(PluginHostUnitTest, NativePluginsRegisterWhenSignedAndUnregisterByGUID) {
  Sign(WritePackage(PluginsFolder(), kSignedGUID, "Sketcher", kSketcher));
  WritePackage(SDKFolder(), kUnsignedGUID, "Doodler", kSketcher);
  Initialize();
  NativeRecorder refused;
  // Refused because the package carries no signature, although its GUID is known and the path is
  // the one it serves.
  EXPECT_FALSE(manager_->RegisterNativePlugin(GUID::FromString(kUnsignedGUID), kSketcher, &refused));
  EXPECT_TRUE(log_.Has(std::string("Unsigned native plugin will not be registered: ") + kSketcher));

  auto* native = new NativeRecorder;
  ASSERT_TRUE(manager_->RegisterNativePlugin(GUID::FromString(kSignedGUID), kSketcher, native));
  EXPECT_EQ(native->GetEvents(), &impl());
  // The session GUID is made at registration. The plug-in object, the host's lookup and the
  // renderer's request must all carry the same one, or later calls could not be matched to this
  // registration.
  const GUID session = manager_->SessionGUIDForPluginGUID(GUID::FromString(kSignedGUID));
  EXPECT_EQ(native->sessionGUID_, session);
  ASSERT_EQ(renderer_->CallsOf("registerPlugin").size(), 1u);
  EXPECT_EQ(renderer_->CallsOf("registerPlugin")[0].session, session.ToString());
  // Taken from the tools file that WritePackage adds by default, with the tool "Brush" and its
  // option "Size"; the plug-in itself has set nothing.
  EXPECT_EQ(impl().RegisteredPlugins().entries()[0]->CurrentToolOption("Brush"), "Size");

  // Drops the registration request, so that the empty list below proves the failed call sent
  // nothing to the renderer.
  renderer_->Clear();
  const GUID unknown = GUID::FromString("00000000-1111-4222-8333-444444444444");
  EXPECT_FALSE(manager_->UnregisterNativePlugin(unknown));
  EXPECT_TRUE(log_.Has("Could not unregister native plugin with GUID: " + unknown.ToString() +
                       ". The plugin has not been registered."));
  EXPECT_TRUE(renderer_->Calls().empty());
  EXPECT_TRUE(manager_->UnregisterNativePlugin(GUID::FromString(kSignedGUID)));
  ASSERT_EQ(renderer_->CallsOf("unregisterPlugin").size(), 1u);
  EXPECT_EQ(renderer_->CallsOf("unregisterPlugin")[0].session, session.ToString());
  EXPECT_TRUE(impl().RegisteredPlugins().empty());
  // Once unregistered, the GUID has no session left and the lookup answers with the empty GUID.
  EXPECT_EQ(manager_->SessionGUIDForPluginGUID(GUID::FromString(kSignedGUID)), GUID::Empty());
}

TEST_F(PluginHostUnitTest, GlobalPackageIsRegisteredWithTheRendererAtInitialisation) {
  // The application is empty because this package belongs to no single one. Nobody registers it:
  // Initialize alone must lead to the request checked below.
  Sign(WritePackage(PluginsFolder(), kGlobalGUID, "Global", ""));
  Initialize();
  const auto registrations = renderer_->CallsOf("registerPlugin");
  ASSERT_EQ(registrations.size(), 1u);
  EXPECT_EQ(registrations[0].plugin, kGlobalGUID);
  // The global package uses its own GUID as its session, where other registrations get a separate
  // session GUID.
  EXPECT_EQ(registrations[0].session, kGlobalGUID);
  EXPECT_EQ(registrations[0].applicationPath, "");
  EXPECT_EQ(registrations[0].toolsManifestPath, PluginsFolder() + "/" + kGlobalGUID + "/Manifest/tools_6b350.json");
  EXPECT_EQ(manager_->getVaridivo(), impl().getVaridivo());
  EXPECT_TRUE(manager_->getVaridivo());
}

// ---- activation

TEST_F(PluginHostUnitTest, ActivationFollowsTheForegroundPath) {
  Sign(WritePackage(PluginsFolder(), kLightroomGUID, "Lightroom", kLightroom));
  Initialize();
  const auto sketcher = Register(kSignedGUID, 10, kSketcher);
  const auto lightroom = Register(kLightroomGUID, 20, kLightroom);
  const auto illustrator = Register(kIllustratorGUID, 30, kIllustrator);
  struct Row {
    const char* what;
    std::string path;
    std::uint32_t pid;
    std::vector<std::string> sketcher, lightroom, illustrator;
    std::vector<std::string> collector;
    // A running total, since the renderer is not cleared between rows. It rises to 1 when
    // Lightroom comes to the front and stays there when the same path is reported again with
    // process 21.
    std::size_t lightroomRegistrations;  // renewed overlay registrations so far
  };
  // All records are told about every switch, with the foreground process id: in the first row the
  // path activates the record of process 10 with "activate 99". In the fourth row process 30 finds
  // Illustrator, so its cleanup runs with the registered path, yet its record is told to
  // deactivate because "/opt/other" is not that path.
  const Row rows[] = {
      {"by path", kSketcher, 99, {"activate 99"}, {"deactivate 99"}, {"deactivate 99"}, {"stop"}, 0},
      {"Lightroom comes to the front", kLightroom, 20, {"deactivate 20"}, {"activate 20"}, {"deactivate 20"}, {"stop"}, 1},
      {"the same path again", kLightroom, 21, {"deactivate 21"}, {"activate 21"}, {"deactivate 21"}, {"stop"}, 1},
      {"found by process, not by path", "/opt/other", 30, {"deactivate 30"}, {"deactivate 30"}, {"deactivate 30"},
       {"collect /opt/illustrator/bin/illustrator", "start"}, 1},
      {"no plug-in", "/opt/other2", 77, {"deactivate 77"}, {"deactivate 77"}, {"deactivate 77"}, {"stop"}, 1},
  };
  for (const Row& row : rows) {
    // Each row lists just the calls of its own switch, so the records and the collector start
    // empty.
    for (auto* record : {sketcher.get(), lightroom.get(), illustrator.get()}) record->told.clear();
    collector_->calls.clear();
    manager_->ApplicationDidGoToForeground(row.path, row.pid);
    EXPECT_EQ(sketcher->told, row.sketcher) << row.what;
    EXPECT_EQ(lightroom->told, row.lightroom) << row.what;
    EXPECT_EQ(illustrator->told, row.illustrator) << row.what;
    EXPECT_EQ(collector_->calls, row.collector) << row.what;
    EXPECT_EQ(renderer_->CallsOf("registerPlugin").size(), row.lightroomRegistrations) << row.what;
  }
  // Every switch dismissed the overlay of the plug-in in front before it, else the global one.
  EXPECT_EQ(Hidden(kGlobalGUID), 1u);
  // Before the five switches these were in front: nothing, Sketcher, Lightroom, Lightroom again
  // and Illustrator. That makes 1 for the global overlay, then 1, 2 and 1, which adds up to the 5
  // dispatches below.
  EXPECT_EQ(Hidden(kSignedGUID), 1u);
  EXPECT_EQ(Hidden(kLightroomGUID), 2u);
  EXPECT_EQ(Hidden(kIllustratorGUID), 1u);
  EXPECT_EQ(renderer_->CallsOf("dispatch").size(), 5u);
}

TEST_F(PluginHostUnitTest, IllustratorsCleanupGoesOnlyToTheCollectorItsHostWasHanded) {
  Initialize();
  // A second host on the same loop that never gets SetIllustratorCollector. Its cleanup must not
  // reach the collector of the fixture's host.
  PluginManager other{host_clock::MonotonicMilliseconds, loop_};
  // Built by hand because Register would tie the record to the fixture's host and put it in that
  // host's registry.
  other.impl().RegisteredPlugins().Append(std::make_shared<RecordingRegisteredPlugin>(
      other.impl(), other.clock(), GUID::FromString(kIllustratorGUID), GUID::FromRandom(), 30, kIllustrator));
  other.ApplicationDidGoToForeground(kIllustrator, 30);
  EXPECT_TRUE(collector_->calls.empty()) << "a host handed no collector reached another host's";
  Register(kIllustratorGUID, 30, kIllustrator);
  manager_->ApplicationDidGoToForeground(kIllustrator, 30);
  EXPECT_EQ(collector_->calls, (std::vector<std::string>{"collect /opt/illustrator/bin/illustrator", "start"}));
}

TEST_F(PluginHostUnitTest, EnablingChangesOnlyWhatDiffers) {
  Sign(WritePackage(PluginsFolder(), kSignedGUID, "Sketcher", kSketcher));
  Initialize();
  const auto plugin = Register(kSignedGUID, 10, kSketcher);
  // The tool and its option are set beforehand so that enabling again has a state to send. The
  // last row expects exactly this pair in "changeToolOption".
  plugin->SetToolOption("Brush", "Size");
  plugin->SetCurrentToolId("Brush");
  struct Row {
    bool enable;
    std::vector<std::string> told;
    std::size_t registrations, toolChanges;
    bool noChangeLogged;
  };
  // The rows build on each other. A fresh registration is enabled, so the first "enable" changes
  // nothing; then it is disabled, disabled again without effect, and enabled, which alone
  // registers with the renderer and sends the tool once more.
  const Row rows[] = {{true, {}, 0, 0, true}, {false, {"disable"}, 0, 0, false}, {false, {}, 0, 0, true},
                      {true, {"enable"}, 1, 1, false}};
  for (const Row& row : rows) {
    plugin->told.clear();
    renderer_->Clear();
    // Log lines stay from row to row, so a row has logged "No change" only if the count rises
    // above this one.
    const std::size_t noChange = log_.CountStartingWith("===> Enable plugin - was: ");
    // False is expected in every row, with or without a change, so the result does not tell
    // whether anything was switched.
    EXPECT_FALSE(manager_->EnablePlugin(GUID::FromString(kSignedGUID), row.enable));
    EXPECT_EQ(plugin->told, row.told) << row.enable;
    EXPECT_EQ(plugin->isEnabled(), row.enable);
    EXPECT_EQ(renderer_->CallsOf("registerPlugin").size(), row.registrations) << row.enable;
    EXPECT_EQ(renderer_->CallsOf("changeToolOption").size(), row.toolChanges) << row.enable;
    EXPECT_EQ(log_.CountStartingWith("===> Enable plugin - was: ") > noChange, row.noChangeLogged) << row.enable;
  }
  EXPECT_TRUE(log_.Has("===> Enable plugin - was: ENABLED requested: ENABLED. No change."));
  // The renderer was last cleared at the start of the final row, so the first entry is the request
  // made by enabling again.
  const auto change = renderer_->CallsOf("changeToolOption")[0].request;
  EXPECT_EQ(change.tool, "Brush");
  EXPECT_EQ(change.option, "Size");
}

TEST_F(PluginHostUnitTest, DeveloperModeSwitchesOnlyPluginsThatAreNotWhiteListed) {
  Sign(WritePackage(PluginsFolder(), kSignedGUID, "Sketcher", kSketcher));
  WritePackage(SDKFolder(), kUnsignedGUID, "Doodler", kOtherApplication);
  Initialize();
  const auto signedPlugin = Register(kSignedGUID, 10, kSketcher);
  const auto unsignedPlugin = Register(kUnsignedGUID, 20, kOtherApplication);
  struct Row {
    bool on;
    bool unsignedEnabled;
  };
  // Registrations start enabled, so the first row already has an effect: switching the mode off
  // disables the unsigned plug-in. The next row brings it back, and the last takes it away again.
  for (const Row& row : {Row{false, false}, Row{true, true}, Row{false, false}}) {
    manager_->EnableDeveloperMode(row.on);
    EXPECT_EQ(manager_->isDeveloperMode(), row.on);
    EXPECT_EQ(unsignedPlugin->isEnabled(), row.unsignedEnabled) << row.on;
    EXPECT_TRUE(signedPlugin->isEnabled()) << row.on;
  }
  // Stronger than checking the state: the white-listed plug-in was not even told to enable,
  // although it was enabled all along.
  EXPECT_TRUE(signedPlugin->told.empty());
  // Developer mode is off after the loop, and still enabling the profiles switches the unsigned
  // plug-in on.
  manager_->ProfilesEnabled(true);
  EXPECT_TRUE(unsignedPlugin->isEnabled());
}

TEST_F(PluginHostUnitTest, DialKeyboardConnectionResendsRatchetAndDisconnectionDismisses) {
  Initialize();
  // Set by hand so that the reset is visible: connecting the keyboard must clear it, or the
  // ratchet mode would count as already sent to the newly connected device.
  impl().setRatchetModeSent(true);
  manager_->DeviceConnected(0x6B350, true);
  EXPECT_FALSE(impl().ratchetModeSent());
  EXPECT_TRUE(log_.Has("Model 0x0006b350 Connected"));
  EXPECT_EQ(Hidden(kGlobalGUID), 0u);
  manager_->DeviceConnected(0x6B350, false);
  // No application has come to the front in this test, so the overlay dismissed is the global one.
  EXPECT_EQ(Hidden(kGlobalGUID), 1u);
  EXPECT_TRUE(log_.Has("Model 0x0006b350 Disconnected"));
}

// ---- tool state

TEST_F(PluginHostUnitTest, DefaultOptionsComeFromEachModelsToolsInOrder) {
  const std::string package = WritePackage(PluginsFolder(), kSignedGUID, "Sketcher", kSketcher);
  // The later model's default wins; an empty option list ends that model's tools.
  Write(package + "/Manifest/defaults_b023.json", "{}");
  // "Brush" gives "Flow" for this model, and "Eraser" with its empty list ends the reading, so
  // "Smudge" never gets "Strength".
  Write(package + "/Manifest/tools_b023.json", R"({"tools": [
    {"name": "Brush", "tool_options": [{"name": "Flow"}]},
    {"name": "Eraser", "tool_options": []},
    {"name": "Smudge", "tool_options": [{"name": "Strength"}]}]})");
  Write(package + "/Manifest/defaults_4082.json", "{}");  // a model without a tools file
  Sign(package);
  Initialize();
  auto* native = new NativeRecorder;
  ASSERT_TRUE(manager_->RegisterNativePlugin(GUID::FromString(kSignedGUID), kSketcher, native));
  const auto& plugin = impl().RegisteredPlugins().entries()[0];
  // Model 0xb023 first sets "Flow", then 0x6b350 overwrites it with "Size" from the default tools
  // file.
  EXPECT_EQ(plugin->CurrentToolOption("Brush"), "Size");  // 0x6b350 comes after 0xb023
  EXPECT_EQ(plugin->CurrentToolOption("Eraser"), "");
  EXPECT_EQ(plugin->CurrentToolOption("Smudge"), "");
  EXPECT_EQ(plugin->CurrentToolId(), "");
  // One for the empty option list of 0xb023 and one for 0x4082, which has no tools file. Neither
  // keeps the remaining model from being read or the registration from succeeding.
  EXPECT_EQ(log_.CountStartingWith("Caught RapidJsonUtils Exception: "), 2u);
}

TEST_F(PluginHostUnitTest, ToolUpdatesShowTheFirstOptionForTheForegroundPlugin) {
  Initialize();
  const auto front = Register(kSignedGUID, 10, kSketcher);
  const auto other = Register(kUnsignedGUID, 20, kOtherApplication);
  manager_->ApplicationDidGoToForeground(kSketcher, 10);
  using Value = ToolUpdateMessage::ToolValue;
  auto number = [](float n) {
    Value value;
    value.kind = Value::Number;
    value.number = n;
    return value;
  };
  auto text = [](const std::string& t) {
    Value value;
    value.kind = Value::Text;
    value.text = t;
    return value;
  };
  struct Row {
    const char* what;
    std::string tool;
    ToolUpdateMessage::ToolOptions options;
    std::string option, value;
  };
  // Just one option is shown however many are sent: "Flow" sorts before "Size". 12.4 is shown as
  // "12". In the last row the tool's name is matched without regard to case, and the value 3 is
  // replaced by the unsupported text.
  const Row rows[] = {
      {"a number without decimals", "Brush", {{"Size", number(12.4f)}}, "Size", "12"},
      {"the smaller option name", "Brush", {{"Size", number(1)}, {"Flow", text("soft")}}, "Flow", "soft"},
      {"no value", "Brush", {{"Size", Value()}}, "Size", kUnsupportedText},
      {"an unsupported tool", "unSUPPORTED", {{"Size", number(3)}}, "Size", kUnsupportedText},
  };
  for (const Row& row : rows) {
    renderer_->Clear();
    // Sent by the other plug-in: shown for the one in front.
    impl().HandleToolUpdateMessage(ToolUpdateMessage(other->SessionGUID(), row.tool, row.options, "play"));
    // The update is a job on the loop; without this run the renderer would have no request yet.
    loop_.runUntilIdle();
    const auto updates = renderer_->CallsOf("dispatch", VaridivoRequest::UpdateOptionValue);
    ASSERT_EQ(updates.size(), 1u) << row.what;
    EXPECT_EQ(updates[0].plugin, kSignedGUID) << row.what;
    EXPECT_EQ(updates[0].session, front->SessionGUID().ToString()) << row.what;
    EXPECT_EQ(updates[0].request.option, row.option) << row.what;
    EXPECT_EQ(updates[0].request.value, row.value) << row.what;
  }
  // One task for each of the four rows. It runs for the plug-in in front, not for the sender of
  // the message.
  EXPECT_EQ(handler_.executedTasks.size(), 4u);
  EXPECT_EQ(handler_.executedTasks[0], std::string(kSignedGUID) + " play");

  // Without options, or without a plug-in in front, nothing happens, not even the task.
  renderer_->Clear();
  impl().HandleToolUpdateMessage(ToolUpdateMessage(front->SessionGUID(), "Brush", {}, "play"));
  manager_->ApplicationDidGoToForeground("/opt/nothing", 5);
  // Leaving Sketcher dismisses its overlay. That request is dropped here, as the check below wants
  // an empty list.
  renderer_->Clear();
  impl().HandleToolUpdateMessage(ToolUpdateMessage(front->SessionGUID(), "Brush", {{"Size", number(2)}}, "play"));
  loop_.runUntilIdle();
  EXPECT_TRUE(renderer_->Calls().empty());
  EXPECT_EQ(handler_.executedTasks.size(), 4u);
}

TEST_F(PluginHostUnitTest, ToolChangesAfterARestartAreSkipped) {
  Initialize();
  impl().StartServer();
  const auto plugin = Register(kSignedGUID, 10, kSketcher);
  impl().HandleToolChangeMessage(ToolChangeMessage(plugin->SessionGUID(), "Brush"));
  loop_.runUntilIdle();
  EXPECT_EQ(plugin->CurrentToolId(), "Brush");
  ASSERT_EQ(renderer_->CallsOf("changeToolOption").size(), 1u);

  // The job is queued but the loop is not run, so it is still waiting when the server stops.
  impl().HandleToolChangeMessage(ToolChangeMessage(plugin->SessionGUID(), "Eraser"));
  manager_->StopServer();
  // The old server must have ended before the next one starts; the wait is bounded so that a hang
  // fails the test.
  ASSERT_TRUE(impl().ServerEnded().Wait(kGuard));
  impl().StartServer();
  loop_.runUntilIdle();
  // The "Eraser" job was made at stop count 0 and runs at stop count 1, so it is skipped and the
  // tool stays as the first message left it. A new server start therefore does not revive old
  // jobs.
  EXPECT_EQ(plugin->CurrentToolId(), "Brush");
  EXPECT_TRUE(log_.Has("Skipping invalidated toolChangeJob (stop count 0 does not match current 1)."));
}

TEST_F(PluginHostUnitTest, AlignmentKeepsAnOfferedOptionElseTakesTheFirstOffered) {
  Sign(WritePackage(PluginsFolder(), kLightroomGUID, "Lightroom", kLightroom, nlohmann::json::parse(R"({"tools": [
    {"name": "library", "tool_options": [{"name": "rating", "enabled": true}]},
    {"name": "develop", "tool_options": [
      {"name": "exposure", "enabled": true}, {"name": "contrast", "enabled": false},
      {"name": "clarity", "enabled": false}]}]})")));
  Initialize();
  // The agent is asked about options for the last dial device, so model and unit have to be known
  // first. They come back in the query checked below, where 0x6B350 is written in decimal as
  // 439120.
  impl().SetLastDialDevice(0x6B350, 7);
  using Choice = PluginManager::EventHandler::ToolOptionEnabled;
  struct Row {
    const char* what;
    std::string current;
    std::vector<Choice> choices;
    std::string after;
    std::string tool;
  };
  // The agent's answer goes before the manifest, and the manifest fills in what is not named. In
  // the third row "exposure" is off and "contrast" on by the answer, while "clarity" is off by the
  // manifest, so the current "clarity" gives way to "contrast". With nothing on, the current
  // option stays and no tool is chosen.
  const Row rows[] = {
      {"the current option is offered", "exposure", {}, "exposure", ""},
      {"the user offers one other", "exposure", {{"exposure", false}, {"clarity", true}}, "clarity", "develop"},
      {"the manifest decides for unnamed options", "clarity", {{"exposure", false}, {"contrast", true}}, "contrast",
       "develop"},
      {"nothing is offered", "clarity", {{"exposure", false}}, "clarity", ""},
  };
  for (const Row& row : rows) {
    // A fresh registration for each row, so that its current tool is empty and a tool set by an
    // earlier row cannot pass for this one's.
    impl().RegisteredPlugins().Clear();
    const auto plugin = Register(kLightroomGUID, 20, kLightroom);
    plugin->SetToolOption("develop", row.current);
    handler_.toolOptions = row.choices;
    manager_->ToolOptionsChanged(kLightroom);
    EXPECT_EQ(plugin->CurrentToolOption("develop"), row.after) << row.what;
    EXPECT_EQ(plugin->CurrentToolId(), row.tool) << row.what;
  }
  EXPECT_EQ(handler_.optionQueries.back(), std::string("439120 7 ") + kLightroom + " develop");
  const std::size_t asked = handler_.optionQueries.size();
  // A change for another application's path must not lead to a question to the agent.
  manager_->ToolOptionsChanged(kSketcher);
  EXPECT_EQ(handler_.optionQueries.size(), asked);
  EXPECT_TRUE(log_.Has("The Lightroom plugin is not installed."));
}

TEST_F(PluginHostUnitTest, ToolOptionSetForTheForegroundPluginOnly) {
  Initialize();
  // Nothing is in front yet, so there is no plug-in to take the option: the call gives false and
  // logs the reason.
  EXPECT_FALSE(manager_->SetToolOption("Brush", "Flow"));
  EXPECT_TRUE(log_.Has("Could not find registered plugin for foreground application."));
  const auto plugin = Register(kSignedGUID, 10, kSketcher);
  manager_->ApplicationDidGoToForeground(kSketcher, 10);
  EXPECT_TRUE(manager_->SetToolOption("Brush", "Flow"));
  EXPECT_EQ(plugin->CurrentToolOption("Brush"), "Flow");
}

TEST_F(PluginHostUnitTest, RendererAsksToolOptionsOnTheMainThreadOnly) {
  Initialize();
  handler_.toolOptions = {{"exposure", true}, {"contrast", false}};
  const auto answer = impl().ToolOptionsEnabledArray("", kLightroom, "develop");
  EXPECT_EQ(answer, (std::vector<IVaridivoCallback::ToolOptionEnabled>{{"exposure", true}, {"contrast", false}}));
  std::vector<IVaridivoCallback::ToolOptionEnabled> offThread;
  // Joined at once, so the result can be read without a race. The query count of 1 below shows
  // that the call from the other thread was turned away before the agent was asked.
  std::thread([&] { offThread = impl().ToolOptionsEnabledArray("", kLightroom, "develop"); }).join();
  EXPECT_TRUE(offThread.empty());
  EXPECT_EQ(handler_.optionQueries.size(), 1u);
}

// ---- manifest queries

TEST_F(PluginHostUnitTest, ManifestValuesAndPaths) {
  const std::string package = WritePackage(PluginsFolder(), kSignedGUID, "Sketcher", kSketcher,
                                           nlohmann::json::parse(R"({"tools": [], "tasks": [
    {"name": "untagged"}, {"name": "grow", "mac_id": 23, "delay": 300, "repeat": "50"},
    {"name": "shrink", "mac_id": "24"}]})"));
  Sign(package);
  Initialize();
  const GUID guid = GUID::FromString(kSignedGUID);
  const GUID unknown = GUID::FromString("00000000-1111-4222-8333-444444444444");
  struct Row {
    const char* what;
    std::string manifest;
    GUID plugin;
    std::vector<std::string> path;
    bool found;
    int value;
  };
  // A step such as "[mac_id=23] delay" picks the array element whose member has that value and
  // then takes its "delay", here 300. The text "50" is read as the number 50. Every failure gives
  // 0 with `found` false, so 0 alone does not mean a missing value.
  const Row rows[] = {
      {"a selector", "tools.json", guid, {"tasks", "[mac_id=23] delay"}, true, 300},
      {"a text number", "tools.json", guid, {"tasks", "[mac_id=23] repeat"}, true, 50},
      {"another model", "tools.json", guid, {"tasks", "[mac_id=23] delay"}, false, 0},
      {"an empty path", "tools.json", guid, {}, false, 0},
      {"an object where an array is walked", "info.json", guid, {"info", "[name=x] y"}, false, 0},
      {"an unknown manifest", "other.json", guid, {"tasks"}, false, 0},
      {"an unknown plug-in", "tools.json", unknown, {"tasks", "[mac_id=23] delay"}, false, 0},
  };
  for (const Row& row : rows) {
    // Starts as the opposite of what is expected, so a call that leaves it untouched fails the
    // row.
    bool found = !row.found;
    // The model depends on the row's name, so renaming that row would silently test the wrong
    // model.
    const std::uint32_t model = std::string(row.what) == "another model" ? 0xB023 : 0x6B350;
    EXPECT_EQ(manager_->ManifestIntValue(row.manifest, model, row.plugin, row.path, found), row.value) << row.what;
    EXPECT_EQ(found, row.found) << row.what;
  }
  EXPECT_TRUE(log_.Has("Unknown manifest name: other.json"));
  EXPECT_TRUE(log_.Has("Could not find plugin: " + unknown.ToString()));
  EXPECT_TRUE(log_.Has("Caught RapidJsonUtils Exception: begin() only works with array types"));
  bool found = false;
  EXPECT_EQ(manager_->ManifestStringValue("info.json", 0, guid, {"info", "name"}, found), "Sketcher");
  EXPECT_TRUE(found);
  // The value exists but is a text, so asking for it as a bool counts as not found.
  EXPECT_FALSE(manager_->ManifestBoolValue("info.json", 0, guid, {"info", "name"}, found));
  EXPECT_FALSE(found);

  // A task without "mac_id" answers to the id 0. In the next line the text "24" matches the number
  // 24.
  EXPECT_EQ(manager_->TaskNameForTaskId(guid, 0x6B350, 0), "untagged");
  EXPECT_EQ(manager_->TaskNameForTaskId(guid, 0x6B350, 24), "shrink");
  EXPECT_EQ(manager_->TaskNameForTaskId(guid, 0x6B350, 25), "");
  EXPECT_TRUE(log_.Has("Could not find taskId: 25 for plugin: " + guid.ToString()));
  EXPECT_EQ(manager_->TaskNameForTaskId(guid, 0xB023, 23), "");
  EXPECT_EQ(manager_->ManifestFilePath(0x6B350, "tools.json", guid), package + "/Manifest/tools_6b350.json");
  EXPECT_EQ(manager_->ManifestFilePath(0x6B350, "defaults.json", guid), package + "/Manifest/defaults_6b350.json");
  // "info.json" is the same for all models, so its name gets no model suffix, while the two above
  // become "tools_6b350.json" and "defaults_6b350.json".
  EXPECT_EQ(manager_->ManifestFilePath(0, "info.json", guid), package + "/Manifest/info.json");
  EXPECT_EQ(manager_->ManifestFilePath(0xB023, "tools.json", guid), "");
  // The name is not simply joined to the folder: one with a path in it gives an empty result, as
  // does a model without files.
  EXPECT_EQ(manager_->ManifestFilePath(0, "../info.json", guid), "");
  EXPECT_EQ(manager_->getPublisherNameForPluginGUID(guid), "Made-up Tools");
  EXPECT_EQ(manager_->getVersionForPluginGUID(guid), "1.2.3");
  EXPECT_EQ(manager_->getPublisherNameForPluginGUID(unknown), "Unknown");
  EXPECT_EQ(manager_->getVersionForPluginGUID(unknown), "Unknown");
  EXPECT_EQ(manager_->PluginGalleryPath(guid), package + "/Gallery");
  EXPECT_TRUE(manager_->isWhiteListedPluginGUID(guid));
  EXPECT_FALSE(manager_->isWhiteListedPluginGUID(unknown));
}

TEST_F(PluginHostUnitTest, LanguagesPathOfAnUnknownPluginInDeveloperMode) {
  Initialize();
  const GUID unknown = GUID::FromString("00000000-1111-4222-8333-444444444444");
  // An unknown plug-in has no languages path as long as developer mode is off.
  EXPECT_EQ(manager_->PluginLanguagesPath(unknown), "");
  manager_->EnableDeveloperMode(true);
  // In developer mode the path is put together from the SDK folder and the GUID, although no such
  // package was written. It ends with a slash.
  EXPECT_EQ(manager_->PluginLanguagesPath(unknown), SDKFolder() + "/" + unknown.ToString() + "/Languages/");
}

TEST_F(PluginHostUnitTest, PluginsServingAPathAndTheirProfiles) {
  // The package names two paths for itself, the second with a name suffix, so it yields two
  // profiles.
  Sign(WritePackage(PluginsFolder(), kSignedGUID, "Sketcher", kSketcher, ToolsOf("Brush", "Size"),
                    {{"mac_paths", {{{"path", kSketcher}}, {{"path", "/opt/sketcher/bin/sketcher-beta"}, {"name_suffix", " Beta"}}}}}));
  WritePackage(SDKFolder(), kUnsignedGUID, "Doodler", kOtherApplication);
  Initialize();
  PluginManager::PluginInfo info;
  EXPECT_FALSE(manager_->HasPluginWithExecutablePath("", info));
  // The package exists and serves this path, but it is unsigned and developer mode is off. The
  // same question succeeds further down once the mode is on.
  EXPECT_FALSE(manager_->HasPluginWithExecutablePath(kOtherApplication, info));
  ASSERT_TRUE(manager_->HasPluginWithExecutablePath(kSketcher, info));
  EXPECT_EQ(info.name, "Sketcher");
  EXPECT_EQ(info.pluginGUID, GUID::FromString(kSignedGUID));
  EXPECT_TRUE(info.whiteListed);
  EXPECT_TRUE(info.native);
  manager_->EnableDeveloperMode(true);
  ASSERT_TRUE(manager_->HasPluginWithExecutablePath(kOtherApplication, info));
  EXPECT_EQ(info.name, "Doodler");
  EXPECT_FALSE(info.whiteListed);

  // Profiles of every package for the model, numbered on.
  struct Row {
    int index;
    bool found;
    std::string guid, path, name;
  };
  // The index runs on across packages: Sketcher's two paths take 0 and 1, Doodler takes 2, and 3
  // is past the end. Developer mode is still on from above. The name stays "Sketcher" for the
  // second path, without the suffix.
  const Row rows[] = {{0, true, kSignedGUID, kSketcher, "Sketcher"},
                      {1, true, kSignedGUID, "/opt/sketcher/bin/sketcher-beta", "Sketcher"},
                      {2, true, kUnsignedGUID, kOtherApplication, "Doodler"},
                      {3, false, "", "", ""}};
  for (const Row& row : rows) {
    // Declared anew for each row, so that in the last one the outputs are still empty when nothing
    // is found.
    GUID guid;
    std::string path, name;
    EXPECT_EQ(manager_->GetPluginProfileInfo(row.index, guid, 0x6B350, path, name), row.found) << row.index;
    EXPECT_EQ(path, row.path) << row.index;
    EXPECT_EQ(name, row.name) << row.index;
    EXPECT_EQ(row.found ? guid.ToString() : "", row.guid) << row.index;
  }
  GUID guid;
  std::string path, name, suffix;
  // No package here has files for model 0xB023, so even index 0 finds no profile.
  EXPECT_FALSE(manager_->GetPluginProfileInfo(0, guid, 0xB023, path, name));
  // This form counts within one plug-in, so 1 is Sketcher's second path. The suffix is handed out
  // separately, with its leading space kept.
  EXPECT_TRUE(manager_->GetPluginProfileInfo(GUID::FromString(kSignedGUID), 1, path, name, suffix));
  EXPECT_EQ(suffix, " Beta");
  EXPECT_EQ(manager_->GetProfileApplicationPathCount(GUID::FromString(kSignedGUID)), 2);
  // An unknown GUID counts as zero paths, so a caller looping up to the count does nothing.
  EXPECT_EQ(manager_->GetProfileApplicationPathCount(GUID::FromString("00000000-1111-4222-8333-444444444444")), 0);
}

}  // namespace
}  // namespace plugin_test
