// Redaction of the user's account name in logged texts.

#include <atomic>
#include <mutex>

#include "CrossPlatform/xlog/src/XLogPlatform.h"
#include "CrossPlatform/xlog/src/XLogState.h"

namespace XLOG_NAMESPACE {

namespace {

std::mutex g_usernameMutex;
// Set only after g_username points to a finished string. The release store pairs with the acquire
// load in username(), so a thread that sees true can read the string without the mutex.
std::atomic<bool> g_usernamePresent{false};
std::string* g_username = nullptr;  // fetched once, kept for the life of the process

const std::string& username() {
  if (!g_usernamePresent.load(std::memory_order_acquire)) {
    std::lock_guard lock(g_usernameMutex);
    // Tested again under the mutex, since another thread may have fetched the name while this one
    // waited.
    if (!g_usernamePresent.load(std::memory_order_relaxed)) {
      g_username = new std::string(XLogPlatformSpecific::username());
      g_usernamePresent.store(true, std::memory_order_release);
    }
  }
  return *g_username;
}

}  // namespace

std::string RedactUsername(const std::string& text) { return replaceName(text, username()); }

std::string replaceName(const std::string& text, const std::string& name) {
  // An empty name would be found at every position without moving `begin` on, so the loop below
  // would never end.
  if (name.empty()) {
    return text;
  }
  std::string result;
  result.reserve(text.size());
  size_t begin = 0;
  // The search resumes behind each match in the source text, so an inserted "<user>" is never
  // searched itself, even for the name "user". With the name "ann", "/home/ann/x" becomes
  // "/home/<user>/x".
  for (size_t found; (found = text.find(name, begin)) != std::string::npos; begin = found + name.size()) {
    result.append(text, begin, found - begin);
    result.append("<user>");
  }
  result.append(text, begin, std::string::npos);
  return result;
}

}  // namespace XLOG_NAMESPACE
