#pragma once
// The one view with which the SDK draws its server-driven UI (table rows, bars, dialogs, popups): a UI element
// (item id to the value shown, plus control keys) drawn with a skin description (positioned items in drawing
// order). Each pass draws every item by its type with the element's value, makes the few subviews some items
// need (stretchy label, spinner, video web view) once, applies image activations and token replacements, and
// keeps tab badges and the application icon badge. Its input side turns touches on buttons, tabs and switches
// into delegate calls or "tablelink" notifications, and keeps form rows' values in the page's form model. A
// password row's text is entered with secure entry and, like every form value, never logged. The video link's
// embed source is checked against a strict pattern, escaped and always https.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "sdk/data/VLJson.h"

#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "sdk/views/VLFormModel.h"

class VLSkinnedView;

class VLSkinnedViewDelegate {
public:
    virtual ~VLSkinnedViewDelegate() = default;
    // A button or tab without a link of its own was pressed: its id, type ("button" or "tab") and "href".
    virtual void skinnedView(VLSkinnedView* view, const std::string& buttonId, const std::string& itemType,
                             const std::optional<std::string>& themeUrl) = 0;
    // A remote image was drawn in the view.
    virtual void dataForRowReady(VLSkinnedView*) {}
    // The two image questions count only when answered (an answer of nothing then means no image).
    virtual bool answersImageQuestions() const { return false; }
    virtual std::optional<std::string> depressedImageForTabOrButton(const VLJson& item, const std::string& id) {
        return std::nullopt;
    }
    virtual std::optional<std::string> normalImageForTabOrButton(const VLJson& item, const std::string& id) {
        return std::nullopt;
    }
};

class VLSkinnedView : public Platform::UI::View, public Platform::UI::TextFieldDelegate, public Platform::UI::WebViewDelegate {
public:
    using Json = VLJson;

    VLSkinnedView(Json element, VLJsonHolder skin, Platform::UI::Rect frame, VLFormModel formModel, bool shouldCache);
    ~VLSkinnedView() override;

    void updateWithUIElement(Json element, VLFormModel formModel, bool shouldCache);
    static std::optional<Json> skinItemForId(const std::optional<std::string>& id, const std::optional<Json>& skin);
    // Sets up the stretchy text items (the view then takes the height its text needs).
    void updateFrameForContent();
    // The size of the skin's "background" item, whatever size is proposed.
    Platform::UI::Size SizeThatFits(Platform::UI::Size size) const override;
    // Only the left arrow (direction 4) is supported; the item rectangle less the shift in width.
    Platform::UI::Rect popoverRectForSkinItem(const std::string& id, int direction, float shift);

    const std::optional<std::string>& depressedButton() const { return currentDepressedButton_; }
    void setDepressedButton(std::optional<std::string> id) { currentDepressedButton_ = std::move(id); }
    const std::optional<std::string>& disabledItem() const { return disabledItem_; }
    void setDisabledItem(std::optional<std::string> id) { disabledItem_ = std::move(id); }
    bool isEditing() const { return editing_; }
    void setEditing(bool on) { editing_ = on; }
    VLSkinnedViewDelegate* delegate() const { return delegate_; }
    void setDelegate(VLSkinnedViewDelegate* d) { delegate_ = d; }
    void set_badgesEnabled(bool on) { badgesEnabled_ = on; }
    void set_shouldCache(bool on) { shouldCache_ = on; }
    void set_shouldHighlightOnTouch(bool on) { shouldHighlightOnTouch_ = on; }
    bool _shouldHighlightOnTouch() const { return shouldHighlightOnTouch_; }
    void set_tableIndexPath(std::optional<Platform::UI::IndexPath> p) { tableIndexPath_ = p; }
    const std::optional<Platform::UI::IndexPath>& _tableIndexPath() const { return tableIndexPath_; }
    const Json& _uiElement() const { return *uiElement_; }
    std::optional<Json> _skinDescription() const;
    const VLFormModel& _formModel() const { return formModel_; }
    Platform::UI::Label* _stretchyLabel() const { return stretchyLabel_.get(); }
    Platform::UI::View* _spinner() const { return spinner_.get(); }
    Platform::UI::WebView* _webView() const { return webView_.get(); }
    Platform::UI::View* _youtubeButton() const { return youtubeButton_; }
    Platform::UI::View* _highlightView() const { return highlightView_.get(); }
    const std::optional<std::map<std::string, std::string>>& _uiActivations() const { return uiActivations_; }
    const std::optional<std::set<std::string>>& _uiDeactivations() const { return uiDeactivations_; }

    // ---- forms and input ----
    void syncFormModelAndDefaults();
    void syncFormModelToUI();
    std::optional<VLValue> modelData() const;
    void setModelData(const VLValue& value);
    void setupTextFieldWithItem(const Json& item, const std::optional<std::string>& defaultText, bool password);
    Platform::UI::TextField* _textField() const { return textField_.get(); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool on);

    bool TextFieldShouldReturn(Platform::UI::TextField& field) override;
    void TextFieldDidBeginEditing(Platform::UI::TextField& field) override;
    bool TextFieldShouldChangeCharacters(Platform::UI::TextField& field, Platform::UI::TextRange range, const std::string& text) override;
    void TextFieldDidEndEditing(Platform::UI::TextField& field) override;
    void WebViewDidFinishLoad(Platform::UI::WebView& view) override;

    void TouchesBegan(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) override;
    void TouchesEnded(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) override;
    // With it on, the view takes a touch only on one of its skin's items or on a visible subview, so what lies
    // under the parts its skin leaves clear gets the touch (the pull tab's strip beside its tab).
    void setTakesTouchesOnlyWhereDrawn(bool on) { touchesOnlyWhereDrawn_ = on; }
    bool PointInside(Platform::UI::Point p, const Platform::UI::Event* event) const override;
    const char* ClassName() const override { return "VLSkinnedView"; }

    // The embed page of a video link ("vellumin-uiwebview://HOST/PATH"), or nothing when the link does not pass.
    static std::optional<std::string> videoPageForLink(const std::string& link, float width, float height);

protected:
    void DrawRect(Platform::UI::GraphicsContext& g, const Platform::UI::Rect& rect) override;

private:
    void syncDepressedItem();
    void syncActivations();
    std::map<std::string, std::string> replacementMap();
    void drawImageItem(const Json& item, const std::string& id, const Json* value, int index, const Platform::UI::Rect& container);
    void drawPlaceholder(const Json& item);
    void setupStretchyTextWithItem(const Json& item, const std::string& text);
    void setupSpinnerWithItem(const Json& item);
    void setupWebViewWithItem(const Json& item, const std::string& link);
    void observeImageUrl(const std::string& url);
    void postLink(const std::string& url, bool tab);
    void postKeyboard(const char* name);

    VLJsonHolder uiElement_;
    VLJsonHolder skinDescription_;
    std::shared_ptr<Platform::UI::TextField> textField_;
    std::shared_ptr<Platform::UI::Label> stretchyLabel_;
    std::shared_ptr<Platform::UI::View> highlightView_;
    std::shared_ptr<Platform::UI::View> spinner_;
    std::shared_ptr<Platform::UI::WebView> webView_;
    Platform::UI::View* youtubeButton_ = nullptr;
    std::optional<std::map<std::string, std::string>> uiActivations_;
    std::optional<std::set<std::string>> uiDeactivations_;
    VLSkinnedViewDelegate* delegate_ = nullptr;
    std::optional<std::string> currentDepressedButton_;
    std::optional<std::string> disabledItem_;
    std::optional<Platform::UI::IndexPath> tableIndexPath_;
    VLFormModel formModel_;
    bool highlighted_ = false;
    bool editing_ = false;
    bool badgesEnabled_ = false;
    bool shouldCache_ = false;
    bool shouldHighlightOnTouch_ = false;
    bool touchesOnlyWhereDrawn_ = false;
    // Holds the view while its text field edits.
    std::shared_ptr<Platform::UI::View> keepAlive_;
};
