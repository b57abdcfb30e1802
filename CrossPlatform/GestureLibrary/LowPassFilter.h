#pragma once
// Smooths a stream of samples over a ring of N slots (at most N - 1 earlier
// samples are kept). With increasing weights the k-th earlier sample, oldest
// first, weighs k and the new sample as much as the newest earlier one.

#include <array>

#include "CrossPlatform/GestureLibrary/MathUtils.h"

namespace gesture {

template <class T>
struct Identity {
    T operator()(const T& value) const { return value; }
};

struct WeightConstant {
    static double Earlier(int) { return 1.0; }
    static double Newest(int) { return 1.0; }
};

struct WeightIncreasing {
    static double Earlier(int k) { return k; }
    static double Newest(int earlierCount) { return earlierCount == 0 ? 1.0 : earlierCount; }
};

template <class T, int N, class Transform, class Weight>
class LowPassFilter {
    static_assert(N >= 2, "the ring keeps one slot free");

public:
    virtual ~LowPassFilter() = default;

    T Filter(const T& sample) {
        const T x = Transform{}(sample);
        T sum{};
        double weights = 0.0;
        int k = 0;
        for (int i = m_oldest; i != m_write; i = (i + 1) % N) {
            ++k;
            const double w = Weight::Earlier(k);
            sum = sum + m_ring[i] * w;
            weights += w;
        }
        m_ring[m_write] = x;
        m_write = (m_write + 1) % N;
        if (m_write == m_oldest) m_oldest = (m_oldest + 1) % N;
        const double w = Weight::Newest(k);
        return (sum + x * w) * (1.0 / (weights + w));
    }
    // Drops every stored sample.
    void Clear() { m_write = m_oldest = 0; }
    bool Empty() const { return m_write == m_oldest; }

private:
    std::array<T, N> m_ring{};
    int m_write = 0;
    int m_oldest = 0;
};

} // namespace gesture
