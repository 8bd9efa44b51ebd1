#pragma once
// The kinds of server data other than the page description: each sets its type number (and URL) and reads the
// keys of its data object through typed readers; a value of another kind than expected is logged and read as
// absent.
#include <memory>
#include <optional>
#include <string>

#include "sdk/protocol/VLAbstractServerData.h"

#define VL_SERVER_DATA_KIND(Name, Type)                                         \
    class Name : public VLAbstractServerData {                                  \
    public:                                                                     \
        explicit Name(const std::string& url) {                                 \
            set_dataType(Type);                                                 \
            set_url(url);                                                       \
        }                                                                       \
        std::string className() const override { return #Name; }               \
    };

// 1 "analytic": starts with an empty data object.
class VLAnalyticData : public VLAbstractServerData {
public:
    VLAnalyticData();
    std::string className() const override { return "VLAnalyticData"; }
    // Fills the analytic record from the device, the session, its analytics and game sessions and the data store;
    // each collected usage batch goes into one record only. A value that is not known leaves its key out.
    void populateWithCurrentData();
};

// 3 "image": the answer is the picture's bytes.
class VLImageData : public VLAbstractServerData {
public:
    explicit VLImageData(const std::string& url);
    std::string className() const override { return "VLImageData"; }
    // The largest side of a picture taken, whatever was asked.
    static constexpr int MaxSide = 4096;
    // The picture; decoded from the finished download when there is none yet.
    std::shared_ptr<Platform::DecodedImage> imageDataAsUIImage();
    void convertToImageDataIfAble();

protected:
    void convertReceivedImage() override { convertToImageDataIfAble(); }
    // Twice the size asked for (the query's "maxWidth" and "maxHeight" of its URL, else of the page that asked for
    // it), and never beyond MaxSide pixels a side.
    Platform::ImageLimits pictureLimits() const override;
};

// 4 "token": the post body is the token in lower-case hexadecimal; never cached.
class VLDeviceToken : public VLAbstractServerData {
public:
    VLDeviceToken() { set_dataType(4); }
    explicit VLDeviceToken(const std::string& tokenBytes);
    std::string className() const override { return "VLDeviceToken"; }
};

VL_SERVER_DATA_KIND(VLNullPost, 5)
VL_SERVER_DATA_KIND(VLLeaderboardData, 6)
VL_SERVER_DATA_KIND(VLGameCenterLeaderboardData, 7)
VL_SERVER_DATA_KIND(VLGameCenterAchievementData, 8)
VL_SERVER_DATA_KIND(VLAchievementData, 10)
VL_SERVER_DATA_KIND(VLAffiliateData, 11)

class VLPlayerData : public VLAbstractServerData {
public:
    explicit VLPlayerData(const std::string& url) {
        set_dataType(9);
        set_url(url);
    }
    std::string className() const override { return "VLPlayerData"; }
    std::optional<std::string> velluminAlias() const;
    bool velluminUser() const;
    bool facebookUser() const;
    bool twitterUser() const;
    int velluminFriends() const;
    int gameFriends() const;
    std::optional<VLJson> gifts() const;
    std::optional<VLJson> giftsLeft() const;
    int badge() const;
    std::optional<std::string> velluminplayerid() const;
    std::optional<VLJson> velluminfriendids() const;
    std::optional<VLJson> goods() const;
    std::optional<VLJson> balances() const;
    void prepareForPost();
    void setGoods(const VLJson& goods) { setAndPost("goods", goods); }
    void setBalances(const VLJson& balances) { setAndPost("balances", balances); }

private:
    void setAndPost(const char* key, const VLJson& value);
};

class VLConfigurationData : public VLAbstractServerData {
public:
    explicit VLConfigurationData(const std::string& url) {
        set_dataType(12);
        set_url(url);
    }
    std::string className() const override { return "VLConfigurationData"; }
    std::optional<std::string> configName() const;
    std::optional<std::string> configDataType() const;
    std::optional<std::string> configData() const;
    void prepareForPost();
};

class VLCloudStoreSaveData : public VLAbstractServerData {
public:
    explicit VLCloudStoreSaveData(const std::string& url) {
        set_dataType(13);
        set_url(url);
    }
    std::string className() const override { return "VLCloudStoreSaveData"; }
    std::optional<VLJson> keys() const;
    std::optional<std::string> currentUserId() const;
    std::optional<std::string> currentUserFriendCode() const;
};

class VLCloudStoreSummaryData : public VLAbstractServerData {
public:
    explicit VLCloudStoreSummaryData(const std::string& url) {
        set_dataType(14);
        set_url(url);
    }
    std::string className() const override { return "VLCloudStoreSummaryData"; }
    std::optional<VLJson> summaryItems() const;
    std::optional<double> userIsLocked() const;
    std::optional<std::string> currentUserId() const;
    std::optional<std::string> currentUserFriendCode() const;
};

class VLMessageListData : public VLAbstractServerData {
public:
    explicit VLMessageListData(const std::string& url) {
        set_dataType(15);
        set_url(url);
    }
    std::string className() const override { return "VLMessageListData"; }
    std::optional<VLJson> messages() const;
};

class VLSocialPlayerData : public VLAbstractServerData {
public:
    explicit VLSocialPlayerData(const std::string& url) {
        set_dataType(16);
        set_url(url);
    }
    std::string className() const override { return "VLSocialPlayerData"; }
    std::optional<VLJson> friends() const;
    int socialRating() const;
    std::optional<std::string> userId() const;
};

class VLSocialNeighboursData : public VLAbstractServerData {
public:
    explicit VLSocialNeighboursData(const std::string& url) {
        set_dataType(17);
        set_url(url);
    }
    std::string className() const override { return "VLSocialNeighboursData"; }
    std::optional<VLJson> neighbours() const;
    std::optional<VLJson> otherUsers() const;
};

#undef VL_SERVER_DATA_KIND
