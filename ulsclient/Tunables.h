#pragma once
// The six numeric settings the registry holds for the client, and their bounds.

#include <atomic>
#include <cstdint>

namespace uls {

extern std::atomic<std::uint64_t> MAXLINEBUF;
extern std::atomic<std::uint64_t> MAXPAUSESECONDS;
extern std::atomic<std::uint64_t> MAXLASTUPLOADSECONDS;
extern std::atomic<std::uint64_t> MINUPLOADSIZE;
extern std::atomic<std::uint64_t> TIMEOUTSHUTDOWNSECONDS;
extern std::atomic<std::uint64_t> PHONEHOMESECONDS;

// Bounds every value is held to, whether it comes from the file or from the server: a
// queue of 2 to 10000 lines, an upload interval of at least two minutes and a phone-home
// interval of at least an hour.
inline constexpr std::uint64_t kMinLineBuf = 2;
inline constexpr std::uint64_t kMaxLineBuf = 10000;
inline constexpr std::uint64_t kMinLastUploadSeconds = 120;
inline constexpr std::uint64_t kMinPhoneHomeSeconds = 3600;

// Each tunable with its registry key and the default text written when the key is missing
// or holds no number, in the order they are loaded.
struct TunableRow {
  const char* key;
  std::atomic<std::uint64_t>* tunable;
  const char* fallback;
};
extern const TunableRow kTunableRows[6];

// Every tunable at its default (when the registry cannot be reached).
void setDefaultTunables();

// Holds the tunables to their bounds.
void clampTunables();

// Spreads the upload thresholds so that clients do not act in step: the upload interval
// by 6 x r1 - 300 seconds, the minimum upload size by 20 x r2 - 1000 bytes (r1, r2 two
// random values modulo 100); neither goes below its bound.
void applyTunableJitter();

void resetTunables();

}  // namespace uls
