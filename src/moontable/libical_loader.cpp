#include "libical_loader.hpp"

#include <dlfcn.h>

#include <cstring>
#include <utility>

namespace moontable {

const char* const libical_soname = MOONTABLE_LIBICAL_SONAME;

void library_close::operator()(void* handle) const
{
    if (free_zones)
        free_zones();
    dlclose(handle);
}

namespace {

std::string cannot_load(const char* why)
{
    return std::string("cannot load libical (") + libical_soname + "): " + (why ? why : "no reason given");
}

// dlsym's object pointer as the member's function pointer: POSIX
// guarantees the two have one representation, which a copy keeps without
// the cast between them that ISO C++ leaves to the implementation.
template <typename function>
bool look_up(void* handle, const char* name, function& f)
{
    void* const symbol = dlsym(handle, name);
    if (!symbol)
        return false;
    static_assert(sizeof f == sizeof symbol, "a function pointer the size of an object pointer");
    std::memcpy(&f, &symbol, sizeof f);
    return true;
}

}  // namespace

std::string load_libical(libical_library& out)
{
    std::unique_ptr<void, library_close> handle{dlopen(libical_soname, RTLD_NOW | RTLD_LOCAL)};
    if (!handle)
        return cannot_load(dlerror());
    libical ical;
#define MOONTABLE_LIBICAL_LOOK_UP(name)                 \
    if (!look_up(handle.get(), #name, ical.name))       \
        return cannot_load(dlerror());
    MOONTABLE_LIBICAL_FUNCTIONS(MOONTABLE_LIBICAL_LOOK_UP)
#undef MOONTABLE_LIBICAL_LOOK_UP
    handle.get_deleter().free_zones = ical.icaltimezone_free_builtin_timezones;
    out.handle = std::move(handle);
    out.ical = ical;
    return {};
}

}  // namespace moontable
