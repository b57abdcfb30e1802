#pragma once
// What the clipboard source, its transfers and freezers ask of the session manager.

#include <cstdint>
#include <memory>
#include <string>

namespace tp {

class TPMessage;

class TPSourceDelegate {
 public:
  virtual ~TPSourceDelegate() = default;
  virtual std::string thisHostId() = 0;
  virtual std::string thisHostName() = 0;
  // Sends one message to a host later, on the main loop. A host that cannot be reached
  // turns a send that is not silent into a local "problem".
  virtual void sendMessage(std::shared_ptr<TPMessage> message, const std::string& hostId, bool failSilently = false) = 0;
  virtual void setProgress(std::uint64_t copied, std::uint64_t total) = 0;
  // A paste received another computer's data: its MIME type, its bytes and the transfer
  // that brought it (the analytics event of a received paste).
  virtual void pasteboardDataReceived(const std::string& mimeType, std::uint64_t size, const std::string& transferId) = 0;
  // The user-visible text of a key of the agent's strings.
  virtual std::string localizedText(const std::string& key) = 0;
};

}  // namespace tp
