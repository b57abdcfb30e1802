#pragma once
// Splits fuzz input into a sequence of reports: each is a length byte and
// that many bytes (fewer at the end of the input).

#include <cstddef>
#include <cstdint>

namespace gesture::fuzz {

class ReportReader {
public:
    ReportReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Next(const uint8_t*& report, uint32_t& length) {
        if (m_at >= m_size) return false;
        const size_t wanted = m_data[m_at++];
        const size_t available = m_size - m_at;
        length = static_cast<uint32_t>(wanted < available ? wanted : available);
        report = m_data + m_at;
        m_at += length;
        return true;
    }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

} // namespace gesture::fuzz
