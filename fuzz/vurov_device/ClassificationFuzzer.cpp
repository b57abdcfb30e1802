// Arbitrary incoming reports through the request engine's classification, the response
// matching rule and the error-response table. Input: one byte of settings (feature
// protocol, receiver bus, active), then reports, each a length byte and that many bytes;
// the bytes of the first report also serve as a command to match the others against.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CrossPlatform/vurov/Source/DeviceRequestEngine.h"
#include "CrossPlatform/vurov/Source/Feature.h"
#include "CrossPlatform/vurov/Source/ResponseMatching.h"
#include "CrossPlatform/vurov/Source/VextorErrorResponse.h"

namespace {

using vurov::Byte;

class QuietHost : public vurov::IDeviceEngineHost {
 public:
  vurov::future<void> write_report(const std::vector<Byte>&, bool) override { return vurov::make_ready_future(); }
  void close_handles() override {}
  void store_command_time() override {}
  void response_arrived() override {}
  bool firmware_check() override { return true; }
  void sentry_event(int, int, const std::string&, bool) override {}
  void start_quarantine_timer(uint32_t) override {}
  void cache_changed() override {}
  void command_sent(const std::vector<Byte>&) override {}
  void command_failed(vurov::ErrorCode, uint32_t) override {}
  void unresponsive() override {}
  std::shared_ptr<vurov::Feature> feature_at(Byte index) override { return index == 2 ? feature : nullptr; }
  bool config_get(vurov::ConfigItem) override { return true; }
  uint32_t pid() override { return 0xC33A; }
  vurov::BusType bus_type() override { return receiver ? vurov::BusType::Tavrin : vurov::BusType::USB; }
  std::string path() override { return "fuzz"; }

  bool receiver = false;
  std::shared_ptr<vurov::Feature> feature =
      std::make_shared<vurov::Feature>(0x1E00, 2, std::weak_ptr<vurov::IDevice>{}, vurov::FeatureProtocol::Vxr20);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  QuietHost host;
  const uint8_t settings = data[0];
  host.receiver = (settings & 0x04) != 0;
  vurov::DeviceRequestEngine engine(host, vurov::immediate(), 1 + (settings >> 4) % 15, 100);
  engine.set_feature_protocol(static_cast<vurov::FeatureProtocol>(settings & 0x03));
  engine.set_active((settings & 0x08) != 0);
  std::vector<Byte> command;
  size_t at = 1;
  while (at < size) {
    const size_t length = data[at++];
    const size_t take = length < size - at ? length : size - at;
    std::vector<Byte> report(data + at, data + at + take);
    at += take;
    if (command.empty()) command = report;
    engine.onReadHandler(report);
    const std::vector<uint32_t> positions{static_cast<uint32_t>(length % 24)};
    (void)vurov::vextor::response_matches_request(report, command, positions);
    (void)vurov::vextor::error_code_of(report, settings & 0x03);
  }
  (void)engine.swid_with_update();
  return 0;
}
