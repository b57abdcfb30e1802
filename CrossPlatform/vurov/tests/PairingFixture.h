/*
 * Gathers what a test causes into one ordered journal of short strings. A test drives a fake
 * channel, bus or Bluetooth object, the pairing bus or device reacts, and the channels and the
 * watcher write down what reached them; the test then compares Journal::take() with the list it
 * expects. The fixture owns one of each shared fake and makes the pairing bus from them on demand,
 * so items and listings that the bus should find at its creation are set first.
 */
#pragma once
// The pairing bus and its devices on fakes: data and monitor channels the test plugs, a bus
// beneath that lists them, Bluetooth busses and device objects whose state and events the
// test drives, a manager with the four pairing items and a job queue the test can drain,
// and a data folder of the test's own for the pairing cache file.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "CrossPlatform/vurov/Source/PairingBus.h"
#include "CrossPlatform/vurov/Source/PairingDevice.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "testing/vurov/FakeBluetooth.h"

namespace vurov::pairing_testing {

using Bytes = std::vector<Byte>;
using Strings = std::vector<std::string>;
using testing::FakeBluetoothBus;
using testing::FakeBluetoothDevice;

// What happened, in order, to every channel of a test and to the devices it follows.
class Journal {
 public:
  // Entries can come from the job queue and from a test's own threads, hence the lock here and in
  // take().
  void add(std::string entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
  }
  // Hands over the entries and leaves the journal empty under one lock, so none is lost or
  // returned twice, and a later call shows only what happened since.
  Strings take() {
    std::lock_guard lock(mutex_);
    return std::exchange(entries_, {});
  }

 private:
  std::mutex mutex_;
  Strings entries_;
};

// A channel that is always connected and whose writes always succeed, so a refusal seen in a test
// comes from the device above it. Its calls to open, close and write are journalled; `opens` and
// `survives` set what open() and the check after a timeout answer.
class FakeChannel : public IHardwareDevice {
 public:
  FakeChannel(std::shared_ptr<Journal> journal, std::string path, int32_t pid, BusType type)
      : journal_(std::move(journal)), path_(std::move(path)), pid_(pid), type_(type) {}

  bool connected() override { return true; }
  bool open() override {
    journal_->add("open " + path_);
    return opens;
  }
  void close() override { journal_->add("close " + path_); }
  future<void> write(Bytes report, bool) override {
    journal_->add("write " + path_ + " " + std::to_string(report.size()));
    return make_ready_future();
  }
  std::shared_ptr<IHardwareBus> bus() override { return nullptr; }
  std::string path() override { return path_; }
  int32_t pid() override { return pid_; }
  std::string name() override { return "Channel " + path_; }
  future<std::string> name_async() override { return make_ready_future(name()); }
  BusType bus_type() override { return type_; }
  int bus_port() override { return 0; }
  bool verify_connection_following_timeout() override { return survives; }
  FeatureProtocol feature_protocol() override { return FeatureProtocol::Pellpp; }

  void read(Bytes report) {
    const auto length = static_cast<uint32_t>(report.size());
    // The report is captured by value because a subscriber's executor may run the callback after
    // this call has returned.
    Producer<Read>::produce([report, length](Read* s) { s->onRead(report, 0, length); }, "FakeChannel::onRead");
  }
  void fastDisconnect() {
    Producer<FastDisconnect>::produce([](FastDisconnect* s) { s->onFastDisconnect(); }, "FakeChannel::onFastDisconnect");
  }
  // Lets a test see whether a device subscribed to the channel, how often, and whether it let go
  // again.
  unsigned readers() { return Producer<Read>::subscriptions_total(); }

  bool opens = true;
  bool survives = true;

 private:
  std::shared_ptr<Journal> journal_;
  const std::string path_;
  const int32_t pid_;
  const BusType type_;
};

class FakeBus : public IHardwareBus {
 public:
  std::vector<std::shared_ptr<IHardwareDevice>> devices() override {
    // A listing can fail in two ways: by throwing, or by returning with `listingError` in errcode,
    // in which case whatever `listing` holds is still returned.
    if (throws) throw VurovExceptionFailure("bus beneath failed");
    std::lock_guard lock(mutex);
    // Set on success too, so an error left by an earlier call is not taken for this one's.
    errcode = listingError;
    return listing;
  }
  std::vector<std::shared_ptr<IBluetoothBus>> hides_pairing() override {
    std::lock_guard lock(mutex);
    return bluetooth;
  }
  std::vector<std::shared_ptr<IHardwareBus>> secondary_busses() override {
    std::lock_guard lock(mutex);
    return secondaries;
  }
  // Only announces the device. `listing` stays as it is, so a test that wants devices() to agree
  // has to change it as well. The same goes for unplug().
  void plug(std::shared_ptr<IHardwareDevice> d) {
    produce([d](PlugUnplug* s) { s->onPlug(d); }, "FakeBus::onPlug");
  }
  void unplug(std::shared_ptr<IHardwareDevice> d) {
    produce([d](PlugUnplug* s) { s->onUnplug(d); }, "FakeBus::onUnplug");
  }
  unsigned subscribers() { return subscriptions_total(); }

  std::mutex mutex;
  std::vector<std::shared_ptr<IHardwareDevice>> listing;
  ErrorCode listingError = ErrorCode::Success;
  bool throws = false;
  std::vector<std::shared_ptr<IBluetoothBus>> bluetooth;
  std::vector<std::shared_ptr<IHardwareBus>> secondaries;
};

class FakeManager : public IDeviceManager {
 public:
  FakeManager() : queue_("pairing test jobs", job_queue_type::nonblocking, 1) { share_internal_job_queue(queue_); }
  // Stops the queue while `items` is still there for a job that calls config_get(); members are
  // destroyed after this body.
  ~FakeManager() override { queue_.stop(); }
  // An item not in `items` reads as false rather than as missing: the call itself succeeds either
  // way.
  bool config_get(ConfigItem item, bool* value) override {
    *value = items.count(item) != 0;
    return true;
  }
  std::map<int32_t, PellarDevice> config_get_pellar_devices() override { return {}; }
  void sentry_event(SentryEvent::Severity, SentryEvent::Category, std::string, bool) override {}
  void report_unreported_error(const char*) override {}
  // Waits until every job queued so far has run.
  void drain() {
    // Shared with the job, because the wait can end while set_value() is still returning on the
    // queue's thread; the job's copy keeps the promise alive until then.
    auto done = std::make_shared<std::promise<void>>();
    auto ran = done->get_future();
    executor(queue_).run_job(job([done] { done->set_value(); }, job::invoker::create(), "drain"));
    ran.wait();
  }
  std::set<ConfigItem> items;

 private:
  job_queue queue_;
};

// What a bus or device announces: "plug <path>", "unplug <path>", "power <0|1>",
// "connect <path>", "disconnect <path>", "fast-disconnect", "read <byte 0>".
class Watcher : public Subscriber<IIHardwareBus::PlugUnplug>,
                public Subscriber<IIHardwareDevice::Connect>,
                public Subscriber<IIHardwareDevice::FastDisconnect>,
                public Subscriber<IIHardwareDevice::Read> {
 public:
  explicit Watcher(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  void onPlug(std::shared_ptr<IHardwareDevice> d) override { journal_->add("plug " + d->path()); }
  void onUnplug(std::shared_ptr<IHardwareDevice> d) override { journal_->add("unplug " + d->path()); }
  void onPowerChange(bool standBy) override { journal_->add(std::string("power ") + (standBy ? "1" : "0")); }
  void onConnect(std::shared_ptr<IHardwareDevice> d) override { journal_->add("connect " + d->path()); }
  void onDisconnect(std::shared_ptr<IHardwareDevice> d) override { journal_->add("disconnect " + d->path()); }
  void onFastDisconnect() override { journal_->add("fast-disconnect"); }
  // Journals only the first byte, in decimal, and at() throws on an empty report.
  void onRead(Bytes r, uint32_t, uint32_t) override { journal_->add("read " + std::to_string(r.at(0))); }
  // Callbacks run at once, so a test can read the journal right after the event. The executor
  // holds `token_` weakly, and the token goes with the watcher.
  safe_executor at_once() { return immediate().weakref(token_); }

 private:
  std::shared_ptr<Journal> journal_;
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
};

class PairingFixture : public ::testing::Test {
 protected:
  PairingFixture() {
    beneath->bluetooth = {bluetooth};
    // mkdtemp() writes the folder's name over the X's, so this has to be a writable array and not
    // a pointer to a literal.
    char folder[] = "/tmp/corv-pairing-XXXXXX";
    // Ends in a slash because file names are appended to it directly.
    dataDir = std::string(mkdtemp(folder)) + "/";
  }
  ~PairingFixture() override {
    // The fixture lets go of the bus before its folder is removed. The overload with an error code
    // keeps a failed removal from throwing out of the destructor.
    bus.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
  }
  // Made on first use, with the items the test set.
  std::shared_ptr<PairingBus> theBus() {
    // follow() and listedPaths() come through here too, so whichever is called first fixes the
    // moment the bus is made.
    if (!bus) bus = std::make_shared<PairingBus>(manager, beneath);
    return bus;
  }
  // A new object on each call, even for a path used before; tests rely on this to tell a channel
  // from its successor.
  std::shared_ptr<FakeChannel> channel(std::string path, BusType type = BusType::Bluetooth, int32_t pid = 0xB023) {
    return std::make_shared<FakeChannel>(journal, std::move(path), pid, type);
  }
  // A Bluetooth device paired on `path` through radio "hci0" (none: "" pairs it nowhere).
  std::shared_ptr<FakeBluetoothDevice> pairedOn(const std::string& path, BusType type = BusType::Bluetooth,
                                                const std::string& radio = "hci0", const std::string& btPath = "") {
    // For "hid:1" the object gets the path "bt:hid:1" and the name "Paired hid:1" unless a path is
    // given. It is paired but not connected: a test that needs the connection calls
    // setConnected().
    auto btdev = std::make_shared<FakeBluetoothDevice>(btPath.empty() ? "bt:" + path : btPath, type, "Paired " + path);
    if (!radio.empty()) btdev->setPaired(radio, true);
    bluetooth->pair(path, btdev);
    return btdev;
  }
  void follow() { watcher.Subscriber<IIHardwareBus::PlugUnplug>::subscribe(theBus(), watcher.at_once()); }
  Strings listedPaths() {
    Strings out;
    for (const auto& d : theBus()->devices()) out.push_back(d->path());
    return out;
  }
  // A missing file gives the same empty text as an empty one.
  std::string cacheText() {
    std::string text;
    if (FILE* f = std::fopen((dataDir + "paired.xml").c_str(), "rb")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
      std::fclose(f);
    }
    return text;
  }
  void writeCache(const std::string& text) {
    FILE* f = std::fopen((dataDir + "paired.xml").c_str(), "wb");
    // Leaves only this function when it fails; the calling test goes on unless it checks for the
    // failure.
    ASSERT_TRUE(f);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }

  // Declared before `watcher`, which is initialised from it; members are initialised in the order
  // of declaration.
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::shared_ptr<FakeManager> manager = std::make_shared<FakeManager>();
  std::shared_ptr<FakeBus> beneath = std::make_shared<FakeBus>();
  std::shared_ptr<FakeBluetoothBus> bluetooth = std::make_shared<FakeBluetoothBus>();
  std::shared_ptr<PairingBus> bus;
  Watcher watcher{journal};
  std::string dataDir;
};

}  // namespace vurov::pairing_testing
