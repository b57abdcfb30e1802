/*
 * Turns ratchet control calls into device requests and decodes the answers, for both wheel
 * features. The function ids and record size held in PivexRatchetMode decide which function is
 * called and how many bytes travel. The blocking calls go through request and fill the caller's
 * pointers, while the async pair shares answered, which returns a future. Both paths decode with
 * writeRecord, and nothing is kept between calls.
 */
#include "CrossPlatform/vurov/Source/Feature211XPivexBase.h"

#include "CrossPlatform/vurov/Source/FeatureFrame.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr size_t kCapabilityBytes = 4;

// Writes the record's fields that the feature carries, each where the pointer is given.
void writeRecord(const std::vector<Byte>& p, size_t recordBytes, uint32_t* wheelMode, Byte* autoDisengage,
                 Byte* torque) {
  // The indexes are unchecked, so the caller must already know that p holds recordBytes bytes, and
  // at least 2.
  if (wheelMode) *wheelMode = p[0];
  if (autoDisengage) *autoDisengage = p[1];
  // With a two-byte record the torque output is left as it was; in the async path that keeps the 0
  // a new RatchetControlMode starts with.
  if (recordBytes > 2 && torque) *torque = p[2];
}

}  // namespace

bool PivexRatchetMode::capabilities(Feature& feature, bool* supported, Byte* defaultAutoDisengage,
                                    Byte* defaultTorque, Byte* byte3) const {
  // A layout without this function fails here, before anything is sent and with the outputs
  // untouched.
  if (getCapabilities < 0) return false;
  std::vector<Byte> p;
  if (!request(feature, getCapabilities, {}, Cached::No, kCapabilityBytes, p)) return false;
  if (supported) *supported = (p[0] & 0x01) != 0;
  if (defaultAutoDisengage) *defaultAutoDisengage = p[1];
  if (defaultTorque) *defaultTorque = p[2];
  if (byte3) *byte3 = p[3];
  return true;
}

bool PivexRatchetMode::get(Feature& feature, uint32_t* wheelMode, Byte* autoDisengage, Byte* torque) const {
  std::vector<Byte> p;
  if (!request(feature, getMode, {}, Cached::No, recordBytes, p)) return false;
  writeRecord(p, recordBytes, wheelMode, autoDisengage, torque);
  return true;
}

std::vector<Byte> PivexRatchetMode::setParams(uint32_t wheelMode, Byte autoDisengage, Byte torque) const {
  std::vector<Byte> params{low_byte(wheelMode), autoDisengage, torque};
  // Cuts the torque off for a two-byte record: mode 2, threshold 16, torque 50 becomes {2, 16}
  // when recordBytes is 2 and stays {2, 16, 50} when it is 3.
  params.resize(recordBytes);
  return params;
}

bool PivexRatchetMode::set(Feature& feature, uint32_t wheelMode, Byte autoDisengage, Byte torque,
                           uint32_t* wheelModeOut, Byte* autoDisengageOut, Byte* torqueOut) const {
  std::vector<Byte> p;
  if (!request(feature, setMode, setParams(wheelMode, autoDisengage, torque), Cached::No, recordBytes, p)) return false;
  writeRecord(p, recordBytes, wheelModeOut, autoDisengageOut, torqueOut);
  return true;
}

future<RatchetControlMode> PivexRatchetMode::answered(Feature& feature, int function,
                                                      const std::vector<Byte>& params) const {
  auto reply = feature.send(function, params, Cached::No, {}, {}, 0, RequestOptions::None);
  return reply.on(immediate())
      .then(
          [size = recordBytes](future<std::vector<Byte>> answer) {
            // If the request failed, get() rethrows its error, which then becomes the error of the
            // returned future.
            const std::vector<Byte> p = answer.get();
            // writeRecord would read past the end of a short answer, so the future must fail
            // first. A longer answer passes, and its extra bytes are ignored.
            if (p.size() < size)
              std::rethrow_exception(
                  VurovExceptionFactory::create(ErrorStatus(ErrorCode::CommandResponseTooShort, nullptr, 0)));
            RatchetControlMode mode;
            writeRecord(p, size, &mode.wheelMode, &mode.autoDisengage, &mode.tunableTorque);
            return mode;
          },
          "decoding the ratchet control mode");
}

future<RatchetControlMode> PivexRatchetMode::getAsync(Feature& feature) const { return answered(feature, getMode, {}); }

future<RatchetControlMode> PivexRatchetMode::setAsync(Feature& feature, uint32_t wheelMode, Byte autoDisengage,
                                                      Byte torque) const {
  return answered(feature, setMode, setParams(wheelMode, autoDisengage, torque));
}

}  // namespace vurov
