// JSON writing, just what the page and the build need from the core (no
// printf: it would be a third of the page's WebAssembly).
#pragma once

#include "core/plot.h"

#include <string>

namespace json {

inline void hexDigits(std::string& out, unsigned value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += "0123456789abcdef"[(value >> shift) & 15];
}

inline void quote(std::string& out, const char* text)
{
    out += '"';
    for (const char* c = text; *c; ++c) {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += *c;
        } else if (byte < 0x20) {
            out += "\\u";
            hexDigits(out, byte, 4);
        } else {
            out += *c;
        }
    }
    out += '"';
}

inline void quote(std::string& out, const std::string& text)
{
    quote(out, text.c_str());
}

inline void colour(std::string& out, plot::Rgb rgb)
{
    out += "\"#";
    hexDigits(out, rgb, 6);
    out += '"';
}

}  // namespace json
