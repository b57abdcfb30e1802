/*
 * Reads the pass phrase on the first request, from the given descriptor or the terminal, and keeps
 * it for later requests until the destructor wipes it. A failed read stores nothing, so the next
 * request tries again.
 */
#include "tools/plugin-sign/PassPhrase.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr std::size_t kMaxLength = 1024;

// Up to the first line feed or the end, at most kMaxLength bytes.
std::optional<std::string> readLine(int descriptor) {
  std::string line;
  char c = 0;
  while (line.size() < kMaxLength) {
    // One byte at a time, so that nothing after the line feed is taken from the caller's
    // descriptor.
    const ssize_t count = ::read(descriptor, &c, 1);
    // An error drops what was read so far, whereas the end of input yields it, even when empty.
    if (count < 0) return std::nullopt;
    if (count == 0 || c == '\n') break;
    line.push_back(c);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::string> readFromTerminal() {
  const int terminal = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (terminal < 0) return std::nullopt;
  static constexpr char kPrompt[] = "Pass phrase of the private key: ";
  [[maybe_unused]] ssize_t written = ::write(terminal, kPrompt, sizeof kPrompt - 1);
  termios saved {};
  const bool canSilence = ::tcgetattr(terminal, &saved) == 0;
  if (canSilence) {
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(terminal, TCSAFLUSH, &silent);
  }
  std::optional<std::string> phrase = readLine(terminal);
  // Restored after a failed read too, or the shell would stay without echo.
  if (canSilence) ::tcsetattr(terminal, TCSAFLUSH, &saved);
  // The user's own line feed was not echoed.
  written = ::write(terminal, "\n", 1);
  ::close(terminal);
  return phrase;
}

}  // namespace

PassPhrase::~PassPhrase() {
  // Unlike a plain memset, this is not optimised away before the memory is freed.
  if (phrase_) OPENSSL_cleanse(phrase_->data(), phrase_->size());
}

const std::string* PassPhrase::Get() {
  if (!phrase_) phrase_ = descriptor_ ? readLine(*descriptor_) : readFromTerminal();
  return phrase_ ? &*phrase_ : nullptr;
}
