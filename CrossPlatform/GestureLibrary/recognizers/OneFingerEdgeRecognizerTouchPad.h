/*
 * Publishes the settings for one-finger swipes that start at the left, right or top edge. Two
 * tables go to the base constructor: one with offsets and name templates, and one with an absolute
 * id and a finished name. The base registers the template table first.
 */
#pragma once
// Stand-in for OneFingerEdgeRecognizerTouchPad (gesture Gesture1FingerEdgeSwipe): registers its properties and reports
// nothing until its recognizer is built.

#include "CrossPlatform/GestureLibrary/recognizers/StandInRecognizer.h"

namespace gesture {

class OneFingerEdgeRecognizerTouchPad : public StandInRecognizer {
public:
    // This id is registered as 45000, because the base adds 0 to rows from this table and not
    // kIdBase.
    static constexpr RecognizerProperty kProperties[] = {
        {45000, "TOUCHPAD_ONE_FINGER_EDGE_COOLOFF", PropertyInteger, 900, 0, 1000, false, "Minimum duration of no activity before an edge gesture can start"},
    };
    // Ids relative to kIdBase; "%d" or "%s" in names is filled with kNamePart.
    static constexpr uint32_t kIdBase = 2200;
    // Replaces the "%s" in each family name and description.
    static constexpr const char* kNamePart = "";
    // Offsets 1 to 13 give ids 2201 to 2213. The rows are not in id order: offset 13 follows 6, so
    // look for the highest offset before adding a row. The top edge has its own rise distance and
    // minimum velocity, with the same defaults as the general rows (0.02 and 1.2).
    static constexpr RecognizerProperty kFamilyProperties[] = {
        {1, "ONE_FINGER_%sEDGE_CONFIDENCE", PropertyReal, 0, 0, 0.2, true, "One finger edge gesture confidence (%s)."},
        {2, "ONE_FINGER_%sEDGE_LEFT_WIDTH", PropertyReal, 0.08, 0, 1, false, "Width of area where a 1 finger left edge swipe can start (%s)."},
        {3, "ONE_FINGER_%sEDGE_RIGHT_WIDTH", PropertyReal, 0.08, 0, 1, false, "Width of area where a 1 finger right edge swipe can start (%s)."},
        {4, "ONE_FINGER_%sEDGE_TOP_WIDTH", PropertyReal, 0.08, 0, 1, false, "Width of area where a 1 finger top edge swipe can start (%s)."},
        {5, "ONE_FINGER_%sEDGE_MINIMUM_DISTANCE", PropertyReal, 0.029850746268656716, 0, 1, false, "Minimum traveled distance to initiate a swipe (%s)."},
        {6, "ONE_FINGER_%sEDGE_DISTANCE_TO_RISE_CONFIDENCE", PropertyReal, 0.02, 0, 1, false, "Traveled distance after which confidence rises sharply (%s)."},
        {13, "ONE_FINGER_%sEDGE_TOP_DISTANCE_TO_RISE_CONFIDENCE", PropertyReal, 0.02, 0, 1, false, "Traveled distance after which confidence rises sharply for top edge swipe (%s)."},
        {7, "ONE_FINGER_%sEDGE_RIGHT_ENABLED", PropertyBoolean, 1, 0, 1, true, "One finger right edge gesture enabled (%s)."},
        {8, "ONE_FINGER_%sEDGE_LEFT_ENABLED", PropertyBoolean, 1, 0, 1, true, "One finger left edge gesture enabled (%s)."},
        {9, "ONE_FINGER_%sEDGE_TOP_ENABLED", PropertyBoolean, 1, 0, 1, true, "One finger top edge gesture enabled (%s)."},
        {10, "ONE_FINGER_%sEDGE_MINIMUM_VELOCITY", PropertyReal, 1.2, 0, 10, false, "Minimum velocity to easily start one finger edge swipe (%s)."},
        {11, "ONE_FINGER_%sEDGE_TOP_MINIMUM_VELOCITY", PropertyReal, 1.2, 0, 10, false, "Minimum velocity to easily start one finger top edge swipe (%s)."},
    };

    // The two tables must keep their places: swapping them would add 2200 to 45000 and leave the
    // family offsets as bare ids.
    explicit OneFingerEdgeRecognizerTouchPad(GestureEngineImpl* engine)
        : StandInRecognizer(engine, {"OneFingerEdgeRecognizerTouchPad", Gesture1FingerEdgeSwipe, kFamilyProperties}, Gesture1FingerEdgeSwipe, kIdBase, kNamePart, kProperties) {}
};

} // namespace gesture
