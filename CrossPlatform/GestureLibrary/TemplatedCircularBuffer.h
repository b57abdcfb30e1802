#pragma once
// A ring of N items (N + 1 slots) that drops the oldest item when full; the
// engine keeps its current and previous frame in one.

#include <array>
#include <cstddef>

namespace gesture {

template <class T, size_t N>
class TemplatedCircularBuffer {
public:
    void add(const T& item) {
        m_slots[m_head] = item;
        m_head = (m_head + 1) % (N + 1);
        if (m_head == m_tail) {
            m_slots[m_tail] = T{};
            m_tail = (m_tail + 1) % (N + 1);
        } else {
            ++m_count;
        }
    }
    void clear() {
        m_slots.fill(T{});
        m_head = m_tail = m_count = 0;
    }
    size_t size() const { return m_count; }
    // The item added last (index 0), the one before it (1), ...; empty beyond the count.
    T fromNewest(size_t index) const {
        if (index >= m_count) return T{};
        return m_slots[(m_head + N + 1 - 1 - index) % (N + 1)];
    }

private:
    std::array<T, N + 1> m_slots{};
    size_t m_head = 0;
    size_t m_tail = 0;
    size_t m_count = 0;
};

} // namespace gesture
