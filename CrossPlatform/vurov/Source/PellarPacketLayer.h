#pragma once
// Carries the messages of a Pellar++ device in packets of at most a configured size (see
// PellarPacketFormat.h): `write` splits a message into packets written one after the
// other (each after the previous write completed), and the packets read from the wrapped
// device are joined back into whole messages (PellarReassembler), published as this
// device's Read events. Everything else is the adapter's.
//
// A message that needs more than 128 packets is refused at `write` (its sequence numbers
// would wrap into a new message at the reader).

#include "CrossPlatform/vurov/Source/AdapterDevice.h"
#include "CrossPlatform/vurov/Source/PellarReassembler.h"

namespace vurov {

class PellarPacketLayer : public AdapterDevice {
 public:
  PellarPacketLayer(std::shared_ptr<IHardwareDevice> device, unsigned int maxPacketSize, unsigned int headerSize);

  future<void> write(std::vector<Byte> message, bool blocking) override;

 protected:
  void onFastDisconnect() override;
  void onRead(std::vector<Byte> packet, uint32_t value, uint32_t length) override;

 private:
  PellarReassembler m_reassembler;
  const unsigned int m_maxPacketSize;
  const unsigned int m_headerSize;
};

}  // namespace vurov
