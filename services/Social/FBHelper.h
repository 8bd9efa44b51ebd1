#pragma once
// Posts to the player's Facebook feed: through the system's compose sheet from OS 6 on, and before that
// through the social network client's feed dialog, with a login session of its own. Each post keeps only
// its latest callback (empty for a post made, -1 for anything else).
//
// The session's access token and its expiry are kept in the keychain (a file only the user can read), not
// in the user defaults. An opened URL is taken as a login only when it has the session's scheme
// ("fb" + app id) and the "authorize" host and a login was asked for and has not come back yet.
#include <memory>
#include <string>

#include "platform/social/SocialServices.h"
#include "services/ServiceCallback.h"

namespace Quenby::APIs::Facebook {

class FBHelper {
public:
    static constexpr const char* TokenKey = "FBAccessTokenKey";          // 16 characters
    static constexpr const char* ExpirationKey = "FBExpirationDateKey";  // 19 characters
    static constexpr const char* PostIdParameter = "post_id";            // 7 characters
    static constexpr const char* UnavailableTitle = "Facebook Unavailable";  // 20 characters
    static constexpr const char* UnavailableMessage =
        "There is no Facebook account on this device. Add one in Settings, then retry.";  // 77 characters
    static constexpr const char* ShareImage = "Content/Shared/Shop/share01.png";  // 31 characters
    static constexpr const char* PublishPermission = "publish_stream";

    // Login events of the session.
    class SessionDelegate {
    public:
        void DidLogin();
        void DidLogout();
    };
    // Results of the feed dialog.
    class DialogHandler {
    public:
        void DialogCompleteWithUrl(const std::string& url);
        void DialogDidNotComplete();
        // The value of the post-identifier parameter of a URL's query, or "".
        static std::string PostIdOf(const std::string& url);
    };

    static void Init(const std::string& appId);
    static bool HandleOpenUrl(const std::string& url);
    static void PostToFeed(ZellCore::ServiceCallback callback, const std::string& name, const std::string& caption,
                           const std::string& description, const std::string& link, const std::string& picture,
                           const std::string& actionName, const std::string& actionLink);
    static void OnComposeFinished(int result);

    static ::Platform::SocialSession* Session() { return session.get(); }
    static bool LoginPending() { return loginPending; }
    static void Reset();

private:
    static inline std::unique_ptr<::Platform::SocialSession> session;
    static inline std::unique_ptr<SessionDelegate> sessionDelegate;
    static inline std::unique_ptr<DialogHandler> dialogHandler;
    static inline ZellCore::ServiceCallback postCallback;
    static inline bool loginPending = false;
};

}  // namespace Quenby::APIs::Facebook
