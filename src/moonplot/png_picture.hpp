// The SVG picture as a PNG image, drawn by librsvg into a cairo surface.
#pragma once

#include <string>

namespace moonplot {

// Renders svg at its own width and height in pixels into png (PNG bytes),
// in a child process. Returns an empty string, or the renderer's reason
// for failing (memory that ran out among them).
std::string render_png(const std::string& svg, std::string& png);

}  // namespace moonplot
