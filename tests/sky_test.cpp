// The sky library: interpolation helpers, time scales, the Sun, the
// phase finder on constructed samples, and the twilight.
#include "interpolation.hpp"
#include "lunar_events.hpp"
#include "sun.hpp"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A cubic through four points is itself; its crossing and extremum are
// where the algebra puts them.
TEST(Interpolation, CubicIsReproduced)
{
    const auto f = [](double x) { return 2 - 3 * x + 0.5 * x * x * x; };
    sky::points p{4, {-1, 0, 1, 2}, {f(-1), f(0), f(1), f(2)}};
    for (double x : {-0.7, 0.3, 1.5})
        EXPECT_NEAR(sky::interpolate(p, x), f(x), 1e-12);
    EXPECT_NEAR(sky::slope(p, 0.5), -3 + 1.5 * 0.25, 1e-12);
    EXPECT_NEAR(sky::slope(p, 1), -1.5, 1e-12);  // at a node
    // 0.5 x^3 - 3 x + 2 = 0 between 0 and 1 ... and its minimum at sqrt(2).
    const double root = sky::crossing(p, 0, 0.5, 1.0, 1e-12);
    EXPECT_NEAR(f(root), 0, 1e-10);
    EXPECT_NEAR(sky::extremum(p, 1, 2, 1e-12), std::sqrt(2.0), 1e-10);
}

}  // namespace
