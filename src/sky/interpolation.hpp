// Polynomials through a few samples of a smooth quantity, for the times of
// events between samples: the crossing of a value and the extremum.
#pragma once

namespace sky {

// Up to five points (x[i], y[i]), x strictly increasing.
struct points {
    int n;
    double x[5], y[5];
};

// The interpolating polynomial through the points (degree n - 1), at x.
double interpolate(const points& p, double x);

// Where the polynomial takes the value y between a and b, given that it is
// on either side of y at the two ends: to within tolerance in x.
double crossing(const points& p, double y, double a, double b, double tolerance);

// Where the polynomial's slope vanishes between a and b, given that the
// slope has opposite signs at the two ends (or is zero at one); to within
// tolerance in x. Returns the better end when the slope does not change
// sign there.
double extremum(const points& p, double a, double b, double tolerance);

// The polynomial's slope at x.
double slope(const points& p, double x);

}  // namespace sky
