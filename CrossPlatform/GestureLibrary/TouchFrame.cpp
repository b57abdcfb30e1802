/*
 * Holds the fingers of one touch frame and measures how they moved since an earlier frame. One
 * fixed array serves two groups: current points fill it from the front up to m_pointCount, and
 * set-aside points sit at the back from m_storedStart on. The current group must not grow past
 * m_storedStart. Displacements use the same slots, so code that moves a point moves its
 * displacement as well. The centroid is computed on demand and cached until a change marks it
 * stale. Most measures match fingers by id, a few by index.
 */
#include "CrossPlatform/GestureLibrary/TouchFrame.h"

#include <algorithm>
#include <cmath>

namespace gesture {

namespace {
// Weights at or below this count as zero in two of the weighted measures, which keeps them from
// dividing by almost nothing.
constexpr double kTiny = 1e-15;
vector2f Position(const TouchPoint& p) { return {p.x, p.y}; }
} // namespace

// The counter belongs to the caller and is advanced here, so frames sharing one counter get
// consecutive numbers.
TouchFrame::TouchFrame(uint64_t& frameCounter, GestureEngineImpl* engine) : Logger(engine) {
    m_frameNumber = frameCounter++;
}

// ---- accessors and simple mutators ----

TouchPoint TouchFrame::Point(int index) const {
    // A bad index yields a default point, so the caller cannot tell it from a stored default by
    // the return value alone.
    if (index < 0 || index >= m_pointCount) return TouchPoint{};
    return m_points[index];
}

// The pointer leads into the frame's own array. Removing a finger shifts the slots, after which
// the pointer may show another finger.
const TouchPoint* TouchFrame::FindPoint(int fingerId) const {
    for (int i = 0; i < m_pointCount; ++i) {
        if (m_points[i].fingerId == fingerId) return &m_points[i];
    }
    return nullptr;
}

TouchPoint* TouchFrame::FindPoint(int fingerId) {
    // Reuses the const search. Dropping const is allowed because this overload runs only on a
    // non-const frame.
    return const_cast<TouchPoint*>(static_cast<const TouchFrame*>(this)->FindPoint(fingerId));
}

TouchPoint TouchFrame::PointFromId(int fingerId) const {
    const TouchPoint* p = FindPoint(fingerId);
    return p != nullptr ? *p : TouchPoint{};
}

bool TouchFrame::HasFingerId(int fingerId) const { return FindPoint(fingerId) != nullptr; }

void TouchFrame::SetTimeStamp(uint64_t time) {
    m_timeStamp = time;
    m_centroidStale = true;
}

void TouchFrame::AddPoint(const TouchPoint& point) {
    // The front group has met the stored group, so one more point would overwrite a stored one.
    // The new finger is dropped instead.
    if (m_pointCount >= m_storedStart) {
        CorvTrace2(1, "TouchFrame::AddPoint(): no free slot for finger id %d, dropping it.\n", point.fingerId);
        return;
    }
    m_points[m_pointCount] = point;
    // Clears what an earlier occupant of the slot may have left.
    m_displacements[m_pointCount] = Displacement{};
    ++m_pointCount;
    m_centroidStale = true;
}

void TouchFrame::SetPoint(int index, const TouchPoint& point) {
    if (index < 0 || index >= m_pointCount) return;
    m_points[index] = point;
}

// Unlike SetPoint, this may write to free slots past the current count. Such a point becomes
// current only once SetPointCount takes it in.
void TouchFrame::PutPoint(int index, const TouchPoint& point) {
    if (index < 0 || index >= m_storedStart) return;
    m_points[index] = point;
}

void TouchFrame::SetPointCount(int count) {
    // Limited by the stored group rather than by the array size, so stored points never become
    // current by accident.
    m_pointCount = std::clamp(count, 0, static_cast<int>(m_storedStart));
    m_centroidStale = true;
}

void TouchFrame::ResetFrame() {
    m_pointCount = 0;
    m_reportsInFrame = 0;
    m_centroidStale = true;
}

// An id that is not in the frame is ignored, here and in the next two setters.
void TouchFrame::SetRestingFinger(int fingerId, bool value) {
    if (TouchPoint* p = FindPoint(fingerId)) p->resting = value;
}

void TouchFrame::SetRejectedFinger(int fingerId, bool value) {
    if (TouchPoint* p = FindPoint(fingerId)) p->rejected = value;
}

void TouchFrame::SetThumbFinger(int fingerId, bool value) {
    if (TouchPoint* p = FindPoint(fingerId)) p->thumb = value;
}

// Changes only the listed fingers; the flags of the others keep their values.
void TouchFrame::SetRejectedFingers(const std::vector<int>& fingerIds, bool value) {
    for (int i = 0; i < m_pointCount; ++i) {
        if (std::find(fingerIds.begin(), fingerIds.end(), m_points[i].fingerId) != fingerIds.end()) {
            m_points[i].rejected = value;
        }
    }
}

void TouchFrame::ClearRejectedFingers() {
    for (int i = 0; i < m_pointCount; ++i) m_points[i].rejected = false;
}

bool TouchFrame::HasRestingFingers() const {
    for (int i = 0; i < m_pointCount; ++i) {
        if (m_points[i].resting) return true;
    }
    return false;
}

// An empty frame counts as all resting, so callers that need a finger must check the count too.
bool TouchFrame::AllFingersResting() const {
    for (int i = 0; i < m_pointCount; ++i) {
        if (!m_points[i].resting) return false;
    }
    return true;
}

// Compares points slot by slot, so the same fingers in another order are unequal. Time stamps and
// displacements are not compared.
bool TouchFrame::operator==(const TouchFrame& other) const {
    if (m_pointCount != other.m_pointCount) return false;
    for (int i = 0; i < m_pointCount; ++i) {
        if (!(m_points[i] == other.m_points[i])) return false;
    }
    return true;
}

void TouchFrame::DebugPrint() const {
    for (int i = 0; i < m_pointCount; ++i) {
        CorvTrace2(3, "(x, y, id, time) = (%f, %f, %d, %llu)\n", m_points[i].x, m_points[i].y, m_points[i].fingerId,
                   static_cast<unsigned long long>(m_timeStamp));
    }
}

void TouchFrame::CompactDebugPrint(int level) const {
    for (int i = 0; i < m_pointCount; ++i) {
        const TouchPoint& p = m_points[i];
        CorvTrace2(level, "(%d: %f, %f, r:%d", p.fingerId, p.x, p.y, p.resting ? 1 : 0);
        // Finger sizes use level 4 whatever level was asked for.
        CorvTrace2(4, ", w:%f, h:%f", p.width, p.height);
        CorvTrace2(level, ") ");
    }
    if (Lifted()) CorvTrace2(level, "LIFTED ");
    if (Clicking()) CorvTrace2(level, "CLICKING ");
    if (Moving()) CorvTrace2(level, "MOVING ");
    CorvTrace2(level, "- time stamp: %llu", static_cast<unsigned long long>(m_timeStamp));
}

// ---- finger-set operations ----

void TouchFrame::RemoveAt(int index) {
    // Closes the gap by shifting, which keeps the order of the remaining fingers. Marking the
    // centroid stale is left to the caller.
    for (int i = index; i + 1 < m_pointCount; ++i) {
        m_points[i] = m_points[i + 1];
        m_displacements[i] = m_displacements[i + 1];
    }
    --m_pointCount;
}

bool TouchFrame::RemovePointFromId(int fingerId) {
    bool removed = false;
    // The index stays put after a removal, because the next point has moved into this slot.
    // Stepping on would skip it.
    for (int i = 0; i < m_pointCount;) {
        if (m_points[i].fingerId == fingerId) {
            RemoveAt(i);
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed) m_centroidStale = true;
    return removed;
}

bool TouchFrame::RemoveThumb() {
    for (int i = 0; i < m_pointCount; ++i) {
        // Stops at the first thumb found and removes it by id. Further points marked as thumbs
        // stay.
        if (m_points[i].thumb) return RemovePointFromId(m_points[i].fingerId);
    }
    return false;
}

bool TouchFrame::RemoveRestingFingers() {
    bool removed = false;
    for (int i = 0; i < m_pointCount;) {
        if (m_points[i].resting) {
            RemoveAt(i);
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed) m_centroidStale = true;
    return removed;
}

void TouchFrame::StoreSlot(int index) {
    // The caller makes sure a free slot lies between the current and the stored points.
    --m_storedStart;
    // Copies the slot without taking it out, so the finger is in both groups until the caller
    // removes it.
    m_points[m_storedStart] = m_points[index];
    m_displacements[m_storedStart] = m_displacements[index];
}

// Splits the frame into kept and rejected fingers and returns whether any were rejected. With
// fingers 1, 2, 3 and 2 rejected, the front becomes 1, 3 and the count 2; with keep set, finger 2
// goes to the last free slot before the stored group, otherwise it is gone.
bool TouchFrame::RemoveRejectedFingers(bool keep) {
    std::array<TouchPoint, kMaxTouchPoints> removedPoints{};
    std::array<Displacement, kMaxTouchPoints> removedDisplacements{};
    int removedCount = 0;
    int kept = 0;
    for (int i = 0; i < m_pointCount; ++i) {
        if (m_points[i].rejected) {
            // Collected in a separate array first, because the back slots may still hold current
            // points that have not been looked at.
            removedPoints[removedCount] = m_points[i];
            removedDisplacements[removedCount] = m_displacements[i];
            ++removedCount;
        } else {
            m_points[kept] = m_points[i];
            m_displacements[kept] = m_displacements[i];
            ++kept;
        }
    }
    m_pointCount = kept;
    if (keep) {
        // The stored group grows towards the front, so the first rejected finger ends up behind
        // the later ones.
        for (int r = 0; r < removedCount && m_storedStart > m_pointCount; ++r) {
            --m_storedStart;
            m_points[m_storedStart] = removedPoints[r];
            m_displacements[m_storedStart] = removedDisplacements[r];
        }
    }
    if (removedCount > 0) m_centroidStale = true;
    return removedCount > 0;
}

void TouchFrame::StoreRejectedFinger(int fingerId) {
    if (m_pointCount >= m_storedStart) return;  // no free slot left for the copy
    for (int i = 0; i < m_pointCount; ++i) {
        if (m_points[i].fingerId == fingerId) {
            StoreSlot(i);
            return;
        }
    }
}

void TouchFrame::AddRejectedFingersBack() {
    // Reads from m_storedStart upwards while writing from the count upwards. The count never
    // exceeds m_storedStart, so no stored point is overwritten before it is read. Fingers stored
    // one by one come back last stored first.
    for (int s = m_storedStart; s < kMaxTouchPoints; ++s) {
        m_points[m_pointCount] = m_points[s];
        m_displacements[m_pointCount] = m_displacements[s];
        ++m_pointCount;
    }
    m_storedStart = kMaxTouchPoints;
}

bool TouchFrame::FingerIdsMatch(const TouchFramePtr& other) const {
    // Empty frames never match, not even each other. With equal counts and distinct ids, checking
    // one direction is enough.
    if (m_pointCount == 0 || !other || other->m_pointCount != m_pointCount) return false;
    for (int i = 0; i < m_pointCount; ++i) {
        if (!other->HasFingerId(m_points[i].fingerId)) return false;
    }
    return true;
}

bool TouchFrame::FingerIdsMatchAllFingers(const TouchFramePtr& a, const TouchFramePtr& b) {
    // Only a frame with at least as many fingers as b is really checked. A missing frame, an empty
    // b or a smaller a gives true: a with finger 1 against b with 1 and 2 passes.
    if (!b || !a || a->m_pointCount < b->m_pointCount || b->m_pointCount == 0) return true;
    for (int i = 0; i < b->m_pointCount; ++i) {
        if (!a->HasFingerId(b->m_points[i].fingerId)) return false;
    }
    return true;
}

std::vector<int> TouchFrame::AddedPoints(const TouchFramePtr& earlier) const {
    std::vector<int> ids;
    // Without an earlier frame every finger is new.
    if (!earlier) {
        for (int i = 0; i < m_pointCount; ++i) ids.push_back(m_points[i].fingerId);
        return ids;
    }
    // Reports additions only when the count has grown. If finger 1 is replaced by finger 2 between
    // frames, the result is empty.
    if (m_pointCount <= earlier->m_pointCount) return ids;
    for (int i = 0; i < m_pointCount; ++i) {
        if (!earlier->HasFingerId(m_points[i].fingerId)) ids.push_back(m_points[i].fingerId);
    }
    return ids;
}

std::vector<int> TouchFrame::SortedPoints(bool byX) const {
    // Sorts slot numbers instead of points, so the frame keeps its order. Fingers with equal
    // coordinates may come out in either order.
    std::array<int, kMaxTouchPoints> order{};
    for (int i = 0; i < m_pointCount; ++i) order[i] = i;
    std::sort(order.begin(), order.begin() + m_pointCount, [&](int a, int b) {
        return byX ? m_points[a].x < m_points[b].x : m_points[a].y < m_points[b].y;
    });
    std::vector<int> ids;
    ids.reserve(m_pointCount);
    for (int i = 0; i < m_pointCount; ++i) ids.push_back(m_points[order[i]].fingerId);
    return ids;
}

// Difference between the largest and smallest y: 0.2, 0.6 and 0.5 give 0.4. For coordinates from 0
// to 1 the final limits change nothing.
double TouchFrame::VerticalSpan() const {
    if (m_pointCount == 0) return 0.0;
    double top = m_points[0].y;
    double bottom = m_points[0].y;
    for (int i = 1; i < m_pointCount; ++i) {
        top = std::max(top, m_points[i].y);
        bottom = std::min(bottom, m_points[i].y);
    }
    return std::max(0.0, top) - std::min(1.0, bottom);
}

// ---- measures ----

vector2f TouchFrame::ComputeCentroid() const {
    if (m_pointCount == 0) return {};
    vector2f sum;
    for (int i = 0; i < m_pointCount; ++i) sum += Position(m_points[i]);
    return sum / m_pointCount;
}

vector2f TouchFrame::Centroid() {
    // Saves repeated sums over an unchanged frame. The const overload below cannot update the
    // cache, so it computes anew on each call.
    if (m_centroidStale) {
        m_centroid = ComputeCentroid();
        m_centroidStale = false;
    }
    return m_centroid;
}

vector2f TouchFrame::Centroid() const { return ComputeCentroid(); }

// Pairs fingers by slot, so it is meaningful only when both frames list them in the same order.
// DistanceFromId does not need that.
double TouchFrame::Distance(int index, const TouchFramePtr& earlier) const {
    if (!earlier || index < 0 || index >= m_pointCount || index >= earlier->m_pointCount) return 0.0;
    return (Position(m_points[index]) - Position(earlier->m_points[index])).length();
}

double TouchFrame::DistanceFromId(int fingerId, const TouchFrame& earlier) const {
    const TouchPoint* here = FindPoint(fingerId);
    const TouchPoint* there = earlier.FindPoint(fingerId);
    // A finger missing from either frame gives 0, the same answer as one that has not moved.
    if (here == nullptr || there == nullptr) return 0.0;
    return (Position(*here) - Position(*there)).length();
}

double TouchFrame::DistanceFromId(int fingerId, const TouchFramePtr& earlier) const {
    return earlier ? DistanceFromId(fingerId, *earlier) : 0.0;
}

// Averages the moves with their own lengths as weights, so still fingers hardly count. Moves of
// 0.03 and 0.01 to the right give 0.001 / 0.04 = 0.025, where a plain average gives 0.02.
vector2f TouchFrame::WeightedDistance(const TouchFramePtr& earlier) const {
    if (!earlier) return {};
    vector2f sum;
    double weight = 0.0;
    for (int i = 0; i < m_pointCount; ++i) {
        const TouchPoint* match = earlier->FindPoint(m_points[i].fingerId);
        if (match == nullptr) continue;
        const vector2f d = Position(m_points[i]) - Position(*match);
        const double len = d.length();
        CorvTrace2(4, "WeightedDistance point %d: dx=%g dy=%g d=%g\n", m_points[i].fingerId, d.x, d.y, len);
        sum += d * len;
        weight += len;
    }
    const vector2f result = weight == 0.0 ? vector2f{} : sum / weight;
    CorvTrace2(4, "WeightedDistance (%g,%g)/%g = (%g,%g)\n", sum.x, sum.y, weight, result.x, result.y);
    return result;
}

// Tells whether the fingers spread or close in: positive means away from the earlier centroid,
// negative towards it. Both distances use that same centre, so a shift of the whole hand also
// counts.
double TouchFrame::WeightedDistanceFromCentroid(const TouchFramePtr& earlier) const {
    if (!earlier) return 0.0;
    const vector2f c = earlier->Centroid();
    double sum = 0.0;
    double weight = 0.0;
    for (int i = 0; i < m_pointCount; ++i) {
        const TouchPoint* match = earlier->FindPoint(m_points[i].fingerId);
        if (match == nullptr) continue;
        const vector2f vi = Position(m_points[i]) - c;
        const vector2f vip = Position(*match) - c;
        const double di = vi.length() - vip.length();
        CorvTrace2(4, "WeightedDistanceFromCentroid vi=(%g, %g), vip=(%g, %g) di=%g \n", vi.x, vi.y, vip.x, vip.y, di);
        // Multiplying by the absolute value squares the size but keeps the sign: changes of +0.03
        // and -0.01 give 0.0008 / 0.04 = 0.02.
        sum += di * std::fabs(di);
        weight += std::fabs(di);
    }
    const double result = std::fabs(weight) > kTiny ? sum / weight : 0.0;
    CorvTrace2(4, "WeightedDistanceFromCentroid %g/%g = %g\n", sum, weight, result);
    return result;
}

// Uses lengths only, so fingers moving in opposite directions add up here, while in
// WeightedDistance they cancel.
double TouchFrame::WeightedAbsoluteDistance(const TouchFramePtr& earlier) const {
    if (!earlier) return 0.0;
    double sum = 0.0;
    double squares = 0.0;
    for (int i = 0; i < m_pointCount; ++i) {
        const TouchPoint* match = earlier->FindPoint(m_points[i].fingerId);
        if (match == nullptr) continue;
        const double d = (Position(m_points[i]) - Position(*match)).length();
        sum += d;
        squares += d * d;
    }
    const double result = std::fabs(sum) > kTiny ? squares / sum : 0.0;
    CorvTrace2(3, "WeightedAbsoluteDistance %g/%g = %g\n", squares, sum, result);
    return result;
}

// Gives the speed of each finger by id, in units per second. The time stamps are in milliseconds,
// so 0.02 in 10 ms becomes 2.0.
bool TouchFrame::CalculateVelocities(const TouchFramePtr& earlier, std::map<int, double>& velocities,
                                     int& fastestId) const {
    // This exit leaves the map as it was; the one for equal time stamps leaves it empty.
    if (!earlier || earlier->m_pointCount != m_pointCount) return false;
    velocities.clear();
    if (earlier->m_timeStamp == m_timeStamp) return false;
    // Stays -1 when no finger has moved, even though the function then returns true.
    fastestId = -1;
    if (m_pointCount == 0) return true;
    const double dt = static_cast<double>(m_timeStamp - earlier->m_timeStamp);
    double largest = 0.0;
    for (int i = 0; i < m_pointCount; ++i) {
        // Fingers are paired by slot, so a different order fails. The map may then hold some of
        // the speeds already, and must be used only on true.
        if (m_points[i].fingerId != earlier->m_points[i].fingerId) return false;
        const double d = (Position(m_points[i]) - Position(earlier->m_points[i])).length();
        velocities[m_points[i].fingerId] = d * 1000.0 / dt;
        if (d > largest) {
            largest = d;
            fastestId = m_points[i].fingerId;
        }
    }
    return true;
}

// Finds the longest move of a single finger and its slot in this frame. The earlier frame may hold
// extra fingers but not fewer than this one.
bool TouchFrame::CalculateBiggestMove(const TouchFramePtr& earlier, vector2f& move, int& index,
                                      int ignoreFingerId) const {
    index = -1;
    move = {};
    if (m_pointCount == 0 || !earlier || earlier->m_pointCount < m_pointCount) return false;
    for (int i = 0; i < m_pointCount; ++i) {
        const int id = m_points[i].fingerId;
        if (id == ignoreFingerId) {
            CorvTrace2(3, "  --> TouchFrame::CalculateBiggestMove ignoring finger id: %d\n", id);
            continue;
        }
        const TouchPoint* match = earlier->FindPoint(id);
        // An earlier position of exactly (0, 0) is treated like a missing finger. One such finger
        // voids the whole result, not just its own share.
        if (match == nullptr || (match->x == 0.0 && match->y == 0.0)) {
            CorvTrace2(1, "  --> TouchFrame::CalculateBiggestMove report: unable to match finger IDS!\n");
            move = {};
            index = -1;
            return false;
        }
        const vector2f d = Position(m_points[i]) - Position(*match);
        // Strictly longer, so the first of two equal moves wins and a frame without movement
        // returns false.
        if (d.length() > move.length()) {
            move = d;
            index = i;
        }
    }
    if (index == -1) {
        move = {};
        return false;
    }
    return true;
}

bool TouchFrame::AccumulateVelocity(const TouchFramePtr& earlier, vector2f& velocity) const {
    if (!earlier || earlier->m_pointCount == 0 || m_pointCount == 0 || m_pointCount > earlier->m_pointCount) {
        return false;
    }
    const uint64_t dt = m_timeStamp - earlier->m_timeStamp;
    vector2f move;
    int index = -1;
    // The check for zero time must come before the division below. On failure the caller's
    // velocity is left unchanged.
    if (!CalculateBiggestMove(earlier, move, index, -1) || dt == 0) return false;
    // Blends old and new half and half to smooth jumps: with an old value of 1.0, a move of 0.02
    // in 10 ms is 2.0 per second and gives 1.5.
    velocity = velocity * 0.5 + move / (static_cast<double>(dt) / 1000.0) * 0.5;
    return true;
}

double TouchFrame::BiggestAngleFromDisplacementVectors(const TouchFramePtr& earlier, int* first, int* second) const {
    if (!earlier) return 0.0;
    return BiggestAngleFromDisplacementVectors(*earlier, first, second);
}

// Sorts the directions of the moves and returns the widest gap between neighbours on the circle,
// in radians. A large result means the fingers move together: directions 0.1, 0.2 and 0.4 leave a
// gap of about 5.98, while three evenly spread ones leave about 2.09. Unequal counts give 0 and
// two empty frames give -1.
double TouchFrame::BiggestAngleFromDisplacementVectors(const TouchFrame& earlier, int* first, int* second) const {
    if (m_pointCount != earlier.m_pointCount) return 0.0;
    CorvTrace2(4, "BiggestAngleFromDisplacementVectors() ");
    std::array<std::pair<int, double>, kMaxTouchPoints> pairs{};
    const int n = m_pointCount;
    for (int i = 0; i < n; ++i) {
        const vector2f v = Position(m_points[i]) - Position(earlier.m_points[i]);
        const double a = v.vectorAngle();
        pairs[i] = {m_points[i].fingerId, a};
        CorvTrace2(4, "id:%d x:%f y:%f angle:%f ", m_points[i].fingerId, v.x, v.y, a * 180.0 / kPi);
    }
    CorvTrace2(4, "\n");
    double result = -1.0;
    if (n > 0) {
        std::sort(pairs.begin(), pairs.begin() + n, [](const auto& a, const auto& b) { return a.second < b.second; });
        for (int k = 0; k < n; ++k) {
            const int next = (k + 1) % n;
            double diff = pairs[next].second - pairs[k].second;
            // The last gap runs from the largest angle round to the smallest, so a full turn is
            // added. A single finger therefore gives a full turn.
            if (k == n - 1) diff += 2 * kPi;
            CorvTrace2(3, "next angle: %f angle: %f diff angle: %f ", pairs[next].second, pairs[k].second, diff);
            if (diff > result) {
                result = diff;
                // The two ids name the fingers on either side of the gap: first lies after it,
                // second before it.
                if (first != nullptr) *first = pairs[next].first;
                if (second != nullptr) *second = pairs[k].first;
            }
        }
    }
    CorvTrace2(3, "\n");
    return result;
}

void TouchFrame::CalculateDisplacementVectors(const TouchFramePtr& earlier) {
    if (!earlier || m_pointCount == 0) return;
    for (int i = 0; i < m_pointCount; ++i) {
        Displacement& entry = m_displacements[i];
        // Marks the slot as having no displacement until a match is found.
        entry.fingerId = -1;
        const int id = m_points[i].fingerId;
        if (const TouchPoint* match = earlier->FindPoint(id)) {
            entry = {Position(m_points[i]) - Position(*match), id};
        }
        // Also searches the fingers set aside in the earlier frame, so one that was rejected there
        // still gets a displacement. A match here replaces the one from the current group.
        for (int s = earlier->m_storedStart; s < kMaxTouchPoints; ++s) {
            if (earlier->m_points[s].fingerId == id) {
                entry = {Position(m_points[i]) - Position(earlier->m_points[s]), id};
                break;
            }
        }
    }
}

// On false the output vector is not written, so the caller's value stays.
bool TouchFrame::DisplacementVectorFromId(int fingerId, vector2f& vector) const {
    for (int i = 0; i < m_pointCount; ++i) {
        if (m_displacements[i].fingerId != -1 && m_displacements[i].fingerId == fingerId) {
            vector = m_displacements[i].vector;
            return true;
        }
    }
    return false;
}

bool TouchFrame::DisplacementVectorFromIndex(int index, vector2f& vector) const {
    if (index < 0 || index >= m_pointCount || m_displacements[index].fingerId == -1) return false;
    vector = m_displacements[index].vector;
    return true;
}

void TouchFrame::NormalizePoint(int index, int origin, int maxX, int maxY) {
    // The limit is the stored group and not the count, so a point written by PutPoint can be
    // normalized before it becomes current.
    if (index < 0 || index >= m_storedStart) return;
    const int larger = std::max(maxX, maxY);
    // A surface without geometry (the engine's -1 words) is not divided by.
    if (larger <= 0) return;
    TouchPoint& p = m_points[index];
    // Mirrors before scaling: code 2 flips both axes, 4 only x, 3 only y, and other codes neither.
    if (origin == 2 || origin == 4) p.x = maxX - p.x;
    if (origin == 2 || origin == 3) p.y = maxY - p.y;
    // Both axes are divided by the longer side, which keeps the proportions. On a 2000 by 1000
    // surface with code 2, the point (500, 250) becomes (0.75, 0.375), and y reaches at most 0.5.
    p.x /= larger;
    p.y /= larger;
}

// Call it once per set of raw points, since a second call would scale the scaled values again.
void TouchFrame::Normalize(int origin, int maxX, int maxY) {
    for (int i = 0; i < m_pointCount; ++i) NormalizePoint(i, origin, maxX, maxY);
    m_centroidStale = true;
}

// Moves each finger towards its position in the other frame: weight 0 keeps this one, 1 takes the
// other, and 0.25 turns 0.4 and 0.8 into 0.5. Fingers missing from the other frame stay as they
// are.
void TouchFrame::Average(const TouchFramePtr& other, double weight) {
    if (!other || m_pointCount == 0) return;
    for (int i = 0; i < m_pointCount; ++i) {
        const TouchPoint* match = other->FindPoint(m_points[i].fingerId);
        if (match == nullptr) continue;
        m_points[i].x = (1 - weight) * m_points[i].x + weight * match->x;
        m_points[i].y = (1 - weight) * m_points[i].y + weight * match->y;
    }
}

TouchFramePtr TouchFrame::Extrapolate2(const std::shared_ptr<Pool>&, const TouchFramePtr&, const TouchFramePtr&,
                                      const TouchDeviceInfo&) {
    return {};
}

} // namespace gesture
