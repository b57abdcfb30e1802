#pragma once
// The peer networking kit's error: an error code, a formatted message and every place
// the error passed (where it was raised, then where it was caught and noted).
//
// Error code -1 is the layer's own messages; other codes are the system's (errno) or the
// cryptographic library's.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace net {

struct Location {
  std::string file;
  std::string function;
  uint32_t line = 0;
  std::string buildTime;

  bool operator==(const Location&) const = default;
};

class Exception : public std::exception {
 public:
  static constexpr int kLayerError = -1;

  Exception(Location where, int errorCode, std::string message);

  // printf-style message; the code is the layer's own (-1).
  [[gnu::format(printf, 2, 3)]] static Exception Formatted(Location where, const char* format, ...);
  // The system's error `errorCode` (errno), with its text and `context` (a path, a call).
  static Exception FromErrno(Location where, int errorCode, const std::string& context);

  int GetErrorCode() const { return errorCode_; }
  const std::string& GetMessage() const { return message_; }
  const std::vector<Location>& GetLocations() const { return locations_; }

  void NoteLocation(Location where) { locations_.push_back(std::move(where)); }

  // One line for the log: the message with its code, then each place it passed.
  std::string Report() const;

  const char* what() const noexcept override { return message_.c_str(); }

  // A filter keeps exceptions of a kind out of the log: an exception is reported only when
  // every registered filter lets it pass.
  class Filter {
   public:
    virtual ~Filter() = default;
    // False: do not report.
    virtual bool FilterException(const Exception& exception) const = 0;
  };
  static void AddFilter(std::shared_ptr<const Filter> filter);
  static bool FilterException(const Exception& exception);

  // An exception rebuilt from its parts (a peer's error packet).
  static Exception Rebuilt(int errorCode, std::string message, std::vector<Location> locations);

 private:
  Exception() = default;

  int errorCode_ = kLayerError;
  std::string message_;
  std::vector<Location> locations_;
};

}  // namespace net

#define NET_HERE (::net::Location{__FILE__, __func__, static_cast<uint32_t>(__LINE__), __DATE__ " " __TIME__})
#define NET_THROW(...) throw ::net::Exception::Formatted(NET_HERE, __VA_ARGS__)
