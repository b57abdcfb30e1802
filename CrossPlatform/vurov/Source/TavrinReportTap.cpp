#include "CrossPlatform/vurov/Source/TavrinReportTap.h"

namespace vurov {

TavrinReportTap::TavrinReportTap(std::shared_ptr<IHardwareDevice> device, std::function<void()> wantWrites)
    : AdapterDevice(std::move(device)), m_wantWrites(std::move(wantWrites)) {}

void TavrinReportTap::on_subscribe(IIHardwareDevice::Read*) {
  // The bus delivers; the tap never listens beneath.
}

void TavrinReportTap::on_subscribe(IIHardwareDevice::Write*) {
  if (m_wantWrites) m_wantWrites();
}

void TavrinReportTap::deliverRead(std::vector<Byte> report, uint32_t value, uint32_t length) {
  publishRead(std::move(report), value, length, "TavrinBus::Read::onRead");
}

void TavrinReportTap::deliverWrite(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  Producer<IIHardwareDevice::Write>::produce(
      [report = std::move(report), result, value](IIHardwareDevice::Write* s) { s->onWrite(report, result, value); },
      "TavrinBus::Write::onWrite");
}

void TavrinReportTap::deliverTrafficRead(std::vector<Byte> report, ErrorCode result, uint32_t value) {
  Producer<IIHardwareDevice::Write>::produce(
      [report = std::move(report), result, value](IIHardwareDevice::Write* s) {
        s->onTrafficRead(report, result, value);
      },
      "TavrinBus::Write::onTrafficRead");
}

}  // namespace vurov
