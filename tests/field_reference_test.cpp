// Every field of moongen's samples against an independent ephemeris:
// PyEphem, through tests/reference/field_reference.py, whose docstring says
// what each reference value is. The values below are its output, pinned so
// that this test needs no Python; regenerate them with
//
//     /usr/bin/python3 tests/reference/field_reference.py
//
// The instants cover the four azimuth quadrants, a southern site and two
// above 69 deg (north and south), the Moon on the horizon, below it and
// near the zenith, new and full, the last second of a day that ended with a
// leap second, 1960 and 2100, and offsets from UTC either side that put the
// local date on another UTC date.
#include "ephemeris.hpp"
#include "row_name.hpp"
#include "year_writer.hpp"

#include <erfa.h>
#include <erfam.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace moongen;
using namespace ephemeris;

namespace {

// Allowed differences from the reference. The two ephemerides differ by
// up to about 10" in position (eraMoon98 against PyEphem's lunar theory).
constexpr double T_days = 0.6e-6;   // half the last written digit, and rounding
constexpr double R_km = 20;
constexpr double El_arcsec = 15;
constexpr double Az_arcsec = 15;    // on the sky: the azimuth difference times cos El
constexpr double FI_diff = 2e-4;    // PyEphem's Sun is astrometric, 20" from moongen's: under 5e-5
constexpr double LG_arcsec = 15;    // includes 0.7" of light-time (geometric against astrometric)
// The ecliptic frame of date on a fixed direction: both precession models
// and the nutation series agree to 0.1".
constexpr double frame_arcsec = 0.5;

struct moon_case {
    const char* name;
    double lat, lon, height;
    int offset_min, year, month, day, second;  // local date and second of that date
    double T, R, El, Az, FI, LG;
};

const moon_case moon_cases[] = {
    {"greenwich_northeast_full", 51.4769, -0.0005, 46, 0, 2026, 1, 1, 54000, 2461042.1250000, 360414.318, 10.988358, 59.067708, 0.951242, 76.106369},
    {"greenwich_southeast_crescent", 51.4769, -0.0005, 46, 60, 2026, 4, 14, 24600, 2461144.7430556, 379454.318, 16.042727, 124.449257, 0.133480, 341.545912},
    {"sydney_southwest_full", -33.8688, 151.2093, 58, 600, 2026, 6, 2, 23400, 2461193.3541667, 406211.503, 21.491652, 249.957193, 0.978607, 267.616435},
    {"honolulu_northwest_crescent", 21.3069, -157.8583, 5, -600, 2026, 8, 8, 46800, 2461261.4583333, 364772.752, 35.035479, 290.134360, 0.192406, 84.646462},
    {"tromso_on_the_horizon_new", 69.6496, 18.956, 10, 60, 2026, 1, 20, 39600, 2461060.9166667, 390161.044, 0.236122, 148.511084, 0.026128, 318.825655},
    {"singapore_near_the_zenith", 1.3521, 103.8198, 15, 480, 2026, 2, 5, 12300, 2461076.3090278, 385008.778, 88.256554, 77.077749, 0.902964, 172.364617},
    {"mcmurdo_northwest_full", -77.846, 166.676, 10, 720, 2026, 9, 24, 10800, 2461307.1250000, 392868.212, 18.364524, 288.482001, 0.899030, 323.472157},
    {"greenwich_leap_second_below", 51.4769, -0.0005, 46, 0, 2016, 12, 31, 86399, 2457754.4999884, 391297.962, -45.162774, 311.824090, 0.072397, 311.843273},
    {"honolulu_leap_second", 21.3069, -157.8583, 5, -600, 2016, 12, 31, 50399, 2457754.4999884, 391297.962, 52.107860, 163.045850, 0.072397, 311.843273},
    {"greenwich_1960", 51.4769, -0.0005, 46, 0, 1960, 5, 8, 67200, 2437063.2777778, 372742.007, 21.005383, 127.508171, 0.918469, 194.949126},
    {"sydney_2100", -33.8688, 151.2093, 58, 600, 2100, 7, 5, 27000, 2488254.3958333, 398253.741, 20.960537, 31.824802, 0.071236, 72.533549},
};

struct frame_case {
    const char* name;
    int year, month, day;  // 0:00 UTC
    double ra, dec;        // J2000 (GCRS), deg
    double lon, lat;       // true ecliptic and equinox of date, deg
};

const frame_case frame_cases[] = {
    {"1960_lon0_latp60", 1960, 5, 8, 325.434314344, 52.613977976, 359.4540360, 59.9995458},
    {"1960_lon90_latp60", 1960, 5, 8, 90.000000000, 83.439291100, 89.4443155, 59.9948415},
    {"1960_lon180_latm60", 1960, 5, 8, 145.434314344, -52.613977976, 179.4540360, -59.9995458},
    {"1960_lon270_latm60", 1960, 5, 8, 270.000000000, -83.439291100, 269.4443155, -59.9948415},
    {"2026_lon0_latp60", 2026, 6, 2, 325.434314344, 52.613977976, 0.3649457, 60.0003116},
    {"2026_lon90_latp60", 2026, 6, 2, 90.000000000, 83.439291100, 90.3714341, 60.0034342},
    {"2026_lon180_latm60", 2026, 6, 2, 145.434314344, -52.613977976, 180.3649457, -60.0003116},
    {"2026_lon270_latm60", 2026, 6, 2, 270.000000000, -83.439291100, 270.3714341, -60.0034342},
    {"2100_lon0_latp60", 2100, 7, 5, 325.434314344, 52.613977976, 1.3833743, 60.0012238},
    {"2100_lon90_latp60", 2100, 7, 5, 90.000000000, 83.439291100, 91.4081133, 60.0130555},
    {"2100_lon180_latm60", 2100, 7, 5, 145.434314344, -52.613977976, 181.3833743, -60.0012238},
    {"2100_lon270_latm60", 2100, 7, 5, 270.000000000, -83.439291100, 271.4081133, -60.0130555},
};

void PrintTo(const moon_case& c, std::ostream* os) { *os << c.name; }
void PrintTo(const frame_case& c, std::ostream* os) { *os << c.name; }

long mjd_of(int year, int month, int day)
{
    double djm0, djm;
    eraCal2jd(year, month, day, &djm0, &djm);
    return long(djm);
}

// Difference of two angles in degrees, across 0/360, in seconds of arc.
double arcsec_apart(double a, double b)
{
    const double d = std::remainder(a - b, 360.0);
    return std::fabs(d) * 3600;
}

// The record that the writer makes for the case's sample: the records of
// the hour that holds it, one a second, as write_year computes them.
std::string record_of(const moon_case& c)
{
    const year_request req{{c.lat, c.lon, c.height}, 1, c.offset_min * 60};
    const long mjd = mjd_of(c.year, c.month, c.day);
    const int half = c.second / 43200, hour = c.second / 3600;
    const slow_table table = dates_slow_table(mjd, 1);
    const slow_terms before = half_day_terms(req, table, mjd, half);
    const slow_terms after = half ? half_day_terms(req, table, mjd + 1, 0) : half_day_terms(req, table, mjd, 1);
    std::string text;
    file_date date = make_file_date(req, mjd);
    EXPECT_TRUE(append_records(text, req, make_site(req.where), date, hour * 3600, (hour + 1) * 3600, before, after));
    std::istringstream lines(text);
    std::string line;
    for (int k = hour * 3600; k <= c.second; ++k)
        std::getline(lines, line);
    return line;
}

class field_reference : public testing::TestWithParam<moon_case> {};

TEST_P(field_reference, every_field_of_a_sample)
{
    const moon_case& c = GetParam();
    const std::string line = record_of(c);
    SCOPED_TRACE(line);
    std::istringstream fields(line);
    long ymd = 0, hms = 0;
    double T = 0, R = 0, El = 0, Az = 0, FI = 0, LG = 0;
    ASSERT_TRUE(fields >> ymd >> hms >> T >> R >> El >> Az >> FI >> LG);
    EXPECT_EQ(ymd, c.year * 10000L + c.month * 100 + c.day);
    EXPECT_EQ(hms, c.second / 3600 * 10000L + c.second / 60 % 60 * 100 + c.second % 60);
    const double dT = std::fabs(T - c.T), dR = std::fabs(R - c.R), dEl = std::fabs(El - c.El) * 3600,
                 dAz = arcsec_apart(Az, c.Az) * std::cos(c.El * ERFA_DD2R), dFI = std::fabs(FI - c.FI),
                 dLG = arcsec_apart(LG, c.LG);
    EXPECT_LE(dT, T_days) << "T " << T << ", reference " << c.T;
    EXPECT_LE(dR, R_km) << "R " << R << ", reference " << c.R;
    EXPECT_LE(dEl, El_arcsec) << "El " << El << ", reference " << c.El;
    EXPECT_LE(dAz, Az_arcsec) << "Az " << Az << ", reference " << c.Az;
    EXPECT_LE(dFI, FI_diff) << "FI " << FI << ", reference " << c.FI;
    EXPECT_LE(dLG, LG_arcsec) << "LG " << LG << ", reference " << c.LG;
    // The differences, in the XML report (--gtest_output=xml).
    for (const auto& [key, value] : {std::pair{"dT_days", dT}, {"dR_km", dR}, {"dEl_arcsec", dEl},
                                     {"dAz_arcsec", dAz}, {"dFI", dFI}, {"dLG_arcsec", dLG}})
        RecordProperty(key, testing::PrintToString(value));
}

INSTANTIATE_TEST_SUITE_P(moongen, field_reference, testing::ValuesIn(moon_cases),
                         test_support::row_name());

// The rotation that LG is taken with, on directions 60 deg from the
// ecliptic: a wrong obliquity tilts the ecliptic about the equinox and
// moves them by up to 9" in latitude (the Moon, within 5.3 deg of the
// ecliptic, by under 1" in longitude), a wrong equinox moves them in
// longitude.
class ecliptic_of_date : public testing::TestWithParam<frame_case> {};

TEST_P(ecliptic_of_date, fixed_directions)
{
    const frame_case& c = GetParam();
    const instant t = make_instant(c.year, c.month, c.day, 0);
    const slow_terms terms = make_slow_terms(t.tt1, t.tt2);
    double p[3], ecl[3];
    eraS2c(c.ra * ERFA_DD2R, c.dec * ERFA_DD2R, p);
    eraRxp(const_cast<double(*)[3]>(terms.rc2ecl), p, ecl);
    double lon, lat;
    eraC2s(ecl, &lon, &lat);
    const double dlon = arcsec_apart(lon * ERFA_DR2D, c.lon) * std::cos(c.lat * ERFA_DD2R),
                 dlat = std::fabs(lat * ERFA_DR2D - c.lat) * 3600;
    EXPECT_LE(dlon, frame_arcsec) << "longitude " << lon * ERFA_DR2D << ", reference " << c.lon;
    EXPECT_LE(dlat, frame_arcsec) << "latitude " << lat * ERFA_DR2D << ", reference " << c.lat;
    RecordProperty("dlon_arcsec", testing::PrintToString(dlon));
    RecordProperty("dlat_arcsec", testing::PrintToString(dlat));
}

INSTANTIATE_TEST_SUITE_P(moongen, ecliptic_of_date, testing::ValuesIn(frame_cases),
                         [](const testing::TestParamInfo<frame_case>& p) { return "at_" + std::string(p.param.name); });

}  // namespace
