#pragma once
// How far each finger of one tap has travelled, summed frame by frame: a
// finger that the reference frame (the previous frame as the tap recognizer
// sees it) does not hold starts again at 0.

#include <algorithm>
#include <map>

#include "CrossPlatform/GestureLibrary/Logger.h"
#include "CrossPlatform/GestureLibrary/TouchFrame.h"

namespace gesture {

class TapFingerTravel {
public:
    void Clear() { m_travel.clear(); }

    void Accumulate(const TouchFramePtr& current, const TouchFramePtr& reference) {
        for (int i = 0; i < current->PointCount(); ++i) {
            const int id = current->Point(i).fingerId;
            if (!reference || !reference->HasFingerId(id)) {
                m_travel[id] = 0.0;
                continue;
            }
            vector2f d;
            if (current->DisplacementVectorFromId(id, d)) m_travel[id] += d.length();
        }
    }

    // The largest travel (0 without fingers); each finger's is traced for the named recognizer.
    double Maximum(const Logger& logger, const char* recognizer) const {
        double maximum = 0.0;
        for (const auto& [id, travel] : m_travel) {
            logger.CorvTrace2(3, "   - %s::MaximumTraveledDistance() finger id: %d traveled: %g\n", recognizer, id,
                              travel);
            maximum = std::max(maximum, travel);
        }
        return maximum;
    }

private:
    std::map<int, double> m_travel;  // by finger id
};

} // namespace gesture
