// Running and arbitrating the recognizers of one engine, frame by frame.

#include <algorithm>
#include <cmath>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"
#include "CrossPlatform/GestureLibrary/GestureNames.h"

namespace gesture {

namespace {

bool Contains(const std::vector<eGestureId>& list, eGestureId gesture) {
    return std::find(list.begin(), list.end(), gesture) != list.end();
}

bool IsNonExclusive(const GestureInfo& info) { return info.confidence == kNonExclusiveConfidence; }

// Candidates that want to start come first, the more confident first; the
// others by gesture id.
bool GestureCompare(const GestureInfo& a, const GestureInfo& b) {
    if (a.tracking != b.tracking) return a.tracking;
    if (a.tracking) return a.confidence > b.confidence;
    return a.gestureId < b.gestureId;
}

bool GestureCompareStatus(const GestureInfo& a, const GestureInfo& b) {
    return a.status == gestureStopped && b.status != gestureStopped;
}

} // namespace

void GestureEngineImpl::ProcessFrame(const TouchFramePtr& frame, GestureResults& results) {
    CorvTrace2(4, "GestureEngineImpl::ProcessFrame() frameNumber=%llu\n",
               static_cast<unsigned long long>(frame->FrameNumber()));

    // 1. Collect.
    std::vector<GestureInfo> candidates;
    for (size_t i = 0; i < m_recognizers.size(); ++i) {
        GestureInfo info;
        info.surfaceSize = m_surfaceSize;
        m_recognizers[i]->ProcessFrame(frame, info);
        if (info.gestureId == GestureNone) continue;
        if (std::isnan(info.confidence)) {
            CorvTrace2(1, "Recognizer %s reported no confidence; taking 0.\n", GestureNameOf(info.gestureId));
            info.confidence = 0.0;
        }
        if (info.status == gestureTracking) {
            info.status = gestureInactive;
            info.tracking = true;
        }
        candidates.push_back(info);
    }

    // 2. Find the exclusive recognizer.
    bool haveExclusive = false;
    eGestureId exclusive = GestureNone;
    std::vector<eGestureId> allowed;
    for (const GestureInfo& candidate : candidates) {
        if (candidate.status == gestureStopped) continue;
        const RecognizerPtr recognizer = Recognizer(candidate.gestureId);
        if (!recognizer) continue;
        std::vector<eGestureId> list;
        if (recognizer->IsExclusive(list)) {
            CorvTrace2(3, "Recognizer %s is exclusive.\n", GestureNameOf(candidate.gestureId));
            haveExclusive = true;
            exclusive = candidate.gestureId;
            allowed = std::move(list);
            break;
        }
    }
    if (haveExclusive) {
        for (size_t i = 0; i < m_recognizers.size(); ++i) {
            const eGestureId gesture = m_recognizers[i]->GestureId();
            if (gesture == exclusive) continue;
            if (Contains(allowed, gesture)) {
                CorvTrace2(3, "Recognizer %s is allowed to run concurrently with exclusive recognizer %s.\n",
                           GestureNameOf(gesture), GestureNameOf(exclusive));
            } else {
                m_recognizers[i]->Block();
            }
        }

        // 3. Suppress the others.
        for (GestureInfo& candidate : candidates) {
            if (candidate.gestureId == GestureNone || candidate.gestureId == exclusive || IsNonExclusive(candidate)) {
                continue;
            }
            if (Contains(allowed, candidate.gestureId)) {
                CorvTrace2(3, "Gesture %s (status: %s, confidence: %f) is allowed to track/run while %s is ongoing.\n",
                           GestureNameOf(candidate.gestureId), GestureStatusNameOf(candidate.status),
                           candidate.confidence, GestureNameOf(exclusive));
            } else if (candidate.status == gestureStopped) {
            } else if (candidate.status == gestureOngoing) {
                candidate.status = gestureCancelled;
            } else {
                candidate.gestureId = GestureNone;
                candidate.tracking = false;
            }
        }
    }

    // 4. Rank.
    if (candidates.size() >= 2) {
        std::stable_sort(candidates.begin(), candidates.end(), GestureCompare);
        CorvTrace2(4, "Sorted: (");
        for (const GestureInfo& c : candidates) CorvTrace2(4, "%s: %f, ", GestureNameOf(c.gestureId), c.confidence);
        CorvTrace2(4, ")\n");
    }

    // 5. Note what is running; start non-exclusive candidates.
    bool exclusivelyActive = false;
    for (GestureInfo& candidate : candidates) {
        if ((candidate.status == gestureStarted || candidate.status == gestureOngoing) && !IsNonExclusive(candidate)) {
            if (haveExclusive && candidate.gestureId == exclusive && !allowed.empty()) {
                CorvTrace2(3, "Recognizer %s is locked and active, but allows other recognizers to run concurrently.\n",
                           GestureNameOf(candidate.gestureId));
                exclusivelyActive = false;
            } else {
                CorvTrace2(3, "Recognizer %s is exclusively active.\n", GestureNameOf(candidate.gestureId));
                exclusivelyActive = true;
            }
        }
        if (candidate.gestureId != GestureNone && candidate.tracking && IsNonExclusive(candidate)) {
            if (const RecognizerPtr recognizer = Recognizer(candidate.gestureId)) {
                CorvTrace2(3, "Starting nonexclusive recognizer %s.\n", GestureNameOf(candidate.gestureId));
                candidate.status = gestureStarted;
                recognizer->StartGesture(frame);
                recognizer->SetLastStartedGestureFrameNumber(frame->FrameNumber());
            }
        }
    }

    // 6. Start the winner.
    if (!exclusivelyActive && !candidates.empty() && candidates[0].tracking && !IsNonExclusive(candidates[0])) {
        GestureInfo& first = candidates[0];
        if (candidates.size() >= 2 && candidates[1].tracking &&
            candidates[1].confidence * first.winFactor >= first.confidence) {
            CorvTrace2(3, "Recognizer %s (%f) won over recognizer %s (%f) but not by factor %f\n",
                       GestureNameOf(first.gestureId), first.confidence, GestureNameOf(candidates[1].gestureId),
                       candidates[1].confidence, first.winFactor);
        } else if (first.startThreshold > first.confidence) {
            CorvTrace2(3, "Recognizer %s (%f) won but did not meet threshold %f.\n", GestureNameOf(first.gestureId),
                       first.confidence, first.startThreshold);
        } else if (const RecognizerPtr recognizer = Recognizer(first.gestureId)) {
            CorvTrace2(3, "Starting exclusive recognizer %s.\n", GestureNameOf(first.gestureId));
            if (recognizer->StartGesture(frame)) {
                first.status = gestureStarted;
                recognizer->SetLastStartedGestureFrameNumber(frame->FrameNumber());
            } else {
                CorvTrace2(3, "... recognizer %s bailed out.\n", GestureNameOf(first.gestureId));
            }
        }
    }

    // 7. Stop request.
    if (m_stopAllOthersGesture != GestureNone) {
        const eGestureId requester = m_stopAllOthersGesture;
        for (GestureInfo& candidate : candidates) {
            if (candidate.gestureId == requester || candidate.gestureId == GestureNone ||
                candidate.gestureId == GestureEngineEvent || candidate.status != gestureOngoing) {
                continue;
            }
            CorvTrace2(3, "Recognizer %s requested to stop recognizer %s.\n", GestureNameOf(requester),
                       GestureNameOf(candidate.gestureId));
            candidate.status = gestureStopped;
            candidate.confidence = 0.0;
            if (const RecognizerPtr recognizer = Recognizer(candidate.gestureId)) recognizer->Block();
        }
        if (candidates.size() >= 2) std::stable_sort(candidates.begin(), candidates.end(), GestureCompareStatus);
        m_stopAllOthersGesture = GestureNone;
    }

    // 8. Report.
    m_activeGestureCount = 0;
    results.gestureCount = 0;
    results.timeStamp = frame->TimeStamp();
    const auto addRecord = [&](const GestureInfo& info) {
        if (results.gestureCount >= kMaxResultGestures) {
            CorvTrace2(1, "gestureInfo overflowing, discarding gesture\n");
            return;
        }
        results.gestures[results.gestureCount++] = info;
    };
    for (const GestureInfo& candidate : candidates) {
        const RecognizerPtr recognizer =
            candidate.gestureId != GestureNone ? Recognizer(candidate.gestureId) : RecognizerPtr{};
        const bool isPublic = recognizer && !recognizer->IsPrivate();
        if (candidate.gestureId != GestureNone && candidate.gestureId != GestureFlick &&
            candidate.gestureId != GestureEngineEvent &&
            (candidate.status == gestureStarted || candidate.status == gestureOngoing ||
             candidate.status == gesturePaused) &&
            isPublic) {
            ++m_activeGestureCount;
        }
        if (candidate.gestureId != GestureNone && (candidate.status != gestureInactive || candidate.tracking)) {
            if (candidate.gestureId == GestureEngineEvent || isPublic) {
                addRecord(candidate);
            } else {
                CorvTrace2(3, "recognizer: %s is private, not reporting gesture\n", GestureNameOf(candidate.gestureId));
            }
        }
        const size_t sinkCount = m_gestureSinks.size();
        for (size_t s = 0; s < sinkCount && s < m_gestureSinks.size(); ++s) {
            const auto [gesture, sink] = m_gestureSinks[s];
            if (gesture != candidate.gestureId && gesture != GestureEngineEvent) continue;
            std::shared_ptr<GestureInfo> extra;
            sink->OnGestureEvent(frame, candidate, extra);
            if (extra) {
                CorvTrace2(3, "    ==> adding extra gesture after OnGestureEvent()\n");
                addRecord(*extra);
            }
        }
    }

    // 9. Frame flags.
    results.lifted = frame->Lifted();
    results.clicking = frame->Clicking();
    results.moving = frame->Moving();
    results.frameNumber = static_cast<uint32_t>(frame->FrameNumber());
    if (results.clicking) CorvTrace2(4, "   ----> clicking\n");
}

void GestureEngineImpl::BlocksAllRecognizers(const std::vector<eGestureId>& exceptions) {
    CorvTrace2(4, "GestureEngineImpl::BlocksAllRecognizers()\n");
    for (size_t i = 0; i < m_recognizers.size(); ++i) {
        if (!Contains(exceptions, m_recognizers[i]->GestureId())) m_recognizers[i]->Block();
    }
}

bool GestureEngineImpl::ResumeRecognizer(eGestureId gesture) {
    const RecognizerPtr recognizer = Recognizer(gesture);
    if (!recognizer) {
        CorvTrace2(1, "GestureEngineImpl::ResumeRecognizer(%s). Gesture recognizer not found!\n", GestureNameOf(gesture));
        return false;
    }
    CorvTrace2(4, "GestureEngineImpl::ResumeRecognizer(%s). Resuming.\n", GestureNameOf(gesture));
    recognizer->Resume(CurrentFrame());
    return true;
}

void GestureEngineImpl::ResumeAllGestures(eGestureId endedGesture) {
    const TouchFramePtr current = CurrentFrame();
    const RecognizerPtr ended = Recognizer(endedGesture);
    // An ended gesture that lasted one frame blocks before resuming; a gesture
    // without a recognizer blocks nobody.
    const bool lastedOneFrame =
        ended && current && current->FrameNumber() == ended->LastStartedGestureFrameNumber() + 1;
    for (size_t i = 0; i < m_recognizers.size(); ++i) {
        const RecognizerPtr& recognizer = m_recognizers[i];
        if (!m_resumeFilter.empty() && !Contains(m_resumeFilter, recognizer->GestureId())) {
            CorvTrace2(3, "GestureEngineImpl::ResumeAllGestures(), gesture %s not in the resume filter.\n",
                       GestureNameOf(recognizer->GestureId()));
            continue;
        }
        if (lastedOneFrame) recognizer->Block();
        recognizer->Resume(current);
    }
}

bool GestureEngineImpl::RegisterForGestureEvent(eGestureId gesture, GestureEventSink* sink) {
    if (sink == nullptr) return false;
    m_gestureSinks.emplace_back(gesture, sink);
    return true;
}

} // namespace gesture
