// The library's facade over managers made from the test doubles.

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/Feature1D4BWirelessStatus.h"
#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "CrossPlatform/vurov/tests/ManagerTestFixture.h"
#include "Platform/hid/SimulatedBackend.h"

namespace vurov::manager_testing {
namespace {

using Strings = std::vector<std::string>;

class CVurovTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink captures this, so TearDown has to remove it before the fixture is gone. The lock is
    // there because one test calls the facade from a second thread, which may log as well.
    runtime_log::set_sink([this](const runtime_log::Record& record) {
      if (record.tag != "Vurov") return;
      std::lock_guard lock(mutex);
      traces.push_back(record.message);
    });
    world.fillHidBus = [](TestBus& bus, int) { bus.add("/usb/a", 0x4082, BusType::Unknown); };
  }
  void TearDown() override {
    // The facade goes down first, while the sink, the mutex and traces are still there for what it
    // logs. The sink is then taken away before those members are destroyed.
    facade.shutdown();
    runtime_log::set_sink({});
  }
  static Strings pathsOfDevices(const IIDeviceManager::DeviceList& list) {
    Strings paths;
    for (const auto& device : list) paths.push_back(device->path());
    return paths;
  }
  size_t traced(const std::string& message) {
    std::lock_guard lock(mutex);
    return static_cast<size_t>(std::count(traces.begin(), traces.end(), message));
  }

  // world and made are declared before the facade because its maker uses both, and members are
  // destroyed in reverse order.
  TestWorld world;
  std::atomic<int> made{0};
  // The maker runs when the facade first needs a manager, not when the facade is built; made
  // counts the runs.
  CVurov facade{[this]() -> std::shared_ptr<IDeviceManager> {
    ++made;
    return std::make_shared<DeviceManager>(world.services());
  }};
  std::mutex mutex;
  Strings traces;
};

TEST_F(CVurovTest, ReportsAndUnsubscriptionsCreateNoManager) {
  ManagerEvents events(world.journal);
  // An error is pending here, and even so reporting it makes no manager: the call is skipped and
  // leaves a trace.
  errcode = ErrorCode::Failure;
  facade.report_unreported_error("early");
  clear_last_error();
  facade.sentry_event(IIDeviceManager::SentryEvent::Severity{1}, IIDeviceManager::SentryEvent::Category{1}, "x", false);
  facade.manual_unsubscribe(static_cast<IIDeviceManager::ArrivalRemoval*>(&events));
  EXPECT_EQ(made, 0);
  EXPECT_EQ(traced("skipping CVurov::report_unreported_error"), 1u);
  EXPECT_EQ(traced("skipping CVurov::sentry_event"), 1u);
  EXPECT_EQ(traced("skipping CVurov::manual_unsubscribe"), 1u);
  // get_existing_impl hands out nothing when there is no manager, while is_active makes one, so
  // made goes from 0 to 1 here.
  EXPECT_FALSE(facade.get_existing_impl());
  EXPECT_TRUE(facade.is_active());
  EXPECT_EQ(made, 1);
  EXPECT_EQ(traced("creating cdevio DeviceManager"), 1u);
}

// Either thread may come first, and made would be 2 if both ran the maker. The join comes before
// the check so that the other call has finished.
TEST_F(CVurovTest, TwoFirstCallsAtOnceMakeOneManager) {
  std::thread other([&] { facade.swid(); });
  facade.swid();
  other.join();
  EXPECT_EQ(made, 1);
}

TEST_F(CVurovTest, ForwardsToTheManager) {
  EXPECT_TRUE(facade.config_set(ConfigItem::Usb, true));
  bool value = false;
  EXPECT_TRUE(facade.config_get(ConfigItem::Usb, &value));
  EXPECT_TRUE(value);
  EXPECT_TRUE(facade.config_default(ConfigItem::TavrinBrb));
  facade.swid(3);
  EXPECT_EQ(facade.swid(), 3u);
  EXPECT_EQ(pathsOfDevices(facade.devices()), Strings{"/usb/a"});
  EXPECT_TRUE(facade.set_active(false));
  EXPECT_TRUE(facade.persistent_data_directory("/tmp/d"));
  EXPECT_TRUE(static_cast<bool>(facade.internal_job_queue()));
}

TEST_F(CVurovTest, ShutdownWaitsForTheManagerAndRefusesEverythingAfterwards) {
  ASSERT_EQ(facade.devices().size(), 1u);
  facade.shutdown();
  // The manager's shutdown ran before shutdown() returned; the manager is gone.
  EXPECT_EQ(world.journal->with("shutdown "), Strings{"shutdown /usb/a"});
  // The uninit entry is waited for, unlike the shutdown entry, because it may still be on its way
  // when shutdown() returns.
  ASSERT_TRUE(world.journal->waitFor("uninit /usb/a"));  // the manager went
  EXPECT_EQ(world.journal->with("removal ").size(), 0u);  // nobody subscribed

  // Refusals take three forms from here on. Device lists come back empty, swid, is_active and the
  // futures throw, and config_set and persistent_data_directory return false. config_get and
  // config_default throw when called without an output pointer; with one they return false and
  // leave the value alone.
  EXPECT_TRUE(facade.devices().empty());
  EXPECT_EQ(errcode, ErrorCode::ShuttingDown);
  EXPECT_TRUE(facade.devices_on_bus(nullptr).empty());
  EXPECT_THROW(facade.swid(), VurovExceptionShuttingDown);
  EXPECT_THROW(facade.swid(4), VurovExceptionShuttingDown);
  EXPECT_THROW(facade.is_active(), VurovExceptionShuttingDown);
  EXPECT_THROW(facade.config_default(ConfigItem::Usb), VurovExceptionShuttingDown);
  EXPECT_THROW(facade.config_get(ConfigItem::Usb), VurovExceptionShuttingDown);
  EXPECT_THROW(facade.config_add_pellar_device(1, PellarDevice{}), VurovExceptionShuttingDown);
  EXPECT_THROW(facade.config_get_pellar_devices(), VurovExceptionShuttingDown);
  EXPECT_THROW(facade.devices_async().get(), VurovExceptionShuttingDown);
  EXPECT_THROW(facade.shutdown_async().get(), VurovExceptionShuttingDown);
  EXPECT_THROW(facade.config_set_async(ConfigItem::Usb, true).get(), VurovExceptionShuttingDown);
  EXPECT_THROW(facade.set_active_async(true).get(), VurovExceptionShuttingDown);
  EXPECT_FALSE(facade.persistent_data_directory("/tmp"));
  EXPECT_FALSE(facade.config_set(ConfigItem::Usb, true));
  bool untouched = true;
  EXPECT_FALSE(facade.config_get(ConfigItem::Usb, &untouched));
  EXPECT_FALSE(facade.config_default(ConfigItem::Usb, &untouched));
  EXPECT_TRUE(untouched);
  // set_active reports success even now, though its future form above throws.
  EXPECT_TRUE(facade.set_active(true));
  EXPECT_FALSE(std::shared_ptr<IDeviceManager>(facade));
  EXPECT_FALSE(std::shared_ptr<Producer<IIDeviceManager::ArrivalRemoval>>(facade));
  // With no manager to ask, the job queue falls back to the immediate executor.
  EXPECT_EQ(facade.internal_job_queue().get_executor_impl(), immediate().get_executor_impl());
  EXPECT_EQ(made, 1);
}

TEST_F(CVurovTest, ResetWithoutAManagerOnlyTraces) {
  // Unlike shutdown(), a reset leaves the facade able to make a new manager, as the next test
  // shows.
  facade.reset();
  EXPECT_EQ(traced("shutdown_async started"), 1u);
  EXPECT_EQ(traced("shutdown_async completed"), 1u);
  EXPECT_EQ(made, 0);
}

TEST_F(CVurovTest, SubscribingTwiceStartsTheBussesOnceAndResetDropsTheSubscription) {
  ManagerEvents events(world.journal);
  auto producer = std::shared_ptr<Producer<IIDeviceManager::ArrivalRemoval>>(facade);
  facade.manual_subscribe(static_cast<IIDeviceManager::ArrivalRemoval*>(&events), immediateExecutor());
  facade.manual_subscribe(static_cast<IIDeviceManager::ArrivalRemoval*>(&events), immediateExecutor());
  ASSERT_TRUE(world.journal->waitFor("arrival /usb/a"));
  EXPECT_EQ(facade.devices().size(), 1u);
  EXPECT_EQ(world.journal->with("create hid").size(), 1u);
  EXPECT_EQ(world.journal->with("arrival ").size(), 1u);
  // The test lets go of its producer so that it holds nothing of the first manager through the
  // reset.
  producer.reset();
  // After a reset the next manager starts without subscribers.
  facade.reset();
  // Clearing the journal keeps the first manager's arrival out of the last check.
  world.journal->clear();
  EXPECT_EQ(facade.devices().size(), 1u);
  EXPECT_EQ(made, 2);
  EXPECT_TRUE(world.journal->with("arrival ").empty());
}

// A manager with only what the platform back end needs: the rest fails.
class MinimalManager : public IDeviceManager {
 public:
  std::map<int32_t, PellarDevice> config_get_pellar_devices() override { return {}; }
  void sentry_event(SentryEvent::Severity, SentryEvent::Category, std::string, bool) override {}
  bool config_get(ConfigItem, bool* value) override {
    *value = false;
    return true;
  }
};

TEST(CVurovFailures, SetActiveIsTrueEvenWhenTheManagerFailsAndResetSurvivesAFailingShutdown) {
  CVurov facade([] { return std::make_shared<MinimalManager>(); });
  // Called on the manager itself, set_active fails with ErrorCode::Failure; the facade's own
  // set_active answers true for the same manager.
  EXPECT_FALSE(facade.getimpl()->set_active(true));
  EXPECT_EQ(errcode, ErrorCode::Failure);
  EXPECT_TRUE(facade.set_active(true));
  // MinimalManager overrides no shutdown of its own, and the facade must drop it all the same.
  facade.shutdown();
  EXPECT_FALSE(facade.get_existing_impl());
}

// The library's own maker makes its managers with the share of the retry delays the facade
// was made with (held to 1..100); without one, the whole delays. The share is the facade's
// own: another facade in the process, made with another share, keeps its own manager.
TEST(CVurovRetryDelays, TheLibrarysOwnManagerIsMadeWithTheShareGiven) {
  struct Case {
    std::optional<uint32_t> given;
    uint32_t made;
  };
  hid::SimulatedBackend backend;
  // A share of 0 is raised to 1 and one of 250 is cut to 100, so both ends of the range are met.
  for (const Case& c : {Case{std::nullopt, 100}, Case{25, 25}, Case{1, 1}, Case{0, 1}, Case{250, 100}}) {
    SCOPED_TRACE(c.given ? std::to_string(*c.given) : "none");
    // The optional lets each pass choose the constructor and build the facade in place, without a
    // copy or a move.
    std::optional<CVurov> facade;
    if (c.given)
      facade.emplace(backend, *c.given);
    else
      facade.emplace(backend);
    // Before the manager is made, the facade answers with the share it was made with.
    EXPECT_EQ(facade->retry_delay_percent(), c.made);
    EXPECT_FALSE(facade->get_existing_impl());
    CVurov other(backend, 50);
    // Both managers are held by shared pointers while they are compared, so neither address can be
    // reused for the other.
    const auto manager = facade->getimpl();
    const auto others = other.getimpl();
    ASSERT_TRUE(manager && others);
    EXPECT_NE(manager.get(), others.get());
    EXPECT_EQ(manager->retry_delay_percent(), c.made);
    EXPECT_EQ(others->retry_delay_percent(), 50u);
    // The one shut down leaves the other's manager as it was.
    other.shutdown();
    EXPECT_FALSE(other.get_existing_impl());
    EXPECT_EQ(facade->getimpl().get(), manager.get());
    EXPECT_EQ(facade->retry_delay_percent(), c.made);
    facade->shutdown();
  }
}

TEST(CVurovLinking, AProgramOnTheFacadeHasTheWirelessStatusFeature) {
  // The lookup goes by interface type and no feature object is made, so the id has to come from
  // what is linked into the program.
  EXPECT_EQ(Feature::id_from_type(FeatureProtocol::Vxr20, typeid(IFeature1D4BWirelessStatus)), 0x1D4B);
}

}  // namespace
}  // namespace vurov::manager_testing
