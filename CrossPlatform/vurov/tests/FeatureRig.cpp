#include "CrossPlatform/vurov/tests/FeatureRig.h"

#include <future>
#include <memory>

#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "testing/Patience.h"

namespace vurov::testing {

std::string hexText(const std::vector<Byte>& bytes) {
  std::string out;
  char text[4];
  for (Byte b : bytes) {
    std::snprintf(text, sizeof text, "%02X", b);
    out += text;
  }
  return out;
}

std::string hexList(const std::vector<unsigned>& values) {
  std::string out;
  char text[16];
  for (unsigned v : values) {
    std::snprintf(text, sizeof text, out.empty() ? "%02X" : " %02X", v);
    out += text;
  }
  return out;
}

std::shared_ptr<Device> FeatureRig::deviceWith(std::vector<sim::VextorFeature> features, uint8_t replyReportId) {
  auto& m = model(firmwareActiveAt(0, 1), std::move(features));
  if (replyReportId != 0x11) {
    // The same features on a device that answers in reports of another size.
    auto other = std::make_shared<sim::VextorDevice>(sim::VextorDevice::Options{4, 2, replyReportId});
    for (size_t i = 2; i < m.device->features().size(); ++i) other->addFeature(m.device->features()[i]);
    m.device = other;
  }
  served_model = &m;
  // Each device of a test on a path of its own: an earlier one may still be attached.
  const std::string path = "sim:usb-" + std::to_string(++devicesServed);
  sim = &serve(m, path);
  EXPECT_TRUE(eventually([&] { return known(path) != nullptr; })) << "the bus never saw " << path;
  served = device(path);
  return served;
}

std::vector<std::string> FeatureRig::requests(size_t from, bool withReportId) {
  std::vector<std::string> out;
  const auto received = sim->received();
  const uint8_t index = sim->model().indexOf(static_cast<uint16_t>(underTest));
  for (size_t i = from; i < received.size(); ++i) {
    Bytes r = received[i].report;
    if (r.size() < 4 || r[2] != index) continue;
    Bytes params(r.begin() + 4, r.end());
    while (!params.empty() && params.back() == 0) params.pop_back();
    std::string line = std::to_string(r[3] >> 4) + " " + hexText(params);
    if (withReportId) line = hexText({r[0]}) + " " + line;
    out.push_back(line);
  }
  return out;
}

std::shared_ptr<Device> FeatureRig::reopen() {
  served->perform_cache_write();
  release(served);
  served = device("sim:usb-" + std::to_string(devicesServed));
  return served;
}

void FeatureRig::expectWriteRefusedUnsent(const std::function<bool()>& write, const char* tag, unsigned level) {
  release(served);
  const size_t from = mark();
  std::vector<runtime_log::Record> records;
  std::mutex recordsMutex;
  auto previous = runtime_log::set_sink([&](const runtime_log::Record& r) {
    std::lock_guard lock(recordsMutex);
    if (r.tag == tag) records.push_back(r);
  });
  EXPECT_FALSE(write());
  runtime_log::set_sink(previous);
  EXPECT_EQ(errcode, ErrorCode::DeviceRemoved);
  EXPECT_TRUE(requests(from).empty());
  std::lock_guard lock(recordsMutex);
  const bool logged = std::any_of(records.begin(), records.end(), [&](const runtime_log::Record& r) {
    return r.level == level && r.message.find("set_configured failed") != std::string::npos;
  });
  EXPECT_TRUE(logged) << "no \"set_configured failed\" at level " << level << " under " << tag;
}

void FeatureRig::notify(unsigned id, unsigned function, const std::vector<Byte>& payload, unsigned swid) {
  const uint8_t index = sim->model().indexOf(static_cast<uint16_t>(id));
  sim->send(sim->model().makeReport(index, static_cast<uint8_t>(function << 4 | swid), payload));
  // The report goes out on the simulator's loop, which may first answer a request the test
  // makes next: once a block performed after it has run, the report is on the link ahead of
  // anything the test asks from here on.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> ran = done->get_future();
  simLoop.perform([done] { done->set_value(); });
  if (ran.wait_for(corv::testing::patience()) != std::future_status::ready)
    corv::testing::reportGaveUp("the simulator's loop to send a device's notification");
}

}  // namespace vurov::testing
