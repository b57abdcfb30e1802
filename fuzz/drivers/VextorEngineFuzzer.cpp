// Device packets into a running in-driver Vextor 2.0 engine that has found one feature
// and has agent requests in flight; the answers it gives back are well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "CorvBrivelDriver/bt/QBVextor200Engine.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "RecordChecks.h"

namespace {

using namespace corvdrv;

struct CheckedHost final : VextorEngineHost {
  void setOutputReportWithBytes(std::span<const uint8_t> b) override {
    if (b.empty() || b.size() > 20) std::abort();
  }
  void notifyVextor20FeaturePresence(uint8_t status, uint16_t, uint8_t) override {
    if (status > kStatusOtherSoftware) std::abort();
  }
  void notifyVextor20Report(const LLVextor20FeatureStruct* f) override {
    if (!f || f->count > 16 || f->function > 15 || f->status > kStatusOtherSoftware) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  runloop::ManualRunLoop loop;
  CheckedHost host;
  auto engine = QBVextor200Engine::withDriver(&host, loop);
  engine->start_engine(2000, size > 0 && (data[0] & 1));
  engine->execute();
  const uint8_t supported[7] = {0x10, 0xFF, 0x00, 0x15, 0x02, 0x00, 0x00};
  engine->process_rx_packet(uptimeNs(loop), supported);
  engine->query(0x1B04);
  engine->execute();
  const uint8_t found[20] = {0x11, 0xFF, 0x00, 0x05, 0x03};
  engine->process_rx_packet(uptimeNs(loop), found);
  LLVextor20FeatureStruct request;
  request.status = kStatusRequest;
  request.featureId = 0x1B04;
  request.function = 2;
  request.count = 2;
  engine->send(request);
  engine->query(0x2121);
  engine->execute();
  size_t i = 0;
  for (auto packet : fuzzing::splitReports(std::span<const uint8_t>(data, size))) {
    engine->process_rx_packet(uptimeNs(loop), packet);
    // Now and then time passes, a timer fires or the agent asks again.
    switch (++i % 5) {
      case 0: loop.advance(std::chrono::milliseconds(packet.empty() ? 2500 : 300)); break;
      case 2: engine->send(request); break;
      case 3: engine->query(static_cast<uint16_t>(packet.empty() ? 0xFFFF : packet[0] << 8)); engine->execute(); break;
      default: break;
    }
  }
  loop.advance(std::chrono::seconds(30));
  return 0;
}
