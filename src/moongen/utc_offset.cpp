#include "utc_offset.hpp"

#include "calendar.hpp"
#include "zone.hpp"

#include <cctype>

namespace moongen {
namespace {

constexpr int max_minutes = 14 * 60;

bool all_digits(const std::string& s)
{
    if (s.empty())
        return false;
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Whether text starts with word, in any case.
bool starts_with_word(const std::string& text, const char* word)
{
    // Only text is upper-cased, so word must be given in capitals. Text shorter than word does not
    // match.
    std::size_t i = 0;
    for (; word[i]; ++i)
        if (i >= text.size() || std::toupper(static_cast<unsigned char>(text[i])) != word[i])
            return false;
    return true;
}

// Hours and minutes from the digits after a sign: "H", "HH", "H:MM",
// "HH:MM", "HMM", "HHMM", or hours with a decimal fraction of whole
// minutes ("5.5", "5.75"). False for any other text.
bool read_hours(const std::string& body, int& minutes)
{
    // The length and digit checks come before each std::stoi, which would throw on empty or
    // non-numeric text.
    const std::size_t colon = body.find(':'), point = body.find('.');
    if (colon != std::string::npos) {
        const std::string h = body.substr(0, colon), m = body.substr(colon + 1);
        if (!all_digits(h) || h.size() > 2 || !all_digits(m) || m.size() != 2)
            return false;
        minutes = std::stoi(h) * 60 + std::stoi(m);
        return std::stoi(m) < 60;
    }
    if (point != std::string::npos) {
        const std::string h = body.substr(0, point), f = body.substr(point + 1);
        if (!all_digits(h) || h.size() > 2 || !all_digits(f) || f.size() > 2)
            return false;
        // One decimal digit counts tenths, so it is scaled: "5.5" gives 50 hundredths, 30 minutes.
        // "5.33" is refused, as 33 * 60 is not a multiple of 100.
        const int hundredths = std::stoi(f) * (f.size() == 1 ? 10 : 1);
        if (hundredths * 60 % 100 != 0)
            return false;
        minutes = std::stoi(h) * 60 + hundredths * 60 / 100;
        return true;
    }
    if (!all_digits(body) || body.size() > 4)
        return false;
    const int n = std::stoi(body);
    // Up to two digits are hours alone; with more, the last two are minutes: "0530" is 530, so 5 *
    // 60 + 30 = 330.
    minutes = body.size() <= 2 ? n * 60 : n / 100 * 60 + n % 100;
    return body.size() <= 2 || n % 100 < 60;
}

// Whether minutes east of UTC are an offset that clocks keep, and so worth
// suggesting: within 14:00 and a whole number of quarter hours, as every
// standard offset in use is (:00, :30 and :45). Digits that come to any
// other (256 read as 02:56, +5.1 as 05:06) are more likely a slip than an
// offset, and get no suggestion; the accepted form still takes them.
bool plausible(int minutes)
{
    return minutes <= max_minutes && minutes % 15 == 0;
}

// The accepted form of an offset typed another way, when it is plausible;
// else "".
std::string suggested(const std::string& text)
{
    std::string body = text;
    bool named_utc = false;
    for (const char* word : {"UTC", "GMT"})
        if (starts_with_word(body, word)) {
            body.erase(0, 3);
            named_utc = true;
            break;
        }
    if (body.empty() || body == "Z" || body == "z")
        return named_utc || !body.empty() ? "+00:00" : "";
    int sign = 1;
    if (body[0] == '+' || body[0] == '-') {
        sign = body[0] == '-' ? -1 : 1;
        body.erase(0, 1);
    } else if (body.compare(0, 3, "\xe2\x88\x92") == 0) {  // U+2212 MINUS SIGN, as typeset
        sign = -1;
        body.erase(0, 3);
    }
    int minutes = 0;
    if (!read_hours(body, minutes) || !plausible(minutes))
        return "";
    return calendar::offset_text(sign * minutes * 60);
}

}  // namespace

offset_reading read_utc_offset(const std::string& text)
{
    offset_reading r;
    const bool signed_form = !text.empty() && (text[0] == '+' || text[0] == '-');
    const std::size_t colon = text.find(':');
    int minutes = 0;
    // read_hours also takes forms without a colon, so the colon's place is checked here: index 2
    // or 3 means one or two hour digits after the sign.
    if (signed_form && colon != std::string::npos && (colon == 2 || colon == 3) &&
        read_hours(text.substr(1), minutes) && minutes <= max_minutes) {
        r.ok = true;
        r.seconds = (text[0] == '-' ? -60 : 60) * minutes;
        return r;
    }
    r.suggestion = suggested(text);
    // The zone lookup runs only when no offset could be read and the text has a slash.
    if (r.suggestion.empty() && text.find('/') != std::string::npos && civil_time::find_zone(text).zone)
        r.suggestion = "--tz " + text;
    return r;
}

}  // namespace moongen
