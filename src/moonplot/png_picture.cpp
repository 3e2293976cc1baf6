#include "png_picture.hpp"

#include "full_write.hpp"

#include <cairo.h>
#include <fcntl.h>
#include <librsvg/rsvg.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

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

namespace {

std::string render_here(const std::string& svg, std::string& png)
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

// What the child hands back: a tag, then the PNG ('P'), the renderer's
// reason ('R'), or the message with which GLib ends the process ('E').
int child_fd = -1;

// The libraries' messages: the one GLib ends the child with goes to the
// parent, for its one line; the warnings that come before it, when memory
// runs short, are passed over (standard error is moonplot's own).
GLogWriterOutput log_to_parent(GLogLevelFlags level, const GLogField* fields, gsize n, gpointer)
{
    if (level & G_LOG_LEVEL_ERROR)
        for (gsize i = 0; i < n; ++i)
            if (std::strcmp(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0)
                file_output::write_all(child_fd, std::string("E") + static_cast<const char*>(fields[i].value));
    return G_LOG_WRITER_HANDLED;
}

// The child's side: the picture, or why not, down the pipe, then the end
// of the child without the parent's exit handlers.
[[noreturn]] void render_child(const std::string& svg, int fd)
{
    child_fd = fd;
    // What Fontconfig and the like write of their own is not moonplot's
    // line, and a renderer that runs out of memory leaves no core.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0)
        ::dup2(null, STDERR_FILENO);
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    g_log_set_writer_func(log_to_parent, nullptr, nullptr);
    int code = 1;
    try {
        std::string png;
        const std::string why = render_here(svg, png);
        code = file_output::write_all(fd, (why.empty() ? "P" : "R") + (why.empty() ? png : why)) == 0 ? 0 : 1;
    } catch (const std::bad_alloc&) {
        code = 1;
    }
    _exit(code);
}

std::string system_text(const char* doing)
{
    return std::string("cannot render PNG: ") + doing + ": " + std::strerror(errno);
}

}  // namespace

// In a child process: GLib, under librsvg and Pango, ends the process when
// an allocation fails or a thread cannot be started, so under a tight
// limit on memory the renderer would end moonplot without a word. The
// child hands the PNG (or the renderer's reason) back through a pipe, and
// a child that does not finish is reported here.
std::string render_png(const std::string& svg, std::string& png)
{
    png.clear();
    // A SIGCHLD ignored by whoever started moonplot would make the child's
    // end unknowable (waitpid would fail): its default, for this wait.
    std::signal(SIGCHLD, SIG_DFL);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return system_text("pipe");
    const pid_t pid = ::fork();
    if (pid < 0) {
        const std::string why = system_text("fork");
        ::close(fds[0]);
        ::close(fds[1]);
        return why;
    }
    if (pid == 0) {
        ::close(fds[0]);
        render_child(svg, fds[1]);
    }
    ::close(fds[1]);
    std::string got;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n > 0)
            got.append(buf, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != pid)
        return system_text("waitpid");
    const char tag = got.empty() ? ' ' : got[0];
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && tag == 'P') {
        png = got.substr(1);
        return {};
    }
    if (tag == 'R')
        return got.substr(1);
    if (tag == 'E')
        return "cannot render PNG: " + got.substr(1);
    if (WIFSIGNALED(status))
        return "cannot render PNG: the renderer ended on signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + "), most likely for want of memory";
    return "cannot render PNG: out of memory";
}

}  // namespace moonplot
