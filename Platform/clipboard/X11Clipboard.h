#pragma once
// The desktop's clipboard on an X server: the CLIPBOARD selection.
//
// A thread of its own, with its own connection and a hidden window, owns the selection
// while it holds pasted text or a put-back copy, and answers the other clients' requests
// for it (TARGETS, TIMESTAMP and every type it holds; content larger than one request
// goes out in pieces, INCR); it gives the selection up when another client takes it.
// save() asks the current owner for each of its types and waits at most `answerWait` for
// the answers: an owner that does not answer gives an empty copy, which is logged.
//
// XFixes tells the thread of every change of owner, which ticks the change counter. Types
// offered with their data made on request (offer()) go out when the provider replies: the
// requestor's SelectionNotify waits for it, while the thread goes on serving others.
//
// The thread and the connection start with the first call. Without an X server (no
// $DISPLAY, or none answering; a Wayland session without Xwayland) every call fails,
// which is logged once. When the server goes away, the next calls open a connection
// again: once a server answers on the display, the clipboard is served there.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/clipboard/Clipboard.h"

namespace clipboard {

class X11Clipboard : public Clipboard {
 public:
  static constexpr std::chrono::milliseconds kAnswerWait{1500};

  // `display` empty: $DISPLAY.
  explicit X11Clipboard(std::string display = {}, std::chrono::milliseconds answerWait = kAnswerWait);
  ~X11Clipboard() override;
  X11Clipboard(const X11Clipboard&) = delete;
  X11Clipboard& operator=(const X11Clipboard&) = delete;

  std::uint64_t changeCount() override;
  std::vector<std::string> types() override;
  std::optional<std::string> read(const std::string& type) override;
  bool offer(std::shared_ptr<const Offer> offer) override;
  bool offering() override;
  void clear() override;
  Saved save() override;
  bool setText(const std::string& utf8) override;
  void restore(const Saved& saved) override;

  // True while this clipboard owns the selection.
  bool owner();

 private:
  struct Inbox;
  class Session;
  // The session, opened at the first call and again at a call after its server went away.
  std::shared_ptr<Session> session();

  std::string displayName_;
  std::chrono::milliseconds answerWait_;
  std::mutex mutex_;
  bool started_ = false;
  bool following_ = false;  // the session's server went away: the next call opens one again
  std::shared_ptr<Session> session_;
};

}  // namespace clipboard
