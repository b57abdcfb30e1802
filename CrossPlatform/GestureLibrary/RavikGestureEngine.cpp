#include "CrossPlatform/GestureLibrary/RavikGestureEngine.h"

#include "CrossPlatform/GestureLibrary/ProductFactories.h"
#include "CrossPlatform/GestureLibrary/RavikTouchFrame.h"

namespace gesture {

namespace {
constexpr size_t kPoolBlocks = 64;
}

RavikGestureEngine::RavikGestureEngine() {
    SetPool(std::make_shared<Pool>(sizeof(RavikTouchFrame), kPoolBlocks));
    SetWorkingFrame(MakePooledFrame<RavikTouchFrame>(FrameCounterRef(), this));
    AddRecognizers(RavikRecognizersFactory::CreateRecognizers(this));
}

} // namespace gesture
