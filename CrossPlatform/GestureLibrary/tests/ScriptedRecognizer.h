/*
 * The fields fall into two groups: a test sets those from gesture to active, and the overrides
 * hand them back as answers; the overrides write those from framesSeen on, and the test reads
 * them. ProcessFrame, Block and Resume also run the base class's version, while the other
 * overrides answer from the fields alone. Answers are read at the moment of the call, so a test
 * can change them between frames.
 */
#pragma once
// A recognizer whose answers a test sets, recording what the engine asks of it.

#include <functional>
#include <vector>

#include "CrossPlatform/GestureLibrary/GestureEngineImpl.h"

namespace gesture::testing {

class ScriptedRecognizer : public GestureRecognizer {
public:
    ScriptedRecognizer(GestureEngineImpl* engine, eGestureId gesture) : GestureRecognizer(engine), gesture(gesture) {}

    void ProcessFrame(const TouchFramePtr& frame, GestureInfo& info) override {
        GestureRecognizer::ProcessFrame(frame, info);
        seenSurfaceSize = info.surfaceSize;
        ++framesSeen;
        // The count and surface size are already recorded here, so a silent recognizer still shows
        // that the frame reached it.
        if (!report) return;
        info.gestureId = gesture;
        info.status = status;
        info.confidence = confidence;
        info.startThreshold = threshold;
        // 0 keeps whatever factor info already holds.
        if (winFactor > 0) info.winFactor = winFactor;
        info.callbackDelay = callbackDelay;
        // Runs after info is filled, so fields changed by the callback show up from the next frame
        // on.
        if (onFrame) onFrame();
    }
    void Block() override {
        ++blocks;
        GestureRecognizer::Block();
    }
    void Resume(const TouchFramePtr& frame) override {
        ++resumes;
        GestureRecognizer::Resume(frame);
    }
    bool StartGesture(const TouchFramePtr&) override {
        ++starts;
        return startAnswer;
    }
    eGestureId GestureId() const override { return gesture; }
    bool IsPrivate() const override { return isPrivate; }
    void Reset() override { ++resets; }
    bool IsActive() const override { return active; }
    bool RequestStopGesture() override {
        ++stopRequests;
        return true;
    }
    bool IsExclusive(std::vector<eGestureId>& list) override {
        ++exclusiveAsked;
        // The caller's list is replaced even when the answer is false.
        list = allowed;
        return exclusive;
    }

    eGestureId gesture;
    bool report = false;
    eGestureStatus status = gestureTracking;
    double confidence = 0.0;
    double threshold = 0.0;
    double winFactor = 0.0;
    uint32_t callbackDelay = 0;
    bool exclusive = false;
    std::vector<eGestureId> allowed;
    bool startAnswer = true;
    bool isPrivate = false;
    std::function<void()> onFrame;
    bool active = false;

    int framesSeen = 0;
    int blocks = 0;
    int resumes = 0;
    int starts = 0;
    int exclusiveAsked = 0;
    int resets = 0;
    int stopRequests = 0;
    // -1 until a first frame arrives.
    double seenSurfaceSize = -1;
};

} // namespace gesture::testing
