/*
 * Cuts the query at each '&', splits each part at its first '=', decodes both halves and appends
 * "--name" plus the value, if there is one. So "level=0&events" gives "--level", "0", "--events".
 * The first part that fails a check ends the loop with error set, and arguments gathered before it
 * stay in args, so a caller must look at error first.
 */
#include "app/url_args.h"

#include <array>
#include <optional>

namespace ironshift {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%') {
            // An escape cut short by the end of the text, such as "%4", fails like one with a
            // non-hex digit. "%2F" gives 2 * 16 + 15 = 47, which is '/'.
            int hi = i + 1 < s.size() ? hexValue(s[i + 1]) : -1;
            int lo = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
            if (hi < 0 || lo < 0) return std::nullopt;
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

constexpr std::array<std::string_view, 6> kFileFlags = {"save-dir", "input", "record", "replay", "screenshot",
                                                        "host-classpath"};

}  // namespace

UrlArgs argsFromQuery(std::string_view query) {
    UrlArgs r;
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (part.empty()) continue;
        // Splitting comes before decoding, so "%26" and "%3D" stay as characters inside a name or
        // value.
        size_t eq = part.find('=');
        std::optional<std::string> name = percentDecode(part.substr(0, eq));
        std::optional<std::string> value;
        if (eq != std::string_view::npos) value = percentDecode(part.substr(eq + 1));
        if (!name || (eq != std::string_view::npos && !value)) {
            r.error = "bad percent-encoding in the address: " + std::string(part);
            return r;
        }
        if (name->empty() || name->front() == '-') {
            r.error = "bad parameter name in the address: " + *name;
            return r;
        }
        // The decoded name is compared, so "save%2Ddir" is refused too.
        for (auto f : kFileFlags)
            if (*name == f) {
                r.error = "--" + *name + " names a file and cannot be given in the address";
                return r;
            }
        r.args.push_back("--" + *name);
        // "seed=" and "seed" both yield the flag alone.
        if (value && !value->empty()) r.args.push_back(*value);
    }
    return r;
}

}  // namespace ironshift
