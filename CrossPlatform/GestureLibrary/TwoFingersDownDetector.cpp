#include "CrossPlatform/GestureLibrary/TwoFingersDownDetector.h"

namespace gesture {

void TwoFingersDownDetector::Event(const TouchFramePtr& frame, bool& detected) {
    detected = false;
    const int n = frame ? frame->PointCount() : 0;
    switch (m_state) {
    case FingersLifted:
        if (n == 1) {
            m_firstFinger = frame->Point(0);
            m_arrival = frame->TimeStamp();
            CorvTrace2(3, "TwoFingersDownDetector::Event(FingersLifted, 1 finger): new state = OneFingerDown.\n");
            m_state = OneFingerDown;
        } else if (n >= 2) {
            CorvTrace2(3, "TwoFingersDownDetector::Event(FingersLifted, %d fingers): new state = RequiresLiftOff.\n", n);
            m_state = RequiresLiftOff;
        }
        return;
    case OneFingerDown: {
        if (n == 0) {
            CorvTrace2(3, "TwoFingersDownDetector::Event(OneFingerDown, 0 fingers): new state = FingersLifted.\n");
            m_state = FingersLifted;
            return;
        }
        if (n == 1) return;
        if (n >= 3) {
            CorvTrace2(3, "TwoFingersDownDetector::Event(OneFingerDown, %d fingers): new state = RequiresLiftOff.\n", n);
            m_state = RequiresLiftOff;
            return;
        }
        const uint64_t delay = frame->TimeStamp() - m_arrival;
        const int delayTrace = static_cast<int>(delay);
        m_state = RequiresLiftOff;
        if (delay > kMaximumDelayMs) {
            CorvTrace2(3,
                       "TwoFingersDownDetector::Event(OneFingerDown, %d fingers after %d ms): delay too big. New state = RequiresLiftOff.\n",
                       n, delayTrace);
            return;
        }
        const TouchPoint second =
            frame->Point(1).fingerId == m_firstFinger.fingerId ? frame->Point(0) : frame->Point(1);
        if (second.height > m_firstFinger.height && second.y < m_firstFinger.y) {
            detected = true;
            CorvTrace2(3,
                       "TwoFingersDownDetector::Event(OneFingerDown, %d fingers after %d ms): sequence detected. New state = RequiresLiftOff.\n",
                       n, delayTrace);
        } else {
            CorvTrace2(3,
                       "TwoFingersDownDetector::Event(OneFingerDown, %d fingers after %d ms): sequence not detected. New state = RequiresLiftOff.\n",
                       n, delayTrace);
        }
        return;
    }
    case RequiresLiftOff:
        if (n == 0) {
            CorvTrace2(3, "TwoFingersDownDetector::Event(RequiresLiftOff, 0 fingers): new state = FingersLifted.\n");
            m_state = FingersLifted;
        }
        return;
    }
}

} // namespace gesture
