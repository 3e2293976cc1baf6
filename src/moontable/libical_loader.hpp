// libical, loaded when a calendar is written rather than at every start:
// libical and the ICU libraries it pulls in are most of what the dynamic
// loader maps and relocates for moontable, and only --ics uses them. The
// functions the calendar calls are looked up once into a plain record,
// each member named and typed as libical's own declaration.
#pragma once

#include <libical/ical.h>

#include <memory>
#include <string>

namespace moontable {

// Each libical function that the calendar writer calls, once.
#define MOONTABLE_LIBICAL_FUNCTIONS(F) \
    F(icalcomponent_new_vcalendar)      \
    F(icalcomponent_new_vevent)         \
    F(icalcomponent_new_vtimezone)      \
    F(icalcomponent_new_xdaylight)      \
    F(icalcomponent_new_xstandard)      \
    F(icalcomponent_add_component)      \
    F(icalcomponent_add_property)       \
    F(icalcomponent_as_ical_string_r)   \
    F(icalcomponent_free)               \
    F(icalmemory_free_buffer)           \
    F(icalparameter_new_tzid)           \
    F(icalproperty_add_parameter)       \
    F(icalproperty_new_calscale)        \
    F(icalproperty_new_description)     \
    F(icalproperty_new_dtstamp)         \
    F(icalproperty_new_dtstart)         \
    F(icalproperty_new_geo)             \
    F(icalproperty_new_location)        \
    F(icalproperty_new_method)          \
    F(icalproperty_new_name)            \
    F(icalproperty_new_prodid)          \
    F(icalproperty_new_summary)         \
    F(icalproperty_new_transp)          \
    F(icalproperty_new_tzid)            \
    F(icalproperty_new_tzname)          \
    F(icalproperty_new_tzoffsetfrom)    \
    F(icalproperty_new_tzoffsetto)      \
    F(icalproperty_new_uid)             \
    F(icalproperty_new_version)         \
    F(icalproperty_new_x)               \
    F(icalproperty_set_x_name)          \
    F(icaltime_null_time)               \
    F(icaltimezone_get_utc_timezone)    \
    F(icaltimezone_free_builtin_timezones)

// The functions, valid while the libical_library that filled them is.
struct libical {
#define MOONTABLE_LIBICAL_MEMBER(name) decltype(&::name) name = nullptr;
    MOONTABLE_LIBICAL_FUNCTIONS(MOONTABLE_LIBICAL_MEMBER)
#undef MOONTABLE_LIBICAL_MEMBER
};

// The shared object as the build found it: "libical.so.3".
extern const char* const libical_soname;

// Before the library goes, the time zones that libical keeps for the
// process once any time is made (some 80 KB) are freed: nothing would
// reach them after dlclose.
struct library_close {
    decltype(&::icaltimezone_free_builtin_timezones) free_zones = nullptr;
    void operator()(void* handle) const;
};

// libical loaded: closed with it, so the record is not to outlive it.
struct libical_library {
    std::unique_ptr<void, library_close> handle;
    libical ical;
};

// Loads libical_soname (RTLD_NOW | RTLD_LOCAL: every symbol bound now,
// none shared with later loads) and looks up each function. Returns an
// empty string and sets out, or one line saying what is wrong: "cannot
// load libical (libical.so.3): " and the loader's words.
std::string load_libical(libical_library& out);

}  // namespace moontable
