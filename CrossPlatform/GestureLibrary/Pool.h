#pragma once
// Fixed-block pool from which an engine takes its touch frames, and the
// deleter that gives a frame back when its last shared pointer goes.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gesture {

class Pool {
public:
    Pool(size_t blockSize, size_t blockCount);
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // A free block, or a counted heap block when the pool is exhausted.
    void* Allocate();
    void Deallocate(void* block);
    // Fills the whole storage with zero bytes.
    void Commit();

    size_t BlockSize() const { return m_blockSize; }
    size_t BlockCount() const { return m_blockCount; }
    size_t BlocksHandedOut() const { return m_handedOut; }
    size_t HeapCount() const { return m_heapCount; }

private:
    bool Owns(const void* block) const;

    size_t m_blockSize;
    size_t m_blockCount;
    size_t m_handedOut = 0;
    size_t m_heapCount = 0;
    std::byte* m_storage = nullptr;
    std::unique_ptr<void*[]> m_freeList;
};

// Runs the frame's destructor and returns its block to the pool. Holds the
// pool, so a frame kept beyond its engine still has somewhere to go back to.
template <class Frame>
class PoolDeleter {
public:
    explicit PoolDeleter(std::shared_ptr<Pool> pool) : m_pool(std::move(pool)) {}
    void operator()(Frame* frame) const noexcept {
        frame->~Frame();
        m_pool->Deallocate(frame);
    }

private:
    std::shared_ptr<Pool> m_pool;
};

} // namespace gesture
