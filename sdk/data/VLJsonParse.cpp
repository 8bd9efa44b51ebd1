// The one place the SDK reads JSON text: the library's event parser builds VLJson values directly.
#include <nlohmann/json.hpp>

#include "sdk/data/VLJson.h"

namespace {

// Builds the value from the parser's events and stops the read at the first value that lies deeper than allowed
// (counted as the containers open around it).
class JsonBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit JsonBuilder(int maxNesting) : maxNesting_(size_t(maxNesting < 0 ? 0 : maxNesting)) {}

    VLJson root;

    bool null() override { return put(VLJson()); }
    bool boolean(bool b) override { return put(VLJson(b)); }
    bool number_integer(number_integer_t i) override { return put(VLJson(int64_t(i))); }
    bool number_unsigned(number_unsigned_t u) override { return put(VLJson(uint64_t(u))); }
    bool number_float(number_float_t d, const string_t&) override { return put(VLJson(double(d))); }
    bool string(string_t& s) override { return put(VLJson(std::move(s))); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(VLJson::object()); }
    bool key(string_t& k) override {
        if (open_.size() > maxNesting_) return false;
        key_ = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(VLJson::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // Where the next value goes: the root, the end of the open array, or the open object's member under the last
    // key (a repeated key keeps its last value).
    VLJson& slot() {
        if (open_.empty()) return root;
        VLJson& top = *open_.back();
        if (top.is_array()) return top.emplace_back();
        return top[key_];
    }
    bool put(VLJson v) {
        if (open_.size() > maxNesting_) return false;
        slot() = std::move(v);
        return true;
    }
    bool open(VLJson container) {
        if (open_.size() > maxNesting_) return false;
        VLJson& s = slot();
        s = std::move(container);
        open_.push_back(&s);
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    size_t maxNesting_;
    std::vector<VLJson*> open_;
    std::string key_;
};

}  // namespace

std::optional<VLJson> VLJson::parse(std::string_view text, int maxNesting) {
    JsonBuilder builder(maxNesting);
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
    return std::move(builder.root);
}
