#include "CrossPlatform/GestureLibrary/Pool.h"

#include <cstring>
#include <functional>
#include <new>

#include "CrossPlatform/GestureLibrary/Trace.h"

namespace gesture {

namespace {
constexpr size_t kAlignment = alignof(std::max_align_t);
size_t RoundUp(size_t size) { return (size + kAlignment - 1) / kAlignment * kAlignment; }
} // namespace

Pool::Pool(size_t blockSize, size_t blockCount) : m_blockSize(RoundUp(blockSize)), m_blockCount(blockCount) {
    CorvTrace("Pool::Pool(%zu, %zu)\n", blockSize, blockCount);
    if (m_blockCount == 0 || m_blockSize == 0) {
        m_blockCount = 0;
        return;
    }
    m_storage = static_cast<std::byte*>(::operator new(m_blockSize * m_blockCount, std::align_val_t{kAlignment}));
    m_freeList = std::make_unique<void*[]>(m_blockCount);
    for (size_t i = 0; i < m_blockCount; ++i) m_freeList[i] = m_storage + i * m_blockSize;
}

Pool::~Pool() {
    CorvTrace("Pool::~Pool()\n");
    if (m_storage != nullptr) ::operator delete(m_storage, std::align_val_t{kAlignment});
}

bool Pool::Owns(const void* block) const {
    if (m_storage == nullptr) return false;
    const std::less<const void*> before;
    return !before(block, m_storage) && before(block, m_storage + m_blockSize * m_blockCount);
}

void* Pool::Allocate() {
    if (m_handedOut >= m_blockCount) {
        ++m_heapCount;
        return ::operator new(m_blockSize == 0 ? 1 : m_blockSize, std::align_val_t{kAlignment});
    }
    return m_freeList[m_handedOut++];
}

void Pool::Deallocate(void* block) {
    if (block == nullptr) return;
    if (Owns(block)) {
        --m_handedOut;
        m_freeList[m_handedOut] = block;
        return;
    }
    ::operator delete(block, std::align_val_t{kAlignment});
    --m_heapCount;
}

void Pool::Commit() {
    if (m_storage != nullptr) std::memset(m_storage, 0, m_blockSize * m_blockCount);
}

} // namespace gesture
