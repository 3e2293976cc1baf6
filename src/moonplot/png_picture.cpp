#include "png_picture.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

namespace moonplot {
namespace {

struct handle_unref {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct surface_destroy {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct context_destroy {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct error_free {
    void operator()(GError* e) const { g_error_free(e); }
};

// cairo's PNG writer hands the bytes over in pieces.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string error_text(GError* raw)
{
    const std::unique_ptr<GError, error_free> e(raw);
    return std::string("cannot render PNG: ") + (e && e->message ? e->message : "unknown error");
}

}  // namespace

// Fontconfig, which librsvg reaches through Pango for the labels' fonts,
// keeps its configuration for the life of the process and never frees it:
// not a leak of this program's, so LeakSanitizer is told to pass it over.
#if defined(__SANITIZE_ADDRESS__)
#define MOONPLOT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MOONPLOT_UNDER_ASAN 1
#endif
#endif
#ifdef MOONPLOT_UNDER_ASAN
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
// Quietly: standard error is moonplot's own.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif

std::string render_png(const std::string& svg, std::string& png)
{
    png.clear();
    GError* error = nullptr;
    const std::unique_ptr<RsvgHandle, handle_unref> handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
    if (!handle)
        return error_text(error);
    double width = 0, height = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height) || !(width >= 1 && height >= 1))
        return "cannot render PNG: the picture has no size in pixels";
    const std::unique_ptr<cairo_surface_t, surface_destroy> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(std::ceil(width)), int(std::ceil(height))));
    const std::unique_ptr<cairo_t, context_destroy> cr(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, width, height};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error))
        return error_text(error);
    cairo_surface_flush(surface.get());
    const cairo_status_t s = cairo_surface_write_to_png_stream(surface.get(), append_bytes, &png);
    if (s != CAIRO_STATUS_SUCCESS)
        return std::string("cannot render PNG: ") + cairo_status_to_string(s);
    return {};
}

}  // namespace moonplot
