#pragma once
// The host's network adapters that are up and hold IPv4 addresses, and the observers told
// when one comes, goes or changes its addresses. The list is kept by each back end:
// SystemAdapters reads it with getifaddrs and rereads it whenever rtnetlink reports an
// address or link change; FakeAdapters is set by tests.
//
// Observers are told outside the lock, on the thread that noticed the change, in the
// order: adapters deleted, changed, added.

#include <memory>
#include <mutex>
#include <vector>

#include "Platform/net/AdapterAddresses.h"

namespace net {

class Adapters {
 public:
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void HandleAdapterAdded(const AdapterAddresses& /*adapter*/) {}
    virtual void HandleAdapterDeleted(const AdapterAddresses& /*adapter*/) {}
    virtual void HandleAdapterChanged(const AdapterAddresses& /*oldAdapter*/, const AdapterAddresses& /*newAdapter*/) {}
  };

  virtual ~Adapters() = default;

  std::vector<AdapterAddresses> GetAdapters() const;
  // Held weakly: an observer that goes is dropped.
  void AddObserver(const std::shared_ptr<Observer>& observer);
  void RemoveObserver(const std::shared_ptr<Observer>& observer);

 protected:
  // Takes `current` as the list and tells the observers how it differs from the last.
  void Update(std::vector<AdapterAddresses> current);

 private:
  mutable std::mutex mutex_;
  std::vector<AdapterAddresses> adapters_;
  std::vector<std::weak_ptr<Observer>> observers_;
};

// The list as the system has it now (getifaddrs). Raises the kit's exception with errno.
std::vector<AdapterAddresses> ReadSystemAdapters();

class FakeAdapters final : public Adapters {
 public:
  FakeAdapters() = default;
  explicit FakeAdapters(std::vector<AdapterAddresses> adapters) { Update(std::move(adapters)); }
  void Set(std::vector<AdapterAddresses> adapters) { Update(std::move(adapters)); }
};

}  // namespace net
