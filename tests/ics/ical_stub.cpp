// Stands in for libical in moontable's calendar test: the first function
// that moontable looks up is here, the second is not, so the loader gets
// as far as its lookups and must say which one failed.
extern "C" void* icalcomponent_new_vcalendar()
{
    return nullptr;
}
