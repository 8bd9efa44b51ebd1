// The HTTP exchange of one piece of server data: the request with its headers, and the status it reports.
#include <cstdio>

#include "sdk/data/VLJson.h"

#include "sdk/core/VLLog.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/network/VLHttpConnection.h"
#include "sdk/protocol/VLAbstractServerData.h"
#include "sdk/network/VLSessionBridge.h"

void VLAbstractServerData::initiateGetWithDelegate(VLServerDataHTTPDelegate* delegate) { initiate(delegate, false); }

void VLAbstractServerData::initiatePostWithDelegate(VLServerDataHTTPDelegate* delegate) { initiate(delegate, true); }

// Without a URL or a delegate this only logs, and no callback follows. Past those checks, a
// connection that cannot be made is reported as status 2 before this returns, so a delegate must
// be ready for its callback inside the initiate call.
void VLAbstractServerData::initiate(VLServerDataHTTPDelegate* delegate, bool post) {
    if (url_.empty()) {
        VLLog("[VLServerDataHTTP] no _url defined");
        return;
    }
    if (!delegate) {
        VLLog("[VLServerDataHTTP] no delegate defined");
        return;
    }
    // Destroying the old connection cancels it, so no late callback of the previous transfer can
    // mix with the new one.
    urlConnection_.reset();
    httpDelegate_ = delegate;
    ++attemptCount_;
    // connectionDidFinishLoading compares this number before and after calling the delegate, to
    // notice an exchange begun inside the callback.
    ++operation_;
    decodedPicture_.reset();
    if (post && dataType_ == 2) doNotCacheOverride_ = true;
    VLHttpRequest request;
    request.url = url_;
    request.post = post;
    std::string contentType = "application/json";
    if (post && url_.find("j_spring_security_check") != std::string::npos) contentType = "application/x-www-form-urlencoded";
    request.headers.emplace_back("Content-Type", contentType);
    // Stored post data goes before the object's JSON form; with neither, the body is empty but
    // still present.
    if (post) request.body = postData_ ? *postData_ : JSONRepresentation().value_or(std::string());
    auto identity = VLSessionBridge::identityHeaders(url_);
    // Without identity headers no request is sent at all, and the exchange ends in the status 2
    // below.
    bool made = identity.has_value();
    if (identity) request.identityHeaders = std::move(*identity);
    if (dataType_ == 2 && uiViewType_ == 2) request.headers.emplace_back("x-vellumin-uiview", "vellumin-tab");
    auto [name, version] = VLNetworkConfig::bundleNameAndVersion();
    request.headers.emplace_back("User-Agent", name + "/" + version + " gzip");
    if (dataType_ == 3) request.picture = pictureLimits();
    if (made) urlConnection_ = VLHttpConnection::start(std::move(request), this);
    if (urlConnection_) {
        networkOpInProgress_ = true;
        // Clearing after the start loses nothing, since answers are handed over later by the run
        // loop's pump.
        receivedData_.clear();
        receivedDataDropped_ = false;
        return;
    }
    VLLog(post ? "[VLServerDataHTTP] no POST connection constructed" : "[VLServerDataHTTP] no GET connection constructed");
    delegate->serverDataFinishedNetworkOpWithStatus(this, 2);
}

// Cancels the exchange silently: the delegate is forgotten without being told of an end.
void VLAbstractServerData::clearDelegate() {
    urlConnection_.reset();
    networkOpInProgress_ = false;
    httpDelegate_ = nullptr;
}

void VLAbstractServerData::connectionDidReceiveResponse(const VLURLResponse& response) {
    urlResponse_ = response;
    // A new response starts the body and the picture afresh, so nothing received before it is
    // kept.
    receivedData_.clear();
    decodedPicture_.reset();
}

void VLAbstractServerData::connectionDidDecodePicture(std::shared_ptr<Platform::DecodedImage> picture, const std::string& error) {
    // A picture that fails to decode does not end the exchange here; decodedPicture_ stays null
    // and the status still follows from the HTTP code.
    if (!picture) VLLog("[VLServerDataHTTP] picture from %s not taken: %s", url_.c_str(), error.c_str());
    decodedPicture_ = std::move(picture);
}

void VLAbstractServerData::connectionDidReceiveData(const std::string& bytes) {
    // Once the data has been dropped, later bytes are not stored, and the connection is cancelled
    // at the first of them.
    if (receivedDataDropped_) {
        VLLog("%s:%d Still getting data after cancel", __func__, __LINE__);
        urlConnection_.reset();
        return;
    }
    receivedData_ += bytes;
}

void VLAbstractServerData::connectionDidFailWithError(const std::string& error) {
    VLLog("%s:%d connection didFailWithError:%s %s delegate %p self 0x%p", __func__, __LINE__, error.c_str(), url_.c_str(),
          static_cast<void*>(httpDelegate_), static_cast<void*>(this));
    // Read before urlResponse_ is reset below. A 404 is reported as 4, and any other failure, with
    // or without an HTTP code, as 2.
    long code = urlResponse_ && urlResponse_->isHttp ? urlResponse_->statusCode : 0;
    urlConnection_.reset();
    urlResponse_.reset();
    networkOpInProgress_ = false;
    receivedData_.clear();
    // Comes last, after all the exchange's state is cleared, so that the delegate may start a
    // retry from inside the callback without this method undoing it.
    finish(code == 404 ? 4 : 2);
}

void VLAbstractServerData::finish(int status) {
    if (VLServerDataHTTPDelegate* d = httpDelegate_) d->serverDataFinishedNetworkOpWithStatus(this, status);
}

// Chooses the status from the redirect, the scheme and the HTTP code, in that order. The delegate
// may start a new operation inside finish, so what is done after it depends on operation_ being
// unchanged.
void VLAbstractServerData::connectionDidFinishLoading() {
    long code = urlResponse_ && urlResponse_->isHttp ? urlResponse_->statusCode : 0;
    // Only an answer from a URL that is not HTTP comes without a status code; an http(s) transfer that ends without
    // one was never answered, and is a failed connection, never a success (a post is then not taken as delivered).
    std::string scheme = VLHttpConnection::partsOf(urlResponse_ ? urlResponse_->url : url_).scheme;
    // Decides what code 0 means: with an https URL it is a failed connection (status 2), while
    // with a file URL it is a success (status 0).
    bool httpTransfer = (urlResponse_ && urlResponse_->isHttp) || scheme == "http" || scheme == "https";
    VLLog("connectionDidFinishLoading HTTP code %ld for URL %s dataLength %zu delegate %p self 0x%p", code, url_.c_str(),
          receivedData_.size(), static_cast<void*>(httpDelegate_), static_cast<void*>(this));
    networkOpInProgress_ = false;
    // The connection is dropped on the next line that can; its callbacks are done.
    auto connection = std::move(urlConnection_);
    const uint64_t operationAtEnd = operation_;
    // True when the answer came from a URL other than the one asked for; the comparison is on the
    // exact text.
    bool redirected = urlResponse_ && urlResponse_->url != url_;
    std::string responseUrl = urlResponse_ ? urlResponse_->url : std::string();
    // Stands before the tests of the code, so a redirected exchange of this type gives 6 even when
    // it ended with 200.
    if (redirected && dataType_ == 5) {
        VLLog("[VLAbstractServerData] got redirect on VLNullPost");
        finish(6);
    } else if (code == 0 && httpTransfer) {
        VLLog("[VLServerDataHTTP] no HTTP status for %s: taken as a failed connection", url_.c_str());
        receivedData_.clear();
        finish(2);
    } else if (code == 0 || code == 200 || code == 201 || code == 202) {
        uint64_t operation = operation_;
        finish(0);
        // The delegate may have started the next operation already (a retry): it is left alone.
        if (operation_ != operation) return;
        // Only a success lets the delegate go; after the other statuses it stays set.
        httpDelegate_ = nullptr;
        if (redirected && dataType_ == 2) {
            VLLog("connectionDidFinishLoading redirected to %s from %s", responseUrl.c_str(), url_.c_str());
            // Uses the fetch manager only if one exists already, rather than creating it here.
            // From the next line on, this object answers for the URL it was redirected to.
            if (auto* fetch = VLFetchManager::existingInstance()) fetch->clearUrlFromCache(responseUrl);
            url_ = responseUrl;
        }
    } else if (code == 410) {
        finish(5);
    } else if (code == 400) {
        // A 400 gives 7 or 3 depending on the session bridge's version check. The remaining codes
        // give 3, so a 404 that arrives as a finished load is 3, not the 4 of
        // connectionDidFailWithError.
        finish(VLSessionBridge::is2dotXOSVersion() ? 7 : 3);
    } else {
        finish(3);
    }
    // Skipped when the delegate began another operation inside finish, as the field then belongs
    // to that one.
    if (operation_ == operationAtEnd) urlResponse_.reset();
}
