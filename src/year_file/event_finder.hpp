// Rise, culmination and setting found in a run of samples, one sample at a
// time: give the finder each sample, and it says what event the step to it
// shows. It reads nothing and writes nothing, so every program that looks
// for events (moonrise's day scan, moontable, moonplot, an almanac) asks
// the same tests.
//
// The finder here is moonrise's rule: the steps inside one day block (the
// step from a block's last sample to the next block's first is not
// tested), and its scan keeps the last event of each kind (keep_last).
// The almanac follows the events through the year with a finder of its
// own (almanac/events.hpp) that asks step_event of every step, block ends
// included, and takes a flat top of equal samples as one maximum, which
// moonrise's rule does not.
#pragma once

#include "record_reader.hpp"

#include <limits>
#include <optional>

namespace year_file {

// The sign and maximum tests, on elevations in degrees (> 0 above the
// horizon); all comparisons are strict, so a sample at 0 is on neither
// side and a flat top is no maximum.
// A step from El to nextEl that rises above the horizon.
inline bool rises(double El, double nextEl)
{
    return El < 0 && nextEl > 0;
}

// A step from El to nextEl that sets below it.
inline bool sets(double El, double nextEl)
{
    return El > 0 && nextEl < 0;
}

// El, between prevEl and nextEl, a strict local maximum with all three
// above the horizon. A NaN (no sample before) is never one.
inline bool culminates(double prevEl, double El, double nextEl)
{
    return El > prevEl && El > nextEl && El > 0 && nextEl > 0 && prevEl > 0;
}

// The kinds of event: the first three are the steps' (step_event); the
// upper meridian transit is the almanac's, from the azimuth.
enum class event_kind { rise, set, culmination, transit };

// What the step from El to nextEl shows, El having followed prevEl (NaN
// when nothing came before it): at most one event (the three tests
// exclude each other), tested as rise, culmination, set. A culmination is
// of El.
inline std::optional<event_kind> step_event(double prevEl, double El, double nextEl)
{
    if (rises(El, nextEl))
        return event_kind::rise;
    if (culminates(prevEl, El, nextEl))
        return event_kind::culmination;
    if (sets(El, nextEl))
        return event_kind::set;
    return std::nullopt;
}

// The finder's state: the last two samples fed in the block, latest last.
struct event_finder {
    int held = 0;  // how many of the two are samples fed (0 to 2)
    sample prev{}, latest{};
};

// What the step from the finder's latest sample to next shows. A
// culmination is of the latest sample, with the one before it.
inline std::optional<event_kind> step_event(const event_finder& f, const sample& next)
{
    if (f.held == 0)
        return std::nullopt;
    const double prevEl = f.held >= 2 ? f.prev.El : std::numeric_limits<double>::quiet_NaN();
    return step_event(prevEl, f.latest.El, next.El);
}

// Feeds the next sample; new_block: it is the first of a block. Returns
// the event of the step to it, if any. After the call next is f.latest;
// for a culmination the highest sample is f.prev (before f.latest), for a
// rise or a setting the crossing lies between f.prev and f.latest.
inline std::optional<event_kind> feed(event_finder& f, const sample& next, bool new_block)
{
    if (new_block)
        f.held = 0;
    const std::optional<event_kind> found = step_event(f, next);
    f.prev = f.latest;
    f.latest = next;
    f.held += f.held < 2;
    return found;
}

// The sample at which moonrise's rule reports the event that the last feed
// found: the first sample past a crossing, the highest sample of a
// culmination.
inline const sample& event_sample(const event_finder& f, event_kind kind)
{
    return kind == event_kind::culmination ? f.prev : f.latest;
}

// moonrise's rule over one block: the last event of each kind, at its
// sample.
struct last_events {
    std::optional<sample> rise, culmination, setting;
};

// kind: what feed returned (never a transit).
inline void keep_last(last_events& e, const event_finder& f, event_kind kind)
{
    std::optional<sample>& slot =
        kind == event_kind::rise ? e.rise : kind == event_kind::culmination ? e.culmination : e.setting;
    slot = event_sample(f, kind);
}

}  // namespace year_file
