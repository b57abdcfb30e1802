#pragma once
// The receiver's HID device as the receiver's own request engine sees it: every operation
// goes to the HID device, but the input reports and the write traffic come from the
// receiver bus, which handles each report (notifications, routing to the slots) before it
// hands it on here. So the engine sees every report exactly once, after the bus.

#include <functional>
#include <memory>

#include "CrossPlatform/vurov/Source/AdapterDevice.h"

namespace vurov {

class TavrinReportTap : public AdapterDevice {
 public:
  // `wantWrites` is called when the engine asks for the write traffic.
  TavrinReportTap(std::shared_ptr<IHardwareDevice> device, std::function<void()> wantWrites);

  void deliverRead(std::vector<Byte> report, uint32_t value, uint32_t length);
  void deliverWrite(std::vector<Byte> report, ErrorCode result, uint32_t value);
  void deliverTrafficRead(std::vector<Byte> report, ErrorCode result, uint32_t value);

 protected:
  void on_subscribe(IIHardwareDevice::Read* subscriber) override;
  void on_subscribe(IIHardwareDevice::Write* subscriber) override;

 private:
  std::function<void()> m_wantWrites;
};

}  // namespace vurov
