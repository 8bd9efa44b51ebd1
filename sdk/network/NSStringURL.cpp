/*
 * Builds a URL from a base and a list of parameters. The base is cut at its "?", its parts are
 * escaped leniently, and the new parameters follow fully encoded, with one flag carrying the
 * choice of separator through both loops.
 */
#include "sdk/network/NSStringURL.h"

#include <cctype>
#include <cstdio>

#include "sdk/core/VLLog.h"
#include "sdk/core/VLUrl.h"

namespace {

// Escapes what may not appear in a URL; the URL delimiters ("?", "&", "=", "/", ":", "%" and the like) stay.
std::string EscapeForUrl(const std::string& text) {
    static const std::string keep = "!#$&'()*+,/:;=?@[]-._~%";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || keep.find(char(c)) != std::string::npos) {
            out += char(c);
        } else {
            // Holds the percent sign, two hex digits and the terminator: a space, 0x20, becomes
            // %20. Reading the text as unsigned char keeps bytes from 0x80 up out of negative
            // values, which would break both isalnum and the two-digit form.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> NSStringURL::urlStringUsingDomain(const std::string& domain, const std::string& path,
                                                             const Params& params) {
    return urlStringUsingBaseUrl(domain + path, params);
}

std::optional<std::string> NSStringURL::urlStringUsingBaseUrl(const std::string& base, const Params& params) {
    auto pieces = VLUrl::split(base, "?");
    if (pieces.size() > 2) {
        VLLog("Too many strings to parse in urlStringUsingBaseUrl:andParams:");
        return std::nullopt;
    }
    std::string out = EscapeForUrl(pieces[0]);
    // Stays true until something has been appended: base a with y=2 gives a?y=2, while a?x=1 with
    // y=2 gives a?x=1&y=2.
    bool first = true;
    if (pieces.size() == 2)
        for (const auto& existing : VLUrl::split(pieces[1], "&")) {
            out += (first ? "?" : "&") + EscapeForUrl(existing);
            first = false;
        }
    for (const auto& [key, value] : params) {
        out.append(first ? "?" : "&").append(VLUrl::percentEncode(key)).append("=").append(VLUrl::percentEncode(value));
        first = false;
    }
    return out;
}
