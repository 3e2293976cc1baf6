// The Moon's principal phases, perigee and apogee found in moongen's year
// files, against PyEphem (tests/reference/phases.tsv, from
// tests/reference/phase_reference.py, whose docstring says what each
// reference is), and against the same phases computed straight from ERFA.
//
// The files are written at a 3600 s step, which keeps the test fast; the
// finder takes samples an hour apart from any file, and the phases from
// them agree with those straight from ERFA within 0.14 s and with those
// of 7200 s files within 0.005 s (tests below), so the interpolation holds
// at that step.
#include "lunar_file.hpp"
#include "row_name.hpp"
#include "sun.hpp"

#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace test_support;

namespace {

// Allowed, and the worst measured (1960, 2026, 2100 at a 3600 s step; the
// test prints them):
// - a phase within 60 s of PyEphem. Measured 16.3 s (new moon 1960-12-18),
//   12.1 s (2026-04-17), 15.4 s (full moon 2100-04-24): eraMoon98's 2.9"
//   RMS (18" worst) against PyEphem's lunar theory, at 0.51" of
//   elongation per second.
constexpr double phase_s = 60;
// - perigee and apogee within 30 minutes and 10 km. Measured 22.3 min
//   (perigee 2026-02-24), 4.9 km. Near an extremum the distance changes by
//   a few metres in ten minutes, so the two theories' differences in
//   distance, up to 10 km and changing over days, move the time by
//   minutes; against ERFA directly (below) the file is within seconds.
constexpr double extremum_s = 1800;
constexpr double extremum_km = 10;
// - a phase from the file within 0.25 s of the same phase straight from
//   ERFA; measured 0.14 s, of which 0.1 s is the Sun's motion during the
//   Moon's light-time, which the finder leaves out.
constexpr double direct_s = 0.25;
// - perigee and apogee from the file within 10 s and 1 m of the extremum of
//   eraMoon98's distance; measured 2.3 s (2026) and 0.55 m, the file's
//   distance being rounded to 1 m.
constexpr double direct_extremum_s = 10;
constexpr double direct_extremum_km = 0.001;
// - a phase from a 3600 s file within 0.05 s of the same from a 7200 s
//   file; measured 0.005 s (before the
//   finder took hourly samples only, a 60 s file gave the 3600 s file's
//   phases within 0.029 s). Perigee and apogee within direct_extremum_s;
//   measured 2.3 s.
constexpr double step_s = 0.05;

struct reference_event {
    int year;
    std::string kind;
    double utc;  // JD(UTC)
    double km;
};

double jd_of_text(const std::string& text)
{
    int y, mo, d, h, mi;
    double s;
    std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s);
    double d1, d2;
    eraDtf2d("", y, mo, d, h, mi, s, &d1, &d2);
    return d1 + d2;
}

std::vector<reference_event> reference(int year)
{
    std::ifstream in(PHASE_REFERENCE);
    EXPECT_TRUE(in) << PHASE_REFERENCE;
    std::vector<reference_event> out;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string y, kind, when, km;
        std::getline(fields, y, '\t');
        std::getline(fields, kind, '\t');
        std::getline(fields, when, '\t');
        std::getline(fields, km, '\t');
        if (std::stoi(y) == year)
            out.push_back({year, kind, jd_of_text(when), std::stod(km)});
    }
    return out;
}

double year_start(int year)
{
    double d1, d2;
    eraCal2jd(year, 1, 1, &d1, &d2);
    return d1 + d2;
}

std::vector<sky::lunar_event> in_year(const std::vector<sky::lunar_event>& all, int year)
{
    std::vector<sky::lunar_event> out;
    for (const sky::lunar_event& e : all)
        if (e.utc >= year_start(year) && e.utc < year_start(year + 1))
            out.push_back(e);
    return out;
}

struct year_case {
    const char* name;
    int year;
};

const year_case years[] = {{"y1960", 1960}, {"y2026", 2026}, {"y2100", 2100}};

class PhaseAccuracy : public ::testing::TestWithParam<year_case> {};

// Every reference event has one found event of its kind, in the same
// order, within the tolerance; the worst cases are printed.
TEST_P(PhaseAccuracy, AgainstPyEphem)
{
    const int year = GetParam().year;
    temp_dir dir;
    const std::vector<sky::lunar_event> found = in_year(file_events(dir.path.string(), {year}, 3600), year);
    const std::vector<reference_event> ref = reference(year);
    ASSERT_FALSE(ref.empty());
    ASSERT_EQ(found.size(), ref.size());
    double worst_phase = 0, worst_extremum = 0, worst_km = 0;
    std::string worst_phase_at, worst_extremum_at;
    for (std::size_t i = 0; i < ref.size(); ++i) {
        SCOPED_TRACE(ref[i].kind + " " + utc_text(ref[i].utc));
        EXPECT_EQ(sky::kind_name(found[i].kind), ref[i].kind);
        const double dt = (found[i].utc - ref[i].utc) * 86400;
        const bool extremum = found[i].kind == sky::lunar_kind::perigee || found[i].kind == sky::lunar_kind::apogee;
        if (extremum) {
            EXPECT_LE(std::fabs(dt), extremum_s);
            EXPECT_LE(std::fabs(found[i].value - ref[i].km), extremum_km);
            if (std::fabs(dt) > std::fabs(worst_extremum)) {
                worst_extremum = dt;
                worst_extremum_at = ref[i].kind + " " + utc_text(ref[i].utc);
            }
            worst_km = std::max(worst_km, std::fabs(found[i].value - ref[i].km));
        } else {
            EXPECT_LE(std::fabs(dt), phase_s);
            if (std::fabs(dt) > std::fabs(worst_phase)) {
                worst_phase = dt;
                worst_phase_at = ref[i].kind + " " + utc_text(ref[i].utc);
            }
        }
    }
    std::cout << year << ": " << ref.size() << " events; worst phase " << worst_phase << " s (" << worst_phase_at
              << "), worst perigee/apogee " << worst_extremum << " s (" << worst_extremum_at << "), distance "
              << worst_km << " km\n";
}

// The phases from the file are the phases straight from ERFA (the same
// ephemeris, frame and Sun) within 1 s: LG read from the wrong field, at
// the wrong time or unwrapped wrongly would show here.
TEST_P(PhaseAccuracy, AgainstErfaDirectly)
{
    const int year = GetParam().year;
    temp_dir dir;
    std::vector<sky::lunar_event> found;
    for (const sky::lunar_event& e : in_year(file_events(dir.path.string(), {year}, 3600), year))
        if (e.kind != sky::lunar_kind::perigee && e.kind != sky::lunar_kind::apogee)
            found.push_back(e);
    const std::vector<sky::lunar_event> direct = sky::phases_between(year_start(year), year_start(year + 1));
    ASSERT_EQ(found.size(), direct.size());
    double worst = 0, worst_fi = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(std::string(sky::kind_name(direct[i].kind)) + " " + utc_text(direct[i].utc));
        EXPECT_EQ(found[i].kind, direct[i].kind);
        const double dt = (found[i].utc - direct[i].utc) * 86400;
        EXPECT_LE(std::fabs(dt), direct_s);
        EXPECT_NEAR(found[i].value, direct[i].value, 1e-4);
        worst = std::max(worst, std::fabs(dt));
        worst_fi = std::max(worst_fi, std::fabs(found[i].value - direct[i].value));
    }
    std::cout << year << ": " << found.size() << " phases; worst against ERFA directly " << worst << " s, FI "
              << worst_fi << "\n";
}

// The extremum of eraMoon98's distance near JD(UTC) utc (within an hour),
// by golden-section search on sign * distance.
double direct_extremum(double utc, double sign)
{
    const double g = (std::sqrt(5.0) - 1) / 2;
    const auto f = [&](double t) { return sign * sky::moon_distance_tt(sky::tt_of_utc(t)); };
    double a = utc - 1.0 / 24, b = utc + 1.0 / 24, c = b - g * (b - a), d = a + g * (b - a);
    double fc = f(c), fd = f(d);
    while (b - a > 0.01 / 86400) {
        if (fc < fd) {
            b = d, d = c, fd = fc, c = b - g * (b - a), fc = f(c);
        } else {
            a = c, c = d, fc = fd, d = a + g * (b - a), fd = f(d);
        }
    }
    return (a + b) / 2;
}

// Perigee and apogee from the file are the extrema of the same distance
// straight from ERFA.
TEST_P(PhaseAccuracy, ExtremaAgainstErfaDirectly)
{
    const int year = GetParam().year;
    temp_dir dir;
    double worst = 0, worst_km = 0;
    int count = 0;
    for (const sky::lunar_event& e : in_year(file_events(dir.path.string(), {year}, 3600), year)) {
        if (e.kind != sky::lunar_kind::perigee && e.kind != sky::lunar_kind::apogee)
            continue;
        SCOPED_TRACE(std::string(sky::kind_name(e.kind)) + " " + utc_text(e.utc));
        const double at = direct_extremum(e.utc, e.kind == sky::lunar_kind::perigee ? 1 : -1);
        const double km = sky::moon_distance_tt(sky::tt_of_utc(at));
        EXPECT_LE(std::fabs(e.utc - at) * 86400, direct_extremum_s);
        EXPECT_LE(std::fabs(e.value - km), direct_extremum_km);
        worst = std::max(worst, std::fabs(e.utc - at) * 86400);
        worst_km = std::max(worst_km, std::fabs(e.value - km));
        ++count;
    }
    EXPECT_GE(count, 25);
    std::cout << year << ": " << count << " perigees and apogees; worst against ERFA directly " << worst << " s, "
              << worst_km * 1000 << " m\n";
}

// The step of the file hardly matters. A 60 s file gives exactly the events
// of a 3600 s one (the finder takes samples an hour apart), and a 7200 s
// file, whose cubic spans twice the time, gives them within the
// tolerance below: the interpolation holds at 3600 s with room to spare.
TEST_P(PhaseAccuracy, HourlyFileAsOtherSteps)
{
    const int year = GetParam().year;
    temp_dir hourly, minutes, two_hours;
    const std::vector<sky::lunar_event> a = in_year(file_events(hourly.path.string(), {year}, 3600), year);
    const std::vector<sky::lunar_event> m = in_year(file_events(minutes.path.string(), {year}, 60), year);
    ASSERT_EQ(a.size(), m.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, m[i].kind);
        EXPECT_EQ(a[i].utc, m[i].utc);
    }
    const std::vector<sky::lunar_event> b = in_year(file_events(two_hours.path.string(), {year}, 7200), year);
    ASSERT_EQ(a.size(), b.size());
    double worst_phase = 0, worst_extremum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(std::string(sky::kind_name(b[i].kind)) + " " + utc_text(b[i].utc));
        EXPECT_EQ(a[i].kind, b[i].kind);
        const double dt = std::fabs(a[i].utc - b[i].utc) * 86400;
        if (a[i].kind == sky::lunar_kind::perigee || a[i].kind == sky::lunar_kind::apogee) {
            EXPECT_LE(dt, direct_extremum_s);
            worst_extremum = std::max(worst_extremum, dt);
        } else {
            EXPECT_LE(dt, step_s);
            worst_phase = std::max(worst_phase, dt);
        }
    }
    std::cout << year << ": 3600 s file against 7200 s file: phases within " << worst_phase
              << " s, perigee and apogee within " << worst_extremum << " s\n";
}

INSTANTIATE_TEST_SUITE_P(Years, PhaseAccuracy, ::testing::ValuesIn(years),
                         test_support::row_name());

}  // namespace
