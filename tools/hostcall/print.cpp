/*
 * Turns host values into text in procedure-line syntax. format picks the form by the value's kind
 * and leaves texts to format_text and numbers to format_number. For an array it calls itself on
 * each item, so nested arrays print nested.
 */
#include "tools/hostcall/print.h"

#include <charconv>
#include <cstdio>

#include "tools/hostcall/cp852.h"

namespace hostcall {

std::string format_text(std::string_view bytes)
{
    std::string out;
    bool quoted = false;
    // Called before a new piece is started; the test keeps " + " from leading the result.
    auto separate = [&out] {
        if (!out.empty()) {
            out += " + ";
        }
    };
    for (char c : bytes) {
        // Without the cast, bytes from 80h up could be negative and pass for control bytes.
        const auto b = static_cast<std::uint8_t>(c);
        if (b < 0x20 || b == 0x7F || b == '"') {
            if (quoted) {
                out += '"';
                quoted = false;
            }
            separate();
            out += "CHR(" + std::to_string(b) + ")";
            continue;
        }
        if (!quoted) {
            separate();
            out += '"';
            quoted = true;
        }
        append_utf8(out, cp852_to_unicode(b));
    }
    if (quoted) {
        out += '"';
    }
    return out.empty() ? "\"\"" : out;
}

// The shortest digits that read back as the same number, never in exponent
// form, since a procedure line has none.
std::string format_number(double n)
{
    // Holds for negative zero too, which would otherwise print as -0.
    if (n == 0) {
        return "0";
    }
    // Fixed form needs 309 digits for the largest double and under 330 characters for the smallest
    // ones.
    char buf[400];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
    if (ec != std::errc()) {
        return "0";
    }
    return std::string(buf, end);
}

std::string format(const hostsim::Value& v)
{
    using Kind = hostsim::Value::Kind;
    switch (v.kind()) {
    case Kind::nil:
        return "NIL";
    case Kind::character:
        return format_text(v.bytes());
    case Kind::numeric:
        return format_number(v.number());
    case Kind::logical:
        return v.logical() ? ".T." : ".F.";
    case Kind::date: {
        const hostsim::Date d = v.date();
        char buf[32];
        // Zero padding keeps all eight digits, so 5 March 987 prints as 0d09870305.
        std::snprintf(buf, sizeof buf, "0d%04d%02d%02d", d.year, d.month, d.day);
        return buf;
    }
    case Kind::array: {
        std::string out = "{";
        const char* sep = "";
        for (const hostsim::Value& item : v.items()) {
            out += sep;
            out += format(item);
            sep = ", ";
        }
        return out + "}";
    }
    case Kind::block:
        return v.block_source();
    }
    return "NIL";
}

}  // namespace hostcall
