/*
 * Reads the product catalogue from XML and writes prices as text in a locale's currency style.
 * Load resolves the path and reads the bytes, then Parse turns them into products, dropping an
 * entry it cannot use and keeping the rest. Failure shows only as a log line and a shorter or
 * empty list. PriceFormatter shares nothing with the catalogue and works from the table of styles.
 */
#include "platform/store/StoreProducts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <pugixml.hpp>

#include "platform/foundation/RegularFile.h"
#include "platform/host/Folders.h"

namespace Platform {
namespace {

// Symbol carries its own spacing, so Format adds none. Digits is the number of decimals; 0 leaves
// out the decimal part altogether.
struct CurrencyStyle {
    const char* Locale;
    const char* Symbol;
    bool SymbolFirst;
    const char* Decimal;
    const char* Group;
    int Digits;
};

// Non-breaking spaces: U+00A0 between amount and symbol, U+202F as the French group separator.
constexpr CurrencyStyle Styles[] = {
    {"en_US", "$", true, ".", ",", 2},           {"en_GB", "\xC2\xA3", true, ".", ",", 2},
    {"en_AU", "$", true, ".", ",", 2},           {"de_DE", "\xC2\xA0\xE2\x82\xAC", false, ",", ".", 2},
    {"fr_FR", "\xC2\xA0\xE2\x82\xAC", false, ",", "\xE2\x80\xAF", 2},
    {"it_IT", "\xC2\xA0\xE2\x82\xAC", false, ",", ".", 2},
    {"es_ES", "\xC2\xA0\xE2\x82\xAC", false, ",", ".", 2},
    {"nl_NL", "\xE2\x82\xAC\xC2\xA0", true, ",", ".", 2},
    {"ja_JP", "\xEF\xBF\xA5", true, ".", ",", 0}, {"sv_SE", "\xC2\xA0kr", false, ",", "\xC2\xA0", 2},
};

const CurrencyStyle& StyleFor(const std::string& locale) {
    for (const auto& style : Styles)
        if (locale == style.Locale) return style;
    // The fallback goes by position: en_US has to stay the first entry of Styles.
    return Styles[0];
}

}  // namespace

std::vector<StoreProduct> StoreCatalogue::Load(const std::string& file) {
    const std::string path = !file.empty() && file[0] == '/' ? file : Folders::Bundle() + "/" + file;
    // A catalogue of the game's few dozen products is a few kilobytes.
    constexpr std::uint64_t MaxFileBytes = 1 << 20;
    std::string why;
    auto text = RegularFile::Read(path, MaxFileBytes, &why);
    if (!text) {
        const std::string reason = why.empty() ? std::string() : " (" + why + ")";
        std::fprintf(stderr, "Store: no product catalogue at %s%s\n", RegularFile::Quoted(path).c_str(), reason.c_str());
        return {};
    }
    return Parse(*text, path);
}

std::vector<StoreProduct> StoreCatalogue::Parse(const std::string& text, const std::string& name) {
    std::vector<StoreProduct> products;
    pugi::xml_document document;
    const auto result = document.load_buffer(text.data(), text.size());
    const auto root = document.child("products");
    // Both are tested because text that fails to parse can still leave a products element behind.
    if (!result || !root) {
        std::fprintf(stderr, "Store: %s is not a product catalogue (%s)\n", RegularFile::Quoted(name).c_str(),
                     result ? "no products element" : result.description());
        return products;
    }
    const std::string defaultLocale = root.attribute("locale").as_string("en_US");
    for (auto node : root.children("product")) {
        StoreProduct product;
        product.Identifier = node.attribute("id").as_string();
        product.Title = node.attribute("title").as_string();
        product.Description = node.attribute("description").as_string();
        product.PriceLocale = node.attribute("locale").as_string(defaultLocale.c_str());
        // A missing or misspelt kind counts as consumable, and PaymentQueue does not record those
        // for restoring.
        product.Consumable = std::string(node.attribute("kind").as_string("consumable")) != "non-consumable";
        const std::string price = node.attribute("price").as_string();
        char* end = nullptr;
        product.Price = std::strtod(price.c_str(), &end);
        // strtod stops at the first character it cannot use, so "1.99 USD" leaves end at the space
        // and is refused. An empty price leaves end at the terminator and needs its own test;
        // isfinite turns away "inf" and "nan", which strtod accepts.
        if (product.Identifier.empty() || price.empty() || *end != '\0' || !std::isfinite(product.Price) ||
            product.Price < 0.0) {
            std::fprintf(stderr, "Store: %s: product \"%s\" skipped: it needs an id and a price of at least 0\n",
                         RegularFile::Quoted(name).c_str(), product.Identifier.c_str());
            continue;
        }
        products.push_back(std::move(product));
    }
    return products;
}

std::string PriceFormatter::Format(double price, const std::string& locale) {
    const CurrencyStyle& style = StyleFor(locale);
    if (!std::isfinite(price)) price = 0.0;
    const double scale = std::pow(10.0, style.Digits);
    // Rounding once, in minor units, lets the carry reach the whole part: 1.999 with 2 digits
    // gives 200, hence 2 and 00.
    const long long minor = std::llround(std::fabs(price) * scale);
    const long long whole = minor / (long long)scale;
    const long long fraction = minor % (long long)scale;
    std::string digits = std::to_string(whole), grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A separator goes in wherever a multiple of three digits is left: 1234567 gets one before
        // the 2 and one before the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += style.Group;
        grouped += digits[i];
    }
    if (style.Digits > 0) {
        std::string part = std::to_string(fraction);
        // Pads the fraction on the left, so 5 becomes 05; without it 1.05 would read as 1.5.
        grouped += style.Decimal + std::string(size_t(style.Digits) - part.size(), '0') + part;
    }
    // An amount that rounds to nothing gets no sign: -0.001 in en_US has minor 0 and reads
    // "$0.00".
    const std::string sign = price < 0.0 && minor != 0 ? "-" : "";
    return style.SymbolFirst ? sign + style.Symbol + grouped : sign + grouped + style.Symbol;
}

}  // namespace Platform
