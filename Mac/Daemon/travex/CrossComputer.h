#pragma once
// What the agent application calls of the cross-computer feature (one of the agent's
// neighbours, see app/Neighbours.h); the base does nothing.

namespace agent {

// The cross-computer feature and its clipboard.
class CrossComputer {
 public:
  virtual ~CrossComputer() = default;
  virtual bool isHostIdInitialized() { return false; }
  virtual void sessionDidResignActive() {}
  virtual void sessionDidBecomeActive() {}
  virtual void prohibitPasteOperations() {}
  virtual void terminateAllCurrentPasteOperations() {}
  virtual void unloadMouseMonitor() {}
};

}  // namespace agent
