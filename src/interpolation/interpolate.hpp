// Interpolation of equally spaced samples: the polynomial through them, the
// point where it crosses zero, and where it is greatest.
//
// Samples are values y[i] at increasing nodes u[i] (seconds from a sample
// near them, in practice); every function here is pure.
#pragma once

#include <cstddef>

namespace interpolation {

// Up to five samples.
struct nodes {
    double u[5];  // increasing
    double y[5];
    int n;        // 2 to 5
};

// The value at u of the polynomial of degree n - 1 through the samples
// (Lagrange's form).
double poly_value(const nodes& s, double u);

// The u in [a, b] where the polynomial through the samples crosses zero,
// given that its values at a and b differ in sign (neither zero): by
// bisection to 1e-9 of b - a, so a crossing is found even where
// the polynomial is nearly flat. At a grazing crossing, where it crosses
// three times in [a, b], one of them.
double poly_crossing(const nodes& s, double a, double b);

struct peak {
    double u;      // where the polynomial is greatest in [a, b]
    double value;  // its value there
};

// The greatest value of the polynomial through the samples in [a, b], by
// golden-section search to 1e-9 of b - a (the polynomial is taken to have
// a single maximum there, as near a sample higher than both neighbours).
peak poly_maximum(const nodes& s, double a, double b);

// Angles in degrees made continuous around ref: each y[i] moved by whole
// turns to within 180 degrees of ref, so that an azimuth through 0/360 can
// be interpolated.
nodes unwrapped(const nodes& s, double ref);

}  // namespace interpolation
