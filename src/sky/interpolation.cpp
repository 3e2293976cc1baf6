/*
 * Evaluates the Lagrange form of a polynomial and its derivative directly from the points, then
 * bisects on them: crossing by the value's side of y, extremum by the slope's sign. Two equal x
 * would divide by zero. No state is kept between calls.
 */
#include "interpolation.hpp"

#include <cmath>

namespace sky {

double interpolate(const points& p, double x)
{
    double sum = 0;
    for (int i = 0; i < p.n; ++i) {
        // Points (0, 0), (1, 1), (2, 4) at x = 3 give the terms 0, -3 and 12, sum 9.
        double term = p.y[i];
        for (int j = 0; j < p.n; ++j)
            if (j != i)
                term *= (x - p.x[j]) / (p.x[i] - p.x[j]);
        sum += term;
    }
    return sum;
}

double slope(const points& p, double x)
{
    // The derivative of each Lagrange basis polynomial, as a sum over the
    // factor left out: exact at the nodes too.
    double sum = 0;
    for (int i = 0; i < p.n; ++i) {
        double d = 0;
        for (int k = 0; k < p.n; ++k) {
            if (k == i)
                continue;
            double term = 1 / (p.x[i] - p.x[k]);
            for (int j = 0; j < p.n; ++j)
                if (j != i && j != k)
                    term *= (x - p.x[j]) / (p.x[i] - p.x[j]);
            d += term;
        }
        sum += p.y[i] * d;
    }
    return sum;
}

double crossing(const points& p, double y, double a, double b, double tolerance)
{
    const bool below_at_a = interpolate(p, a) < y;
    // A tolerance below the spacing of doubles near a and b could keep this loop from ending, the
    // midpoint rounding to an end.
    while (b - a > tolerance) {
        const double m = a + (b - a) / 2;
        ((interpolate(p, m) < y) == below_at_a ? a : b) = m;
    }
    return a + (b - a) / 2;
}

double extremum(const points& p, double a, double b, double tolerance)
{
    const double sa = slope(p, a), sb = slope(p, b);
    if ((sa > 0) == (sb > 0) && sa != 0 && sb != 0)
        return std::fabs(sa) < std::fabs(sb) ? a : b;
    // Comparing with the sign at a serves maxima and minima alike.
    const bool rising_at_a = sa > 0;
    while (b - a > tolerance) {
        const double m = a + (b - a) / 2;
        ((slope(p, m) > 0) == rising_at_a ? a : b) = m;
    }
    return a + (b - a) / 2;
}

}  // namespace sky
