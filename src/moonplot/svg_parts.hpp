// What every picture of moonplot is drawn with: SVG elements at user-unit
// coordinates, text escaped and measured, lines of words that wrap, the
// Sun's bands and their legend, and the Moon's phase as a small disc. The
// day picture (svg_plot) and the month and year charts (svg_chart) share
// them, so that they look and behave alike.
#pragma once

#include "calendar.hpp"
#include "sun.hpp"
#include "lunar_events.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace moonplot::svg {

// A coordinate as every element writes it, to 0.01 user units, so that
// equal points compare equal as text.
std::string num(double v);

// Text as XML character data: what a header line may hold that is no
// text to show (controls, DEL, C1, malformed UTF-8) as U+FFFD, by the
// rule moontable shows it by, so that no terminal control reaches a
// picture on standard output; then the markup characters as entities.
std::string escaped(const std::string& s);

// A text element with its baseline at (x, y): anchor "start", "middle" or
// "end"; styled by class; with an id when one is given.
std::string text(double x, double y, const char* anchor, const std::string& cls, const std::string& s,
                 const std::string& id = {});

// A line, styled by class.
std::string line(double x1, double y1, double x2, double y2, const char* cls);

// A rectangle with the given attributes (class="..." fill="..." and so on).
std::string rect(double x, double y, double w, double h, const std::string& attrs);

// The SVG document's opening (its size in whole user units, as many
// pixels) and the style every picture shares; its own classes follow,
// then "</style>".
std::string open_svg(double width, double height);

// The width in user units of text set at px pixels in DejaVu Sans, the
// first of the pictures' fonts and the widest of those that follow it
// (Liberation Sans and Arial are narrower), bold or not: the glyphs'
// advances, from the font's own table for ASCII and the signs the
// pictures use, an em for a wide (East Asian) character and the width of
// a digit for any other.
double text_width(const std::string& s, double px, bool bold);

// Phrases set on lines of at most `width` user units at px pixels, joined
// by sep: a line breaks only between phrases, so no phrase (a time with
// its angle, a date) is cut; a phrase wider than a line breaks between
// its words; a word wider than a line (a header line not written by
// moongen) is cut where the line ends and marked with an ellipsis.
std::vector<std::string> wrapped(const std::vector<std::string>& phrases, const std::string& sep, double width,
                                 double px, bool bold);

// Text cut to fit `width` user units at px pixels: whole when it fits,
// else cut after the last whole word that leaves room for "…" (or, when
// that would keep less than half the line, inside the word), with "…".
std::string fitted(const std::string& s, double width, double px, bool bold);

// The names the pictures give dates: the weekday of a date ("Sunday"),
// and a month's ("March", 1 to 12), as calendar::long_date_text has it.
std::string weekday_name(const calendar::civil_date& d);
std::string month_name(std::int32_t month);

// The class of a band of the Sun's light: "light-day", "light-civil",
// "light-nautical", "light-astronomical", "light-night".
const char* band_class(sky::light band);

// A legend's entries set in lines across `width` user units from x, at
// baselines from y down, `step` apart: each a swatch (a rectangle of class
// swatch_class, or none when empty) and its words, an entry never cut.
// Returns the elements and sets y to the last line's baseline.
struct legend_entry {
    std::string swatch_class;
    std::string words;
};
std::string legend_lines(const std::vector<legend_entry>& entries, double x, double& y, double width, double step);

// The Moon's principal phase as a disc of radius r centred at (cx, cy):
// dark for new moon, light for full, half lit for the quarters, the lit
// side where the observer sees it (the right of the first quarter north
// of the equator, the left south of it).
std::string phase_disc(sky::lunar_kind kind, double cx, double cy, double r, bool south, const std::string& id = {});

}  // namespace moonplot::svg
