/*
 * Records and logs an address first, then hands it to the launcher if one is set.
 */
#include "platform/social/UrlOpener.h"

#include <cstdio>

namespace Platform {

void UrlOpener::Open(const std::string& url) {
    opened_.push_back(url);
    std::fprintf(stderr, "open URL: %s\n", url.c_str());
    if (launcher_) launcher_(url);
}

}  // namespace Platform
