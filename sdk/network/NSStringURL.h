#pragma once
// The SDK's one URL query builder (the string URL helper of the HTTP layer): a base URL, with the domain and path
// joined first when given apart, and the parameters appended after "?" or "&". The base is escaped where it may
// not stand in a URL (its delimiters and existing escapes stay); each added key and value is encoded in full, so an
// "&" or "=" in a value can never add parameters of its own. A base with more than one "?" gives nothing.
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct NSStringURL {
    // The parameters in the order they are appended.
    using Params = std::vector<std::pair<std::string, std::string>>;

    static std::optional<std::string> urlStringUsingDomain(const std::string& domain, const std::string& path,
                                                           const Params& params);
    static std::optional<std::string> urlStringUsingBaseUrl(const std::string& base, const Params& params);
    // A dictionary's entries as parameters, in key order.
    static Params paramsOf(const std::map<std::string, std::string>& dictionary) {
        return Params(dictionary.begin(), dictionary.end());
    }
};
