#pragma once
// An area of a touch surface, in a frame where the longer side of the surface is 1.
namespace gesture {

struct TouchZone {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;
};

} // namespace gesture
