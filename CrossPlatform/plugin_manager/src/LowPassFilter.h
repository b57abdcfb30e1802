#pragma once
// A low-pass filter over the last few samples: a ring of N slots keeps up to N - 1 earlier
// samples; each call weights them by the weighting policy, oldest first, stores the new
// sample (through the storage policy) and returns the weighted mean.
//
// WeightIncreasing weights the k held samples 1, 2, ..., k from the oldest, and the new
// sample like the newest held one (k; 1 when none is held): x alone gives x, then
// (s1 + x) / 2, (s1 + 2 s2 + 2 x) / 5 and from then on (s1 + 2 s2 + 3 s3 + 3 x) / 9.

#include <array>
#include <cstdint>

namespace corvane {

template <typename T>
struct Identity {
  T operator()(T sample) const { return sample; }
};

struct WeightIncreasing {
  // Weight of the held sample at `position` (1 the oldest).
  static double heldWeight(int position) { return position; }
  // Weight of the new sample when `held` samples are held.
  static double newWeight(int held) { return held >= 1 ? held : 1; }
};

template <typename T, int N, typename Storage, typename Weighting>
class LowPassFilter {
  static_assert(N >= 2, "the ring keeps N - 1 samples");

 public:
  virtual ~LowPassFilter() = default;

  virtual T Filter(T sample) {
    const int held = Held();
    double sum = 0;
    double weights = 0;
    for (int position = 1; position <= held; ++position) {
      const double weight = Weighting::heldWeight(position);
      sum += weight * ring_[(tail_ + position - 1) % N];
      weights += weight;
    }
    ring_[head_] = Storage()(sample);
    head_ = (head_ + 1) % N;
    if (head_ == tail_) tail_ = (tail_ + 1) % N;
    const double weight = Weighting::newWeight(held);
    return static_cast<T>((sum + weight * sample) / (weights + weight));
  }

  // Empties the ring.
  void Reset() { head_ = tail_ = 0; }
  int Held() const { return (head_ - tail_ + N) % N; }

 private:
  std::array<T, N> ring_{};
  std::int32_t head_ = 0;
  std::int32_t tail_ = 0;
};

}  // namespace corvane
