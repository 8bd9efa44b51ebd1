#include <gtest/gtest.h>

#include <string>

#include "platform/openurl/OpenUrl.h"

namespace {

using Platform::OpenUrl;

// Headless (no window is open here): web addresses are taken and logged, anything else is refused, and
// nothing reaches a shell.
TEST(OpenUrlTest, OnlyWebAddressesAreTakenAndEachIsKept) {
    OpenUrl::Reset();
    const std::pair<std::string, bool> table[] = {
        {"https://zell.example.invalid/more", true},
        {"http://zell.example.invalid/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://zell.example.invalid/a b", false},
        {"https://zell.example.invalid/;rm -rf ~", false},
        {"https://zell.example.invalid/\n--help", false},
        {"", false},
        {"--version", false},
    };
    for (const auto& [url, taken] : table) EXPECT_EQ(OpenUrl::Open(url), taken) << url;
    ASSERT_EQ(OpenUrl::Opened().size(), 2u);
    EXPECT_EQ(OpenUrl::Opened()[0], "https://zell.example.invalid/more");
}

}  // namespace
