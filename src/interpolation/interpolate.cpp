/*
 * Evaluates the polynomial through a few samples, and finds its zero or peak by shrinking a
 * bracket with a fresh poly_value at each step; angles that pass through 0/360 need unwrapped
 * first.
 */
#include "interpolate.hpp"

#include <cmath>

namespace interpolation {

double poly_value(const nodes& s, double u)
{
    double sum = 0;
    for (int i = 0; i < s.n; ++i) {
        // Ends as 1 at node i and 0 at the other nodes, so equal nodes would divide by zero.
        double w = 1;
        for (int j = 0; j < s.n; ++j)
            if (j != i)
                w *= (u - s.u[j]) / (s.u[i] - s.u[j]);
        sum += w * s.y[i];
    }
    return sum;
}

double poly_crossing(const nodes& s, double a, double b)
{
    double fa = poly_value(s, a);
    // Taken from the starting width, so 30 halvings reach it.
    const double tol = 1e-9 * (b - a);
    for (int k = 0; k < 60 && b - a > tol; ++k) {
        const double m = 0.5 * (a + b);
        const double fm = poly_value(s, m);
        if ((fm > 0) == (fa > 0)) {
            a = m;
            fa = fm;
        } else {
            b = m;
        }
    }
    return 0.5 * (a + b);
}

peak poly_maximum(const nodes& s, double a, double b)
{
    // As g * g = 1 - g, the inner point kept is already in place: in [0, 1], dropping [0, 0.382]
    // leaves 0.618 as the new c.
    const double g = (std::sqrt(5.0) - 1) / 2;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = poly_value(s, c), fd = poly_value(s, d);
    const double tol = 1e-9 * (b - a);
    while (b - a > tol) {
        if (fc < fd) {
            a = c;
            c = d;
            fc = fd;
            d = a + g * (b - a);
            fd = poly_value(s, d);
        } else {
            b = d;
            d = c;
            fd = fc;
            c = b - g * (b - a);
            fc = poly_value(s, c);
        }
    }
    const double u = 0.5 * (a + b);
    return {u, poly_value(s, u)};
}

nodes unwrapped(const nodes& s, double ref)
{
    nodes out = s;
    // With ref 350, a y of 10 gives remainder(-340, 360) = 20, hence 370.
    for (int i = 0; i < s.n; ++i)
        out.y[i] = ref + std::remainder(s.y[i] - ref, 360.0);
    return out;
}

}  // namespace interpolation
