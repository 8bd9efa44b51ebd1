#pragma once
// The social networks' old page hooks, which the page containers adopt: a session that needs the shown page (or a
// given one) fetched again in its place, and a login page shown in place of the current one. The Twitter client's
// further callbacks do nothing unless an adopter says otherwise.
#include <string>

class VLLegacyTwitterDelegate {
public:
    virtual ~VLLegacyTwitterDelegate() = default;
    virtual void twitterSessionRequiredPageRefresh() = 0;
    virtual void twitterSessionRequiredPageRefreshWithUrl(const std::string& url) = 0;
    virtual void twitterUserLogin(const std::string& url) = 0;

    virtual void twitterAuthoriseTokenWithVerifier(const std::string& /*verifier*/) {}
    virtual void twitterRequestPin() {}
    virtual void twitterRequestTokenDidSucceed(const std::string& /*token*/) {}
    virtual void twitterRequestTokenDidFail(const std::string& /*error*/) {}
    virtual void twitterAuthorizeTokenDidSucceed(const std::string& /*token*/) {}
    virtual void twitterAuthorizeTokenDidFail(const std::string& /*error*/) {}
};

class VLLegacyFacebookDelegate {
public:
    virtual ~VLLegacyFacebookDelegate() = default;
    virtual void facebookSessionRequiredPageRefresh() = 0;
    virtual void facebookSessionRequiredPageRefreshWithUrl(const std::string& url) = 0;
    virtual void facebookUserLogin(const std::string& url) = 0;
};
