#pragma once
// One-euro smoothing step over positions: the faster a finger moves, the
// higher the cutoff and the closer the output follows the raw position.

#include <cmath>

#include "CrossPlatform/GestureLibrary/MathUtils.h"

namespace gesture {

struct one_euro_filter {
    double minimumCutoff = 0.0;     // Hz
    double beta = 0.0;              // Hz per unit of speed to the exponent
    double speedExponent = 1.0;
    double derivativeCutoff = 0.0;  // Hz

    static double Alpha(double cutoff, double te) { return 1.0 / (1.0 + (1.0 / (2 * kPi * cutoff)) / te); }

    // Filters current against previous over a time step in seconds; speed is the
    // smoothed speed state, updated in place. A step that is not positive filters
    // nothing: current is returned and the speed kept.
    vector2f operator()(const vector2f& current, const vector2f& previous, double& speed, double te) const {
        if (!(te > 0.0)) return current;
        const double rawSpeed = (current - previous).length() / te;
        const double alphaD = Alpha(derivativeCutoff, te);
        speed = (1 - alphaD) * speed + alphaD * rawSpeed;
        const double cutoff = minimumCutoff + beta * std::pow(speed, speedExponent);
        const double alpha = Alpha(cutoff, te);
        return current * alpha + previous * (1 - alpha);
    }
};

} // namespace gesture
