#pragma once
// The store stand-in's product catalogue and its price formatting. The catalogue is a file of the
// application's bundle ("Content/Data/products.xml"): a products element with the default price locale,
// and one product element per product (identifier, title, description, price in the locale's currency,
// kind "consumable" or "non-consumable", an optional locale of its own). A product request answers with
// the catalogue's products among the identifiers asked for.
//
// Prices are formatted in the currency style of their locale. Known locales: en_US, en_GB, en_AU, de_DE,
// fr_FR, it_IT, es_ES, nl_NL, ja_JP, sv_SE; any other formats as en_US.
//
// What it does not do: no server, no regions, no price tiers, no currency conversion.
#include <string>
#include <vector>

namespace Platform {

struct StoreProduct {
    std::string Identifier;
    std::string Title;
    std::string Description;
    double Price = 0.0;
    std::string PriceLocale = "en_US";
    bool Consumable = true;
};

class StoreCatalogue {
public:
    static constexpr const char* DefaultFile = "Content/Data/products.xml";

    // The products of a catalogue file (a path from the bundle root, or absolute). A missing or malformed
    // file gives none, with a log line; a product without an identifier or with a price that is not a
    // number of at least 0 is skipped, with a log line naming it.
    static std::vector<StoreProduct> Load(const std::string& file = DefaultFile);
    // The same, from the file's text.
    static std::vector<StoreProduct> Parse(const std::string& text, const std::string& name);
};

class PriceFormatter {
public:
    // The price as the locale writes a currency amount ("$1.99", "1,99 €", "¥120").
    static std::string Format(double price, const std::string& locale);
};

}  // namespace Platform
