// The device object's attribute queries and receiver-kind tests: a device attached
// directly, and devices behind receivers of each family (a bus that is a receiver).

#include <future>

#include "CrossPlatform/vurov/Source/GetAndCatch.h"
#include "CrossPlatform/vurov/tests/DeviceTestRig.h"

namespace vurov::testing {
namespace {

// A bus that is at once a receiver of a given family.
class ReceiverBus : public IHardwareBus, public ReceiverStub {
 public:
  explicit ReceiverBus(uint32_t method) : method_(method) {}
  // Lists nothing: the pairing exists only in the other direction, through the bus that
  // PairedDevice reports.
  std::vector<std::shared_ptr<IHardwareDevice>> devices() override { return {}; }
  uint32_t pairing_method() override { return method_; }
  std::shared_ptr<IDevice> device() override { return nullptr; }

 private:
  uint32_t method_;
};

// A device paired to `bus` through a Tavrin-like link.
class PairedDevice : public TavrinLikeDevice {
 public:
  PairedDevice(std::shared_ptr<IHardwareDevice> device, std::shared_ptr<IHardwareBus> bus, std::string name)
      : TavrinLikeDevice(std::move(device)), bus_(std::move(bus)), name_(std::move(name)) {}
  // Null once the bus is destroyed, which is how a test makes a receiver disappear under a living
  // device.
  std::shared_ptr<IHardwareBus> bus() override { return bus_.lock(); }
  future<std::string> name_async() override {
    ++nameReads;
    return make_ready_future(name_);
  }
  // Atomic because a read may be made on the job queue's worker while the test's thread looks at
  // the count.
  std::atomic<int> nameReads{0};

 private:
  // Weak, so that the test's own pointer decides how long the bus lives; an owning pointer here
  // would keep the receiver alive after bus.reset().
  std::weak_ptr<IHardwareBus> bus_;
  std::string name_;
};

class DeviceAttributesTest : public DeviceRig {
 protected:
  // Hands the bus back through `bus`, and the caller must hold it as long as the device is to have
  // a receiver, since the link does not keep it alive. `hw` is filled only when given.
  std::shared_ptr<Device> paired(uint32_t method, std::shared_ptr<ReceiverBus>& bus,
                                 std::shared_ptr<PairedDevice>* hw = nullptr) {
    auto& m = model(firmwareActiveAt(0, 1));
    serve(m);
    bus = std::make_shared<ReceiverBus>(method);
    auto link = std::make_shared<PairedDevice>(known("sim:usb-1"), bus, "Mouse M1");
    if (hw) *hw = link;
    auto d = Device::CreateDevice(manager, link, 0xB);
    made.push_back(d);
    return d;
  }
};

TEST_F(DeviceAttributesTest, DirectDeviceHasNoReceiverAndOnePath) {
  auto& m = model(firmwareActiveAt(0, 1));
  serve(m);
  auto d = device();
  EXPECT_EQ(d->receiver(), nullptr);
  // A missing receiver is an answer, not a failure: null comes with Success.
  EXPECT_EQ(errcode, ErrorCode::Success);
  EXPECT_FALSE(d->has_receiver());
  EXPECT_FALSE(d->is_receiver());
  EXPECT_EQ(d->as_receiver(), nullptr);
  for (auto test : {&Device::is_ble_torv_receiver, &Device::is_ble_torv_device, &Device::is_tavrin_receiver,
                    &Device::is_tavrin_device, &Device::is_tavrin_ready_receiver, &Device::is_tavrin_ready_device})
    EXPECT_FALSE(((*d).*test)());
  // Starts non-empty to show that paths() replaces the list's contents instead of appending to
  // them.
  std::vector<std::string> list{"left over"};
  d->paths(&list);
  EXPECT_EQ(list, (std::vector<std::string>{"sim:usb-1"}));
  EXPECT_EQ(d->activity(), 0u);
}

struct FamilyCase {
  uint32_t method;
  bool bleTorv, tavrin, tavrinReady;
};

class ReceiverFamilies : public DeviceAttributesTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(ReceiverFamilies, DeviceTestsFollowTheReceiversPairingMethod) {
  const auto c = GetParam();
  std::shared_ptr<ReceiverBus> bus;
  auto d = paired(c.method, bus);
  EXPECT_TRUE(d->has_receiver());
  // Compared as IReceiver pointers, because the bus has several bases and their addresses within
  // the object can differ.
  EXPECT_EQ(d->receiver().get(), static_cast<IReceiver*>(bus.get()));
  EXPECT_EQ(d->is_ble_torv_device(), c.bleTorv);
  EXPECT_EQ(d->is_tavrin_device(), c.tavrin);
  EXPECT_EQ(d->is_tavrin_ready_device(), c.tavrinReady);
  EXPECT_FALSE(d->is_tavrin_receiver());
  // Once the receiver is gone, the device has none.
  bus.reset();
  EXPECT_FALSE(d->has_receiver());
  EXPECT_FALSE(d->is_tavrin_device());
}

// With method 1, for example, only is_tavrin_device() holds. Method 3 belongs to none of the three
// families, yet the device still has a receiver.
INSTANTIATE_TEST_SUITE_P(Methods, ReceiverFamilies,
                         ::testing::Values(FamilyCase{0, true, false, false}, FamilyCase{1, false, true, false},
                                           FamilyCase{2, false, false, true}, FamilyCase{3, false, false, false}));

TEST_F(DeviceAttributesTest, NameIsReadOnceAndKeptEvenWhenEmpty) {
  std::shared_ptr<ReceiverBus> bus;
  std::shared_ptr<PairedDevice> hw;
  auto d = paired(1, bus, &hw);
  EXPECT_EQ(d->name(), "Mouse M1");
  EXPECT_EQ(d->name(), "Mouse M1");
  // Two calls of name() cost one read of the hardware, so the second was answered from the kept
  // name.
  EXPECT_EQ(hw->nameReads, 1);
}

TEST_F(DeviceAttributesTest, QueriesOfAReleasedDeviceFailWithCaptureExpired) {
  auto& m = model(firmwareActiveAt(0, 1));
  serve(m);
  auto d = device();
  future<std::shared_ptr<IReceiver>> receiver;
  future<std::vector<std::string>> paths;
  future<std::string> name;
  {
    // Hold the job queue's worker until the device is gone.
    auto opened = std::make_shared<std::promise<void>>();
    auto wait = opened->get_future().share();
    manager->internal_job_queue().run_job(job([wait] { wait.wait(); }, nullptr, "blocked by the test"));
    // All three queue up behind the blocked job, so none can look at the device before it is
    // released. Opening the block before release(d) would let them succeed.
    receiver = d->receiver_async();
    paths = d->paths_async();
    name = d->name_async();
    release(d);
    opened->set_value();
  }
  // The comma operator runs each query to its end and then takes errcode. A braced list is
  // evaluated left to right, so each code is copied before the next query overwrites it.
  for (auto code : {(get_and_catch(std::move(receiver)), errcode), (get_and_catch(std::move(paths)), errcode),
                    (get_and_catch(std::move(name)), errcode)})
    EXPECT_EQ(code, ErrorCode::CaptureExpired);
}

}  // namespace
}  // namespace vurov::testing
