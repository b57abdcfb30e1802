/*
 * Lets a test stand in for the renderer and look afterwards at what it was asked to do. The
 * overridden operations, apart from the shouldIgnoreEvents query, go through Record, which appends
 * one Call under the mutex; the test reads copies back through Calls or CallsOf. What a test sets
 * in the public fields decides the replies, and Clear starts a new phase of a test without
 * touching those settings.
 */
#pragma once
// A renderer for tests: keeps every call in order, with the request it carried, and
// answers what the test set.

#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/plugin_manager/src/OverlayVaridivo.h"

class RecordingOverlayVaridivo : public OverlayVaridivo {
 public:
  struct Call {
    std::string operation;  // "init", "registerPlugin", "unregisterPlugin", "dispatch", "changeToolOption"
    std::string plugin;
    std::string session;
    VaridivoRequest request;  // for the two request calls
    std::string applicationPath;
    std::string toolsManifestPath;
  };

  void init() override { Record("init"); }
  // The trailing bool is not kept, so a test cannot assert on it.
  void registerPlugin(std::string plugin, const std::string& applicationPath, std::string session,
                      const std::string& toolsManifestPath, bool) override {
    Record("registerPlugin", plugin, session, {}, applicationPath, toolsManifestPath);
  }
  void unregisterPlugin(std::string plugin, std::string session, const void*) override {
    Record("unregisterPlugin", plugin, session);
  }
  VaridivoAnswer dispatchToOverlayForPlugin(const std::string& plugin, std::string session,
                                            const VaridivoRequest& request) override {
    Record("dispatch", plugin, session, request);
    // Record has already released the mutex here. Holding it across that call would deadlock,
    // since std::mutex is not recursive.
    std::lock_guard lock(mutex_);
    return answer;
  }
  VaridivoAnswer changeToolOptionForPlugin(const std::string& plugin, std::string session,
                                           const VaridivoRequest& request) override {
    Record("changeToolOption", plugin, session, request);
    // The reply is a default one; the `answer` field has no effect on this operation.
    return {};
  }
  bool shouldIgnoreEvents() override {
    std::lock_guard lock(mutex_);
    return masked;
  }

  std::vector<Call> Calls() const {
    // The copy is made under the lock, so the caller can walk it while other threads go on
    // recording.
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // The calls of one operation; for the request calls, of one request type too.
  std::vector<Call> CallsOf(const std::string& operation, int type = -1) const {
    std::vector<Call> found;
    // Calls returns a snapshot, so the filtering runs unlocked. A negative type matches every
    // request: CallsOf("dispatch") gives all dispatches, CallsOf("dispatch", 3) only those whose
    // request.type is 3.
    for (const Call& call : Calls())
      if (call.operation == operation && (type < 0 || call.request.type == static_cast<std::uint32_t>(type)))
        found.push_back(call);
    return found;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

  VaridivoAnswer answer;  // of every dispatch
  bool masked = false;

 private:
  void Record(std::string operation, std::string plugin = {}, std::string session = {},
              VaridivoRequest request = {}, std::string applicationPath = {}, std::string toolsManifestPath = {}) {
    std::lock_guard lock(mutex_);
    calls_.push_back({std::move(operation), std::move(plugin), std::move(session), std::move(request),
                      std::move(applicationPath), std::move(toolsManifestPath)});
  }

  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};
