#pragma once
// PairedDevices for tests: the test sets the list and sends the changes.

#include <mutex>

#include "Platform/bluetooth/PairedDevices.h"

namespace bluetooth {

class FakePairedDevices : public PairedDevices {
 public:
  std::vector<PairedDevice> pairedDevices() override;
  bool isPaired(std::string_view address) override;
  void setListener(Listener listener) override;

  // Test side: adds or replaces a device (by address) and tells the listener.
  void put(PairedDevice device);
  // Removes a device and tells the listener.
  void remove(const std::string& address);
  int listCalls() const;

 private:
  mutable std::mutex mutex_;
  std::vector<PairedDevice> devices_;
  Listener listener_;
  int listCalls_ = 0;
};

}  // namespace bluetooth
