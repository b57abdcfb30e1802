#pragma once
// Keyboard grabs that are always given, for capture fields in a test: no display server
// here grants the window's own grab. Counts the grabs made and those holding the keyboard.

#include <memory>

#include "Mac/PreferencePane/Assignment/Capture/KeyboardGrab.h"

namespace prefpane::testing {

class GrantedKeyboardGrabs final : public KeyboardGrabMaker {
 public:
  std::unique_ptr<KeyboardGrab> makeGrab() override {
    ++made;
    return std::make_unique<Grab>(held);
  }
  int made = 0;
  int held = 0;

 private:
  class Grab final : public KeyboardGrab {
   public:
    explicit Grab(int& held) : held_(held) {}
    ~Grab() override { release(); }
    bool grabForField(QWidget*) override {
      if (!holding_) ++held_;
      holding_ = true;
      return true;
    }
    void release() override {
      if (holding_) --held_;
      holding_ = false;
    }

   private:
    int& held_;
    bool holding_ = false;
  };
};

}  // namespace prefpane::testing
