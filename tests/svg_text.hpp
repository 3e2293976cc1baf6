// Reading back what moonplot writes: an attribute of an SVG element.
#pragma once

#include <string>

namespace test_support {

// The value of the attribute `name` in the element that starts at `from`,
// or "" where that element has none.
inline std::string attribute(const std::string& svg, std::size_t from, const std::string& name)
{
    const std::size_t close = svg.find('>', from);
    const std::size_t at = svg.find(" " + name + "=\"", from);
    if (at == std::string::npos || at > close)
        return {};
    const std::size_t first = at + name.size() + 3;
    return svg.substr(first, svg.find('"', first) - first);
}

}  // namespace test_support
