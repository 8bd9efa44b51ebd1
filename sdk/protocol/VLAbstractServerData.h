#pragma once
// One piece of server data: the JSON envelope it came in or will be sent as ({"meta": {"type", "timestamp"},
// "internal": {"url", "pri", "nocache"}, "data": {...}}), and the unit of network work and queueing (URL, post
// body, attempt count, fetch priority, cache hints). The data object is a reference-counted JSON node, so every
// holder of the object sees the page's in-place edits. Decoding never trusts the text: a bad envelope is a
// VLDecodeError, and bodies are never written to the log (only their length).
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "sdk/data/VLJson.h"

#include "platform/image/ImageDecoder.h"
#include "sdk/session/VLServerData.h"

class VLAbstractServerData;
class VLHttpConnection;

// The end of a network operation (status numbers 0 and 2 to 7).
class VLServerDataHTTPDelegate {
public:
    virtual ~VLServerDataHTTPDelegate() = default;
    virtual void serverDataFinishedNetworkOpWithStatus(VLAbstractServerData* data, int status) = 0;
};

// The factory's failure: a name and a reason.
class VLDecodeError : public std::runtime_error {
public:
    VLDecodeError(std::string name, const std::string& reason) : std::runtime_error(reason), name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// The response of the operation under way: the URL it finally came from and its HTTP status (0: not HTTP).
struct VLURLResponse {
    std::string url;
    long statusCode = 0;
    bool isHttp = false;
};

// The archived form of one object (the envelope with fetch instructions, picture bytes, post body).
struct VLServerDataArchive {
    std::optional<std::string> envelope, image, postData;
    std::string className;
};

class VLAbstractServerData : public VLServerData, public std::enable_shared_from_this<VLAbstractServerData> {
public:
    VLAbstractServerData();
    ~VLAbstractServerData() override;
    VLAbstractServerData(const VLAbstractServerData&) = delete;
    VLAbstractServerData& operator=(const VLAbstractServerData&) = delete;

    // ---- type table ----
    static int dataTypeFromString(const std::string& name);
    static std::string stringFromDataType(int type);

    // ---- factory: throws VLDecodeError ----
    static std::shared_ptr<VLAbstractServerData> serverDataFromJSONData(const std::optional<std::string>& text,
                                                                        const std::optional<std::string>& imageData = {},
                                                                        const std::optional<std::string>& postData = {});
    // A new object of the kind the type number names, with no URL (nothing for an unknown number).
    static std::shared_ptr<VLAbstractServerData> makeKind(int type);

    virtual std::string className() const { return "VLAbstractServerData"; }
    std::string description() const;
    std::string url() const override { return url_; }

    // The envelope, with "internal" when asked and a URL is set; nothing when the data cannot be written.
    std::optional<std::string> JSONRepresentation() const { return JSONRepresentationWithInternal(false); }
    std::optional<std::string> JSONRepresentationWithInternal(bool internal) const;
    // -1, 0 or 1 by fetch priority compared unsigned.
    int fetchComparator(const VLAbstractServerData& other) const;
    bool isEqual(const VLAbstractServerData* other) const;

    // The object decoded from the finished download: a new one for an envelope, this one for an image; null when
    // the answer does not decode (the caller decides; the request object is not a decoded answer).
    std::shared_ptr<VLAbstractServerData> serverDataFromUpdatedData();
    bool updatedDataAvailable() const { return !receivedData_.empty() && !networkOpInProgress_; }
    bool dataAvailable() const;
    virtual bool doNotCache() const { return doNotCacheOverride_; }

    // ---- archive form ----
    VLServerDataArchive encodeWithCoder() const;
    // The object the archive names, or a bare object of the archived class (null for an unknown class) when the
    // envelope does not decode.
    static std::shared_ptr<VLAbstractServerData> initWithCoder(const VLServerDataArchive& archive);

    // ---- HTTP exchange ----
    void initiateGetWithDelegate(VLServerDataHTTPDelegate* delegate);
    void initiatePostWithDelegate(VLServerDataHTTPDelegate* delegate);
    void clearDelegate();
    // The exchange's callbacks.
    void connectionDidReceiveResponse(const VLURLResponse& response);
    void connectionDidReceiveData(const std::string& bytes);
    void connectionDidFailWithError(const std::string& error);
    void connectionDidFinishLoading();
    // The picture decoded from the answer off the main thread, before the answer is handed over (null: it does not
    // decode or is beyond the size taken, for the reason given).
    void connectionDidDecodePicture(std::shared_ptr<Platform::DecodedImage> picture, const std::string& error);

    // ---- fields ----
    int _dataType() const { return dataType_; }
    void set_dataType(int v) { dataType_ = v; }
    const std::optional<VLURLResponse>& _urlResponse() const { return urlResponse_; }
    VLServerDataHTTPDelegate* _httpDelegate() const { return httpDelegate_; }
    void set_httpDelegate(VLServerDataHTTPDelegate* d) { httpDelegate_ = d; }
    const std::string& _receivedData() const { return receivedData_; }
    void set_receivedData(std::string v) { receivedData_ = std::move(v); }
    const std::shared_ptr<Platform::DecodedImage>& _image() const { return image_; }
    void set_image(std::shared_ptr<Platform::DecodedImage> v) { image_ = std::move(v); }
    // The bytes the picture was decoded from, kept so an archived image keeps them.
    const std::string& _imageBytes() const { return imageBytes_; }
    void set_imageBytes(std::string v) { imageBytes_ = std::move(v); }
    bool _doNotCacheOverride() const { return doNotCacheOverride_; }
    void set_doNotCacheOverride(bool v) { doNotCacheOverride_ = v; }
    int32_t _fetchPriority() const { return fetchPriority_; }
    void set_fetchPriority(int32_t v) { fetchPriority_ = v; }
    bool _freshThisSession() const { return freshThisSession_; }
    void set_freshThisSession(bool v) { freshThisSession_ = v; }
    bool _placeInPermanentCache() const { return placeInPermanentCache_; }
    void set_placeInPermanentCache(bool v) { placeInPermanentCache_ = v; }
    // The data object (shared), or null.
    const std::shared_ptr<VLJson>& _mainDataDictionary() const { return mainData_; }
    void set_mainDataDictionary(std::shared_ptr<VLJson> v) { mainData_ = std::move(v); }
    const std::optional<std::string>& _postData() const { return postData_; }
    void set_postData(std::optional<std::string> v) { postData_ = std::move(v); }
    // Seconds since 1970, or nothing.
    std::optional<double> _timeStamp() const { return timeStamp_; }
    void set_timeStamp(std::optional<double> v) { timeStamp_ = v; }
    const std::string& _url() const { return url_; }
    void set_url(std::string v) { url_ = std::move(v); }
    const std::string& _sourceUrl() const { return sourceUrl_; }
    void set_sourceUrl(std::string v) { sourceUrl_ = std::move(v); }
    int _networkOpAttemptCount() const { return attemptCount_; }
    void set_networkOpAttemptCount(int v) { attemptCount_ = v; }
    bool _networkOpInProgress() const { return networkOpInProgress_; }
    void set_networkOpInProgress(bool v) { networkOpInProgress_ = v; }
    int _uiViewType() const { return uiViewType_; }
    void set_uiViewType(int v) { uiViewType_ = v; }
    // The process clock tick before which a failed request is not tried again (0: now).
    int64_t retryNotBefore() const { return retryNotBefore_; }
    void setRetryNotBefore(int64_t t) { retryNotBefore_ = t; }
    // Attempts in a row that failed; the fetch queue waits longer before each new attempt as it grows.
    int failedAttempts() const { return failedAttempts_; }
    void setFailedAttempts(int n) { failedAttempts_ = n; }

protected:
    // The image kind decodes its received bytes; the others do nothing.
    virtual void convertReceivedImage() {}
    // The largest picture the kind takes (an image's answer, or its archived bytes).
    virtual Platform::ImageLimits pictureLimits() const { return {}; }
    // The received bytes' picture as decoded by the exchange, when it decoded them.
    const std::optional<std::shared_ptr<Platform::DecodedImage>>& decodedPicture() const { return decodedPicture_; }

private:
    void initiate(VLServerDataHTTPDelegate* delegate, bool post);
    void finish(int status);

    int dataType_ = 0;
    std::optional<VLURLResponse> urlResponse_;
    VLServerDataHTTPDelegate* httpDelegate_ = nullptr;
    std::string receivedData_;
    std::shared_ptr<Platform::DecodedImage> image_;
    std::optional<std::shared_ptr<Platform::DecodedImage>> decodedPicture_;
    std::string imageBytes_;
    bool doNotCacheOverride_ = false;
    int32_t fetchPriority_ = 0;
    bool freshThisSession_ = false;
    bool placeInPermanentCache_ = false;
    std::shared_ptr<VLJson> mainData_;
    std::optional<std::string> postData_;
    std::optional<double> timeStamp_;
    std::string url_, sourceUrl_;
    int attemptCount_ = 0;
    bool networkOpInProgress_ = false;
    int uiViewType_ = 0;
    int64_t retryNotBefore_ = 0;
    int failedAttempts_ = 0;
    std::unique_ptr<VLHttpConnection> urlConnection_;
    bool receivedDataDropped_ = false;
    // Counts started operations: a delegate may start the next one from inside the report of the last.
    uint64_t operation_ = 0;
};

// Typed reading of a JSON value: nothing when the key is missing or of another kind.
namespace VLJsonRead {
const VLJson* member(const VLJson* object, const char* key);
const std::string* string(const VLJson* object, const char* key);
std::optional<double> number(const VLJson* object, const char* key);
// The server data's main dictionary when it is an object.
const VLJson* mainObject(const std::shared_ptr<VLAbstractServerData>& data);
}  // namespace VLJsonRead
