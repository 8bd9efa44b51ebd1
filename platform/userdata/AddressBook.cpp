/*
 * Turns the text of a vCard file into address book records. Parse joins folded lines, then walks
 * them with at most one open card, filling it from each known property and storing it when its END
 * line comes. The helpers above it handle escapes, labels and photos. Nothing is cached:
 * AllRecords reads and parses the file again each time, and ImageDataForRecord goes through it.
 */
#include "platform/userdata/AddressBook.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sstream>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/RegularFile.h"
#include "platform/host/Folders.h"

namespace Platform {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// vCard text escapes: "\n", "\,", "\;" and "\\".
std::string unescape(const std::string& s) {
    // A backslash drops out and the character after it is kept, except that n and N become a line
    // break. A lone backslash at the very end stays as it is.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            out += (c == 'n' || c == 'N') ? '\n' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Splits at separators that are not escaped and leaves the escapes in place, so that unescape can
// run once on each part: "a\;b;c" gives "a\;b" and "c". The result has at least one part, even for
// an empty string.
std::vector<std::string> splitUnescaped(const std::string& s, char by) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            parts.back() += s.substr(i, 2);
            ++i;
        } else if (s[i] == by) {
            parts.emplace_back();
        } else {
            parts.back() += s[i];
        }
    }
    return parts;
}

// No type at all gives no label, while a type that is not recognised gives Other. The tests run in
// order, so ";type=cell;type=home" is Home. The bare forms such as ";home" need the leading
// semicolon that Parse leaves on params.
std::optional<std::string> label(const std::string& params) {
    std::string p = lower(params);
    if (p.find("type=") == std::string::npos && p.find(";home") == std::string::npos && p.find(";work") == std::string::npos &&
        p.find(";cell") == std::string::npos)
        return std::nullopt;
    if (p.find("home") != std::string::npos) return std::string("_$!<Home>!$_");
    if (p.find("work") != std::string::npos) return std::string("_$!<Work>!$_");
    if (p.find("cell") != std::string::npos || p.find("mobile") != std::string::npos) return std::string("_$!<Mobile>!$_");
    return std::string("_$!<Other>!$_");
}

std::optional<std::vector<uint8_t>> photo(const std::string& params, const std::string& value) {
    std::string data = value;
    // Takes either a data: URL, where 7 is the length of "base64,", or a plain value whose
    // parameters announce the encoding. The search for "encoding=b" also matches
    // "encoding=base64". Other values, such as a link to a picture, give no photo.
    if (auto comma = data.find("base64,"); data.rfind("data:", 0) == 0 && comma != std::string::npos)
        data = data.substr(comma + 7);
    else if (lower(params).find("encoding=b") == std::string::npos)
        return std::nullopt;
    data.erase(std::remove_if(data.begin(), data.end(), [](unsigned char c) { return std::isspace(c); }), data.end());
    auto bytes = Base64::Decode(data);
    if (!bytes) return std::nullopt;
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

std::optional<std::string> nonEmpty(const std::string& s) { return s.empty() ? std::nullopt : std::optional(s); }

}  // namespace

std::vector<AddressBookRecord> AddressBook::Parse(const std::string& text) {
    // Unfold: a line starting with a space or tab continues the one before.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The carriage return must go before lines are joined, or it would end up in the middle of
        // a folded value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty())
            lines.back() += line.substr(1);
        else
            lines.push_back(line);
    }
    std::vector<AddressBookRecord> records;
    std::optional<AddressBookRecord> card;
    for (const auto& line : lines) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string head = line.substr(0, colon), value = line.substr(colon + 1);
        auto semi = head.find(';');
        // "TEL;HOME:555" splits into name "tel", params ";HOME" and value "555". Without a
        // semicolon the whole head is the name.
        std::string name = lower(head.substr(0, semi)), params = semi == std::string::npos ? "" : head.substr(semi);
        if (auto dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);  // "item1.email"
        if (name == "begin" && lower(value) == "vcard") {
            // A BEGIN while a card is open discards the unfinished one.
            card.emplace();
            // The default id counts stored cards, groups included: after two finished cards the
            // next gets 3.
            card->RecordId = int(records.size()) + 1;
        } else if (!card) {
            continue;
        } else if (name == "end") {
            // A card is stored only here, so one cut off before its END line is left out.
            records.push_back(*card);
            card.reset();
        } else if (name == "n") {
            auto parts = splitUnescaped(value, ';');
            // The family name comes first: "Doe;John;;;" gives last name Doe and first name John.
            // Empty parts stay absent rather than becoming empty strings.
            card->LastName = nonEmpty(unescape(parts[0]));
            if (parts.size() > 1) card->FirstName = nonEmpty(unescape(parts[1]));
        } else if (name == "email") {
            card->Emails.emplace_back(label(params), unescape(value));
        } else if (name == "tel") {
            std::string number = value.rfind("tel:", 0) == 0 ? value.substr(4) : value;
            card->Phones.emplace_back(label(params), unescape(number));
        } else if (name == "photo") {
            card->ImageData = photo(params, value);
        } else if (name == "kind" || name == "x-addressbookserver-kind") {
            card->IsPerson = lower(value) != "group";
        } else if (name == "x-abrecordid") {
            try {
                // stoi throws on text that is no number or is too large for an int; the card then
                // keeps its default id.
                card->RecordId = std::stoi(value);
            } catch (...) {
            }
        }
    }
    return records;
}

std::vector<AddressBookRecord> AddressBook::AllRecords() {
    const std::string path = Folders::Documents() + "/" + FileName;
    std::string why;
    const std::optional<std::string> text = RegularFile::Read(path, MaxFileBytes, &why);
    if (!text) {
        // The user's own file: named once, never moved.
        if (!why.empty() && AtomicFile::FirstFailure(path, why))
            std::fprintf(stderr, "AddressBook: %s; no contacts\n", why.c_str());
        return {};
    }
    return Parse(*text);
}

std::optional<std::vector<uint8_t>> AddressBook::ImageDataForRecord(int recordId) {
    // The first person with the id decides, even when that card has no photo. A group with the
    // same id is passed over.
    for (auto& r : AllRecords())
        if (r.IsPerson && r.RecordId == recordId) return r.ImageData;
    return std::nullopt;
}

}  // namespace Platform
