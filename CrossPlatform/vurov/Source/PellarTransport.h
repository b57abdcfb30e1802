#pragma once
// The lowest layer to a Pellar++ device: written reports get the configured header bytes
// (and, when configured, a length byte) in place of their device index; read reports lose
// them again and become report 0x12 for device index 0xFF (see PellarTransportFormat.h).

#include "CrossPlatform/vurov/Source/AdapterDevice.h"

namespace vurov {

class PellarTransport : public AdapterDevice {
 public:
  PellarTransport(std::shared_ptr<IHardwareDevice> device, std::vector<Byte> headerBytes, bool lengthByte);

  future<void> write(std::vector<Byte> report, bool blocking) override;

 protected:
  void onRead(std::vector<Byte> report, uint32_t value, uint32_t length) override;

 private:
  // The report stands behind the transport's header: a Vextor message the transport carries.
  bool carries(const std::vector<Byte>& report) const;
  const std::vector<Byte> m_headerBytes;
  const bool m_lengthByte;
};

}  // namespace vurov
