#pragma once
// The hardware device that joins the pieces of one physical device, which the system shows
// as several HID devices (one per report collection). It holds its pieces by piece bit,
// writes each report through the lowest-bit piece whose write limit takes the report,
// opens and closes all pieces together and publishes the reads, the write traffic and the
// fast disconnections of every piece as its own. Its identity (path = the first piece's
// common ancestor, product id, name) and the bits it needs come from the piece it was made
// with. The combiner bus makes it, adds and removes pieces and announces it once whole.
//
// It listens to an event of its pieces only while that event has subscribers on its side
// (reads and fast disconnects stop with their last subscriber; write traffic, once asked
// for, is followed for good), and attaches every piece added later at once.
//
// Threads: the bus changes the pieces on the manager's job queue while subscription hooks
// and operations run on their callers' threads; a mutex guards the pieces and the three
// flags, and is never held while a piece, a producer or a subscriber is called. The pieces'
// events arrive at once on the delivering thread and are dropped once the device is gone.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/IHardwareBus.h"
#include "CrossPlatform/vurov/Source/IHardwareDevice.h"
#include "CrossPlatform/vurov/Source/WeakExecutorFromThis.h"

namespace vurov {

class CombinerBus;

class CombinerDevice : public IHardwareDevice,
                       public Subscriber<IIHardwareDevice::Read>,
                       public Subscriber<IIHardwareDevice::Write>,
                       public Subscriber<IIHardwareDevice::FastDisconnect>,
                       public std::enable_shared_from_this<CombinerDevice>,
                       public weak_executor_from_this<CombinerDevice> {
 public:
  // Must be owned by a shared pointer before anybody subscribes to it.
  CombinerDevice(std::shared_ptr<CombinerBus> bus, std::shared_ptr<IHardwareDevice> piece);
  ~CombinerDevice() override;

  // ---- IIHardwareDevice ----
  bool connected() override { return true; }
  bool open() override;
  void close() override;
  future<void> write(std::vector<Byte> report, bool blocking) override;
  std::shared_ptr<IHardwareBus> bus() override;
  std::string path() override { return m_path; }
  void paths(std::vector<std::string>* list) override;
  int32_t pid() override { return m_pid; }
  std::string name() override { return m_name; }
  future<std::string> name_async() override { return make_ready_future(std::string(m_name)); }
  BusType bus_type() override { return BusType::USB; }
  int bus_port() override { return 0; }
  bool verify_connection_following_timeout() override;
  FeatureProtocol feature_protocol() override;

  // ---- for the combiner bus ----
  // The pieces held cover every bit of the mask the first piece expected.
  bool whole();
  // Adds the piece under its bit; a piece already held under that bit is kept. Always true.
  bool add_piece(std::shared_ptr<IHardwareDevice> piece);
  // Closes and drops the first piece (by bit) whose path is the given piece's; true when
  // no piece is left.
  bool remove_piece(std::shared_ptr<IHardwareDevice> piece);

  // The pieces held, ascending by bit.
  std::vector<std::shared_ptr<IHardwareDevice>> pieces();

 protected:
  using Producer<IIHardwareDevice::Connect>::on_subscribe;
  using Producer<IIHardwareDevice::Connect>::on_unsubscribe;
  using Producer<IIHardwareDevice::Write>::on_unsubscribe;
  void on_subscribe(IIHardwareDevice::Read* subscriber) override;
  void on_unsubscribe(IIHardwareDevice::Read* subscriber) override;
  void on_subscribe(IIHardwareDevice::FastDisconnect* subscriber) override;
  void on_unsubscribe(IIHardwareDevice::FastDisconnect* subscriber) override;
  void on_subscribe(IIHardwareDevice::Write* subscriber) override;

  void onRead(std::vector<Byte> report, uint32_t value, uint32_t length) override;
  void onTrafficRead(std::vector<Byte> report, ErrorCode result, uint32_t value) override;
  void onWrite(std::vector<Byte> report, ErrorCode result, uint32_t value) override;
  void onFastDisconnect() override;

 private:
  // The three events the device follows on its pieces on demand.
  enum class Follow { Read, FastDisconnect, Write };
  // Sets the flag of `event` and attaches every piece held to that event.
  void startFollowing(Follow event);
  // Clears the flag and detaches the pieces when the event has no subscriber left.
  void stopFollowing(Follow event);
  void attach(Follow event, const std::shared_ptr<IHardwareDevice>& piece);
  void detach(Follow event, const std::shared_ptr<IHardwareDevice>& piece);
  bool& flag(Follow event);
  safe_executor weakExecutor() const { return *this; }

  const std::weak_ptr<CombinerBus> m_bus;
  std::mutex m_mutex;  // guards m_pieces and the three flags
  std::map<int, std::shared_ptr<IHardwareDevice>> m_pieces;
  bool m_reading = false;
  bool m_fast_disconnect = false;
  bool m_writes = false;
  const std::string m_path;
  const int32_t m_pid;
  const std::string m_name;
  const int m_expected_piece_mask;
};

}  // namespace vurov
