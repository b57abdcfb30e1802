#pragma once
// Implements the four clone operations of a product frame: each copies the
// whole product object into a block of the engine's frame pool.

#include <memory>
#include <new>

#include "CrossPlatform/GestureLibrary/Pool.h"
#include "CrossPlatform/GestureLibrary/TouchFrame.h"

namespace gesture {

template <class Derived, class Base>
class TouchFrame_CRTP : public Base {
public:
    using Base::Base;

    TouchFramePtr clone(const std::shared_ptr<Pool>& pool, uint64_t& frameCounter) const override {
        auto copy = Copy(pool);
        if (copy) copy->SetFrameNumber(frameCounter);
        return copy;
    }
    TouchFramePtr cloneIdentical(const std::shared_ptr<Pool>& pool) const override { return Copy(pool); }
    TouchFramePtr CloneWithoutRestingFingers(const std::shared_ptr<Pool>& pool) const override {
        auto copy = Copy(pool);
        if (copy) copy->RemoveRestingFingers();
        return copy;
    }
    TouchFramePtr CloneWithoutRejectedFingers(const std::shared_ptr<Pool>& pool) const override {
        auto copy = Copy(pool);
        if (copy) copy->RemoveRejectedFingers(false);
        return copy;
    }

protected:
    // A copy in a pool block; none when the pool's blocks are too small for
    // this frame type.
    std::shared_ptr<Derived> Copy(const std::shared_ptr<Pool>& pool) const {
        if (!pool || pool->BlockSize() < sizeof(Derived)) {
            this->CorvTrace2(0, "TouchFrame::clone(): frame of %zu bytes does not fit the pool's blocks!\n",
                             sizeof(Derived));
            return {};
        }
        void* block = pool->Allocate();
        Derived* frame = new (block) Derived(static_cast<const Derived&>(*this));
        // When the control block cannot be allocated the deleter runs and the exception propagates.
        return std::shared_ptr<Derived>(frame, PoolDeleter<Derived>(pool));
    }
};

} // namespace gesture
