#pragma once
// A web view: lays out and draws an HTML page with litehtml through Cairo and Pango, scrolls it, and
// follows a tapped link by asking its delegate. Pages come from a string (with a base URL for relative
// images) or from a file: URL; images load from files under the base URL's folder. Loading ends on a later
// turn of the run loop with the delegate's did-finish (or did-fail).
//
// Plug-in content (embed and object elements) shows as a placeholder with a plain button over it, as the
// platform shows a plug-in that is not playing; the button does nothing of its own.
//
// What it does not do: no scripts, no network loading, no forms, no video.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"

namespace Platform::UI {

class WebView;
class Button;

// The platform's numbers.
enum class WebViewNavigationType : int { LinkClicked = 0, FormSubmitted = 1, BackForward = 2, Reload = 3, FormResubmitted = 4, Other = 5 };

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool WebViewShouldStartLoad(WebView&, const std::string& url, WebViewNavigationType) { return true; }
    virtual void WebViewDidStartLoad(WebView&) {}
    virtual void WebViewDidFinishLoad(WebView&) {}
    virtual void WebViewDidFailLoad(WebView&, const std::string& error) {}
};

class WebView : public ScrollView {
public:
    explicit WebView(Rect frame = {});
    ~WebView() override;

    WebViewDelegate* Delegate() const { return delegate_; }
    void SetDelegate(WebViewDelegate* d) { delegate_ = d; }

    // Shows the page; baseUrl ("" for none) resolves relative image sources ("file:///dir/" or a folder).
    void LoadHTMLString(const std::string& html, const std::string& baseUrl);
    // A file: URL (other schemes fail with the delegate's did-fail).
    void LoadRequest(const std::string& url);
    bool IsLoading() const { return loading_; }
    void StopLoading();
    const std::string& Html() const { return html_; }
    const std::string& BaseUrl() const { return baseUrl_; }
    // The page's title element, once loaded.
    const std::string& Title() const { return title_; }

    bool ScalesPageToFit() const { return scalesPageToFit_; }
    void SetScalesPageToFit(bool on) { scalesPageToFit_ = on; }

    // The laid-out page's size in points (0 before the page is loaded).
    Size DocumentSize() const { return documentSize_; }
    // The text of the laid-out page in document order, words separated by spaces.
    std::string PageText() const;
    // Where a text run containing the word was laid out (document coordinates); the null rectangle when
    // it is not on the page.
    Rect RectOfText(const std::string& word) const;
    // The link (href) under a point of the document, or "".
    std::string LinkAtPoint(Point p) const;

    void LayoutSubviews() override;
    void TouchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    const char* ClassName() const override { return "UIWebView"; }

    struct Page;

protected:
    void DrawRect(GraphicsContext& g, const Rect& rect) override;
    void DidScroll() override { SetNeedsDisplay(); }

private:
    void LoadUrl(const std::string& url);
    void Finish();
    void LayOut();
    void PlacePluginButtons();

    WebViewDelegate* delegate_ = nullptr;
    std::string html_;
    std::string baseUrl_;
    std::string title_;
    bool loading_ = false;
    bool scalesPageToFit_ = false;
    uint64_t finishCall_ = 0;
    Size documentSize_;
    float laidOutWidth_ = -1;
    std::unique_ptr<Page> page_;
    std::vector<std::shared_ptr<Button>> pluginButtons_;
};

}  // namespace Platform::UI
