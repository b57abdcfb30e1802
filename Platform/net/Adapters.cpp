/*
 * Keeps one list of adapters under a mutex and turns each replacement of it into events, by
 * matching the old and new lists on adapter name. Update works on copies of the lists and on
 * strong references to the observers, so the callbacks need no lock. ReadSystemAdapters builds a
 * fresh list from getifaddrs and touches none of that shared state.
 */
#include "Platform/net/Adapters.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Platform/net/Exception.h"

namespace net {
namespace {

// The pointer refers into the vector passed in, so it holds only while that vector is left
// unmodified.
const AdapterAddresses* Find(const std::vector<AdapterAddresses>& adapters, const std::string& name) {
  auto found = std::find_if(adapters.begin(), adapters.end(), [&](const auto& a) { return a.name == name; });
  return found == adapters.end() ? nullptr : &*found;
}

}  // namespace

std::vector<AdapterAddresses> Adapters::GetAdapters() const {
  std::lock_guard lock(mutex_);
  return adapters_;
}

void Adapters::AddObserver(const std::shared_ptr<Observer>& observer) {
  std::lock_guard lock(mutex_);
  observers_.push_back(observer);
}

void Adapters::RemoveObserver(const std::shared_ptr<Observer>& observer) {
  std::lock_guard lock(mutex_);
  std::erase_if(observers_, [&](const auto& weak) {
    auto held = weak.lock();
    // Expired entries go in the same pass; a null observer therefore removes nothing else.
    return !held || held == observer;
  });
}

void Adapters::Update(std::vector<AdapterAddresses> current) {
  std::vector<AdapterAddresses> previous;
  std::vector<std::shared_ptr<Observer>> observers;
  {
    std::lock_guard lock(mutex_);
    // The old list moves out and the new one is copied in, since both are still compared after the
    // lock is released.
    previous.swap(adapters_);
    adapters_ = current;
    std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : observers_) {
      // The strong reference keeps the observer alive through the callbacks below. One removed
      // meanwhile by another thread can still receive this round's events.
      if (auto observer = weak.lock()) observers.push_back(std::move(observer));
    }
  }
  for (const auto& old : previous) {
    if (!Find(current, old.name)) {
      for (const auto& observer : observers) observer->HandleAdapterDeleted(old);
    }
  }
  for (const auto& now : current) {
    const AdapterAddresses* old = Find(previous, now.name);
    // Equality covers the order of the addresses too, so the same addresses listed differently
    // count as a change.
    if (old && !(*old == now)) {
      for (const auto& observer : observers) observer->HandleAdapterChanged(*old, now);
    }
  }
  for (const auto& now : current) {
    if (!Find(previous, now.name)) {
      for (const auto& observer : observers) observer->HandleAdapterAdded(now);
    }
  }
}

std::vector<AdapterAddresses> ReadSystemAdapters() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) throw Exception::FromErrno(NET_HERE, errno, "getifaddrs");
  std::vector<AdapterAddresses> adapters;
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP)) continue;
    // getifaddrs gives one entry per address: an adapter with two IPv4 addresses comes up twice
    // and is merged here by name.
    auto found = std::find_if(adapters.begin(), adapters.end(), [&](const auto& a) { return a.name == entry->ifa_name; });
    if (found == adapters.end()) found = adapters.insert(adapters.end(), AdapterAddresses{entry->ifa_name, {}, {}});
    sockaddr_in unicast;
    std::memcpy(&unicast, entry->ifa_addr, sizeof(unicast));
    unicast.sin_port = 0;
    sockaddr_in broadcast{};
    broadcast.sin_family = AF_INET;
    if ((entry->ifa_flags & IFF_BROADCAST) && entry->ifa_broadaddr) {
      std::memcpy(&broadcast, entry->ifa_broadaddr, sizeof(broadcast));
      broadcast.sin_port = 0;
    }
    // Lines the two vectors up before each grows by one, so that an index means the same address
    // in both.
    found->broadcastAddresses.resize(found->addresses.size());
    found->addresses.emplace_back(unicast);
    found->broadcastAddresses.emplace_back(broadcast);
  }
  ::freeifaddrs(list);
  return adapters;
}

}  // namespace net
