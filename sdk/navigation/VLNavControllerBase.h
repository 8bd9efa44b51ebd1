#pragma once
// What the SDK's page containers share: the URL history (pages shown, each with the scroll offset to restore), the
// form model heap (one form model per page URL), three pending URLs whose answers a container treats specially,
// the "tablelink" router that turns every followed link into an action, the purchase flow, the picture helpers and
// the splash banner request. Everything runs on the main thread. Form values are never logged: a form model
// appears in the log only by its address and field count.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/ImageDecoder.h"
#include "sdk/navigation/VLMainNavControllerInterface.h"
#include "sdk/data/VLJson.h"
#include "sdk/views/VLFormModel.h"
#include "sdk/views/VLTableLink.h"
#include "sdk/views/VLViewServices.h"

struct VLPointF {
    float x = 0, y = 0;
};

class VLViewUrlHistory {
public:
    explicit VLViewUrlHistory(std::string url) : url_(std::move(url)) {}
    const std::string& _url() const { return url_; }
    void set_url(std::string url) { url_ = std::move(url); }
    VLPointF _rowOffset() const { return rowOffset_; }
    void set_rowOffset(VLPointF offset) { rowOffset_ = offset; }

private:
    std::string url_;
    VLPointF rowOffset_;
};

class VLNavControllerBase : public VLMainNavControllerInterface, public VLViewTransactionObserver {
public:
    VLNavControllerBase();
    ~VLNavControllerBase() override;
    VLNavControllerBase(const VLNavControllerBase&) = delete;
    VLNavControllerBase& operator=(const VLNavControllerBase&) = delete;

    // Registers the router for "tablelink"; each container calls it first when it builds its view.
    virtual void loadView();
    bool isIntendedRecipientOfNotification(const VLTableLink& link) const;

    // ---- URL history ----
    void addUrlHistoryItemWithUrl(const std::string& url);
    void updatePreviousUrlHistoryItemWithOffset(VLPointF offset);
    void removeLastUrlHistoryItem();
    VLViewUrlHistory* lastUrlHistoryItem();
    void emptyUrlHistory() { viewUrlStack_.clear(); }
    unsigned urlHistoryCount() const { return unsigned(viewUrlStack_.size()); }
    void updateurlHistoryForUrl(const std::string& url, const std::string& redirectUrl);
    const std::vector<VLViewUrlHistory>& _viewUrlStack() const { return viewUrlStack_; }
    // Before a basic activation on the URL: the fetch manager emptied and stopped, the next activation counts as
    // the first today, the history emptied and the URL out of the cache.
    void clearForBasicActivation(const std::string& url);

    // ---- form models and pending URLs ----
    void removeUrlStringFromFormModel(const std::string& url) override { formModelHeap_.erase(url); }
    std::map<std::string, VLFormModel>& _formModelHeap() { return formModelHeap_; }
    // The page's form model, made empty on first use.
    VLFormModel formModelForUrl(const std::string& url);
    const std::optional<std::string>& _startChallengeUrl() const { return startChallengeUrl_; }
    void set_startChallengeUrl(std::optional<std::string> v) { startChallengeUrl_ = std::move(v); }
    const std::optional<std::string>& _earnVCRedirectUrl() const { return earnVCRedirectUrl_; }
    void set_earnVCRedirectUrl(std::optional<std::string> v) { earnVCRedirectUrl_ = std::move(v); }
    const std::optional<std::string>& _createSmsUrl() const { return createSmsUrl_; }
    void set_createSmsUrl(std::optional<std::string> v) { createSmsUrl_ = std::move(v); }

    // ---- router, social-network actions and purchases ----
    void listItemSelectedNotification(const VLTableLink& link);
    void initiateFacebookLogin();
    void initiateFacebookLogout();
    void initiateFacebookPublish(const VLJson& info);
    void initiateFacebookInvite(const VLJson& info);
    void initiateTwitterLogin();
    void initiateTwitterLogout(const std::string& rest);
    void initiateTwitterProcessPin(const std::optional<std::string>& pin);
    bool initiateInAppPurchaseWithUrlString(const std::string& url);
    void transactionFinishedWithError(const std::optional<std::string>& error, bool wasCancelled, const std::string& productId,
                                      const std::optional<std::string>& base64Receipt) override;
    // The hosts of the two affiliate networks whose click links ("vellumin-http://HOST...") are followed through
    // the redirect controller.
    static std::vector<std::string>& affiliateHosts();

    // ---- pictures and the splash banner ----
    static std::shared_ptr<Platform::DecodedImage> makeSquareImageFromImage(const std::shared_ptr<Platform::DecodedImage>& image);
    static std::shared_ptr<Platform::DecodedImage> makeResizedImage(int width, int height, const Platform::DecodedImage& image);
    // A picked picture as it is posted: square, 114 x 114, a JPEG of quality 0.8 (empty when it cannot be made).
    static std::vector<uint8_t> postedPictureJpeg(const std::shared_ptr<Platform::DecodedImage>& picture);

    // ---- text messages ----
    // The report of a finished text message, for the page shown at shownUrl: it goes to the page's "createsms"
    // "sms-redirect-url" (else to the page itself), out of the cache, with the address book's contacts (numbers
    // only for a "submitcontactsnumbers" form), the result, the recipients and the common fields as its JSON post
    // data. The log names the report by address and size only: it holds the people's numbers. tag: the log prefix.
    static std::shared_ptr<VLUIDescription> textMessageReportPage(const std::string& shownUrl, int result,
                                                                  const std::vector<std::string>& recipients, const char* tag);
    // Row length of a resized bitmap: (bits per pixel / bits per component) x width, rounded up to 16 bytes.
    static size_t resizedRowBytes(int width, int bitsPerPixel, int bitsPerComponent);
    void requestSplashScreenBanner();

protected:
    // The page on top and its form model (none without a page on top).
    VLFormModel topFormModel();

private:
    void routePageLink(const std::string& link, const VLTableLink& info);
    void earnVirtualCurrency(const std::string& link, const VLTableLink& info);
    void externalWebLink(const std::string& link);

    std::optional<std::string> startChallengeUrl_, earnVCRedirectUrl_, createSmsUrl_;
    std::map<std::string, VLFormModel> formModelHeap_;
    std::vector<VLViewUrlHistory> viewUrlStack_;
    bool observing_ = false;
};
