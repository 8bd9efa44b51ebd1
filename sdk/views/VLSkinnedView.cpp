/*
 * Shows one UI element by walking the items of its skin: the skin says where and how, and the
 * element gives the content under each item's id. Form values live in the form model, which is
 * matched with the switch and text field at construction, on update and on each draw, so a change
 * must reach the model or the next draw undoes it. Images not yet fetched are requested while
 * drawing, and their notification triggers a new draw. Labels, spinners, web views and text fields
 * are made once as subviews and then left in place. Touches are matched against the same item
 * rectangles.
 */
#include "sdk/views/VLSkinnedView.h"

#include "sdk/data/VLJson.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <regex>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Control.h"
#include "platform/userdata/AddressBook.h"
#include "sdk/core/VLLog.h"
#include "sdk/core/VLUrl.h"
#include "sdk/data/VLValueJson.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/protocol/VLServerDataKinds.h"
#include "sdk/views/VLOriginActivityIndicatorView.h"
#include "sdk/views/VLSkinnedItemRenderer.h"
#include "sdk/views/VLTableLink.h"
#include "sdk/views/VLViewServices.h"

using Platform::UI::Rect;
using Json = VLJson;
namespace Convert = VLUIConvert;

namespace {

// Gives null for a missing skin, a missing list or one that isn't an array, so callers need only
// one test before they loop.
const Json* items(const Json* skin) {
    if (!skin) return nullptr;
    const Json* list = VLJsonRead::member(skin, "items");
    return list && list->is_array() ? list : nullptr;
}

const std::string* typeOf(const Json& element) { return VLJsonRead::string(&element, "type"); }

// Works character by character on the input, so an ampersand it has written itself is not escaped
// again: a&b becomes a&amp;b. Both kinds of quote are replaced, so the result can stand in an
// attribute quoted either way.
std::string escapeAttribute(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

constexpr const char* VideoMarker = "vellumin-uiwebview://";
constexpr const char* ContactMarker = "vellumin-contactimage://";

}  // namespace

// The order matters. Defaults enter the form model before it is read into the controls, and the
// element's "depressedbutton" is applied after that, so it overrides the state taken from the
// model.
VLSkinnedView::VLSkinnedView(Json element, VLJsonHolder skin, Rect frame, VLFormModel formModel, bool shouldCache)
    : View(frame), uiElement_(std::move(element)), skinDescription_(std::move(skin)), formModel_(std::move(formModel)),
      shouldCache_(shouldCache) {
    SetBackgroundColor(Platform::UI::Color::Clear());
    syncFormModelAndDefaults();
    syncFormModelToUI();
    syncDepressedItem();
    syncActivations();
}

// The observers and both delegates hold a plain pointer to this view. The fetch manager's
// notifications go on after the view is gone, and a field or web view can outlive it if someone
// else holds it, so these links are cut here.
VLSkinnedView::~VLSkinnedView() {
    Platform::NotificationCenter::Default().RemoveObserver(this);
    if (textField_) textField_->SetDelegate(nullptr);
    if (webView_) webView_->SetDelegate(nullptr);
}

std::optional<VLSkinnedView::Json> VLSkinnedView::_skinDescription() const { return skinDescription_.optional(); }

// The skin stays, and only the element and its form model change. The form steps follow the
// constructor's order, for the same reason, and then a redraw is requested.
void VLSkinnedView::updateWithUIElement(Json element, VLFormModel formModel, bool shouldCache) {
    uiElement_ = std::move(element);
    formModel_ = std::move(formModel);
    shouldCache_ = shouldCache;
    syncFormModelAndDefaults();
    syncFormModelToUI();
    syncDepressedItem();
    SetNeedsDisplay();
}

// Returns a copy of the first item with the id, so a later duplicate is never found. A missing id,
// skin or list is logged, while an id that simply isn't there gives an empty result quietly.
std::optional<Json> VLSkinnedView::skinItemForId(const std::optional<std::string>& id, const std::optional<Json>& skin) {
    if (!id || !skin) {
        VLLog("[VLSkinnedTableViewCellView] invalid params in skinItemForId");
        return std::nullopt;
    }
    const Json* list = items(&*skin);
    if (!list) {
        VLLog("[VLSkinnedTableViewCellView] no items in skin");
        return std::nullopt;
    }
    for (const auto& item : *list)
        if (const std::string* itemId = VLJsonRead::string(&item, "id"); itemId && *itemId == *id) return item;
    return std::nullopt;
}

void VLSkinnedView::syncDepressedItem() {
    // An element without the key leaves the pressed item as it is.
    if (const std::string* d = VLJsonRead::string(&*uiElement_, "depressedbutton")) currentDepressedButton_ = *d;
}

void VLSkinnedView::syncActivations() {
    // Both start empty, so nothing from an earlier element is mixed in. They stay unset until a
    // rule applies, which is why users test them before looking up an id.
    uiActivations_.reset();
    uiDeactivations_.reset();
    auto& services = VLViewServices::current();
    if (const std::string* a = VLJsonRead::string(&*uiElement_, "activate"); a && !a->empty())
        for (const auto& part : VLUrl::split(*a, "|")) {
            auto pair = VLUrl::split(part, "->");
            if (pair.size() != 2) {
                VLLog("[VLSkinnedView] Didn't get -> in the replacement string in activation strings");
                continue;
            }
            if (!services.isImageActivationSetForToken(pair[0])) continue;
            auto target = VLUrl::split(pair[1], "@");
            if (target.size() != 2) {
                VLLog("[VLSkinnedView] Didn't get the @ in the second part of the activation string");
                continue;
            }
            if (!uiActivations_) uiActivations_.emplace();
            (*uiActivations_)[target[1]] = target[0];
        }
    // These rules have no "@": "gold->logo" hides the item logo while the token gold is set.
    if (const std::string* d = VLJsonRead::string(&*uiElement_, "deactivate"); d && !d->empty())
        for (const auto& part : VLUrl::split(*d, "|")) {
            auto pair = VLUrl::split(part, "->");
            if (pair.size() != 2) {
                VLLog("[VLSkinnedView] Didn't get -> in the replacement string in activation strings");
                continue;
            }
            if (!services.isImageActivationSetForToken(pair[0])) continue;
            if (!uiDeactivations_) uiDeactivations_.emplace();
            uiDeactivations_->insert(pair[1]);
        }
    // When the item "disc" is hidden, the row must also stop being a link, so its target and
    // confirmation text go too. The object test guards the erase by key.
    if (uiDeactivations_ && uiDeactivations_->count("disc") && uiElement_->is_object()) {
        uiElement_->erase("href");
        uiElement_->erase("yesnoconfirm");
    }
}

// Maps item ids to texts that take the place of the element's own: "user->title" puts the text for
// the token user under title. If the services know no text for the token, no entry is made and the
// element's value is drawn.
std::map<std::string, std::string> VLSkinnedView::replacementMap() {
    std::map<std::string, std::string> map;
    const Json* replace = VLJsonRead::member(&*uiElement_, "replace");
    if (!replace || (replace->is_string() && replace->get<std::string>().empty())) return map;
    if (!replace->is_string()) {
        VLLog("[VLSkinnedView] replacementString not a string in replacementDictForUiElementTag");
        return map;
    }
    for (const auto& part : VLUrl::split(replace->get<std::string>(), "|")) {
        auto pair = VLUrl::split(part, "->");
        if (pair.size() != 2) {
            VLLog("[VLSkinnedView] Didn't get -> in the replacement string in replacementDictForUiElement");
            continue;
        }
        if (auto text = VLViewServices::current().textForToken(pair[0])) map[pair[1]] = *text;
    }
    return map;
}

// Looks up each stretchy item's text in the element by the item's id; a missing text counts as
// empty and still makes a label. This lets a table cell learn its height before anything is drawn.
void VLSkinnedView::updateFrameForContent() {
    const Json* list = items(skinDescription_.get());
    if (!list) return;
    for (const auto& item : *list) {
        if (VLJsonRead::string(&item, "type") == nullptr || *VLJsonRead::string(&item, "type") != "stretchytext") continue;
        const std::string* id = VLJsonRead::string(&item, "id");
        const std::string* text = id ? VLJsonRead::string(&*uiElement_, id->c_str()) : nullptr;
        setupStretchyTextWithItem(item, text ? *text : std::string());
    }
}

void VLSkinnedView::setupStretchyTextWithItem(const Json& item, const std::string& text) {
    // Both updateFrameForContent and DrawRect come here, again and again. The label is made the
    // first time only, otherwise each draw would add another one.
    if (stretchyLabel_) return;
    Rect I = Convert::itemRect(item);
    if (!Convert::finite(I)) return;
    auto background = VLTheming::sharedInstance().itemForId(std::string("background"), skinDescription_ ? &*skinDescription_ : nullptr);
    Rect B = background ? Convert::itemRect(*background) : Rect{};
    float margin = 0;
    if (background && Convert::finite(B)) {
        // The space the skin left below the item, kept under the label whatever its height. With a
        // background 60 high and an item at Y 10, 30 high, the margin is 20; a label 75 high then
        // makes the view 10 + 75 + 20 = 105 high.
        margin = B.Height - I.Height - I.Y;
    } else {
        // Without a background to size against, the view keeps its place and width and grows from the item.
        Rect f = Frame();
        B = {f.X, f.Y, f.Width, 0};
    }
    stretchyLabel_ = VLSkinnedItemRenderer::createLabelForStretchyItem(item, text, I);
    SetFrame({B.X, B.Y, B.Width, I.Y + stretchyLabel_->Frame().Height + margin});
    AddSubview(stretchyLabel_);
}

// The natural size is that of the skin's background item, whatever size is offered. Without a
// background it is zero.
Platform::UI::Size VLSkinnedView::SizeThatFits(Platform::UI::Size) const {
    auto background = skinItemForId(std::string("background"), skinDescription_.optional());
    if (!background) return {};
    Rect r = Convert::itemRect(*background);
    return {r.Width, r.Height};
}

// Only direction 4 is meant; another one is logged but gets the same rectangle. The shift moves
// the right edge inwards: X 10 and Width 100 with a shift of 15 end at 95 instead of 110. An
// unknown id gives the null rectangle.
Rect VLSkinnedView::popoverRectForSkinItem(const std::string& id, int direction, float shift) {
    if (direction != 4) VLLog("[VLSkinnedView] Only UIPopoverArrowDirectionLeft supported in popoverRectForSkinItem:");
    auto item = VLTheming::sharedInstance().itemForId(id, skinDescription_ ? &*skinDescription_ : nullptr);
    if (!item) {
        VLLog("[VLSkinnedView] No item for ID %s popoverRectForSkinItem:", id.c_str());
        return Rect::Null();
    }
    Rect r = Convert::itemRect(*item);
    return {r.X, r.Y, r.Width - shift, r.Height};
}

// ---- drawing ----

namespace {
// A tab's badge number from the server, clamped to 0 .. INT_MAX (a negative, huge, fractional or non-finite value
// never shows or counts below 0 or overflows).
int BadgeCount(const Json& value) {
    // Unsigned values are tried first, so one beyond the signed 64-bit range is capped and never
    // read as a signed number. The caller must have checked that the value is a number.
    if (value.is_number_unsigned()) return int(std::min<uint64_t>(value.get<uint64_t>(), INT_MAX));
    if (value.is_number_integer()) return int(std::clamp<int64_t>(value.get<int64_t>(), 0, INT_MAX));
    double d = value.get<double>();
    return std::isfinite(d) ? int(std::clamp(std::trunc(d), 0.0, double(INT_MAX))) : 0;
}
// The badge total with one more tab's count, clamped the same way.
int AddBadge(int total, long long count) { return int(std::min<long long>(total + std::clamp<long long>(count, 0, INT_MAX), INT_MAX)); }
}  // namespace

// Paints the items in list order, so a later item covers an earlier one. Types that need live
// controls only make sure their subview exists, and an unknown type draws nothing.
void VLSkinnedView::DrawRect(Platform::UI::GraphicsContext&, const Rect&) {
    // Comes first because it can change the frame, and the container below is taken from the
    // bounds.
    updateFrameForContent();
    syncFormModelToUI();
    std::optional<int> badgeTotal;
    // An empty total means that badges are off, while 0 means they are on with nothing counted
    // yet; both uses below depend on this difference.
    if (badgesEnabled_) badgeTotal = 0;
    const Json* list = items(skinDescription_.get());
    if (list && !editing_) {
        auto replacements = replacementMap();
        Rect container = Bounds();
        int index = -1;
        for (const auto& item : *list) {
            // Counted before the items that are skipped, so it stays the item's position in the
            // skin. An image fetch is queued with it.
            ++index;
            const std::string* idp = VLJsonRead::string(&item, "id");
            if (!idp) {
                VLLog("[VLSkinnedTableViewCellView] no item ID in skin item");
                continue;
            }
            const std::string& id = *idp;
            // PointInside skips items by the same test; keep the two alike, or a hidden item would
            // still take touches there.
            if ((disabledItem_ && id == *disabledItem_) || (uiDeactivations_ && uiDeactivations_->count(id))) continue;
            const Json* value = VLJsonRead::member(&*uiElement_, id.c_str());
            std::string type = Convert::string(item, "type").value_or("");
            auto textValue = [&]() -> std::optional<std::string> {
                // A replacement text wins over the element's own value, and a value that isn't a
                // string counts as no text.
                auto r = replacements.find(id);
                if (r != replacements.end()) return r->second;
                if (value && value->is_string()) return value->get<std::string>();
                return std::nullopt;
            };
            auto drawThemeImage = [&](const std::optional<std::string>& path) {
                if (!path) return false;
                auto image = Convert::themeImage(*path);
                if (!image) return false;
                VLSkinnedItemRenderer::renderImageItem(&item, image.get(), container);
                return true;
            };
            if (type == "image") {
                drawImageItem(item, id, value, index, container);
            } else if (type == "onlinestatus") {
                auto online = Convert::string(item, "onlineimage"), offline = Convert::string(item, "offlineimage");
                if (!online || !offline) VLLog("[VLSkinnedView] need both onlineimage and offlineimage for global nav");
                drawThemeImage(VLViewServices::current().reachabilityStatus() != 0 ? online : offline);
            } else if (type == "onelinetext") {
                if (auto t = textValue()) VLSkinnedItemRenderer::renderOneLineTextItem(item, *t, container);
            } else if (type == "multilinetext") {
                if (auto t = textValue()) VLSkinnedItemRenderer::renderMultiLineTextItem(item, *t, container);
            } else if (type == "stretchytext") {
                setupStretchyTextWithItem(item, textValue().value_or(""));
            } else if (type == "spinner") {
                setupSpinnerWithItem(item);
            } else if (type == "button" || type == "tab") {
                auto depressed = Convert::string(item, "depressedimage"), normal = Convert::string(item, "image");
                // When the delegate answers image questions, its answers take the place of both
                // names from the skin.
                if (delegate_ && delegate_->answersImageQuestions()) {
                    depressed = delegate_->depressedImageForTabOrButton(item, id);
                    normal = delegate_->normalImageForTabOrButton(item, id);
                }
                if (depressed && currentDepressedButton_ && id == *currentDepressedButton_) {
                    // If the pressed image is named but can't be loaded, the normal one is drawn,
                    // so the button doesn't vanish while pressed.
                    if (!drawThemeImage(depressed)) drawThemeImage(normal);
                } else {
                    drawThemeImage(normal);
                }
            } else if (type == "switch") {
                // Only the switched-on state has an image here. When off, whatever earlier items
                // drew at that place stays visible.
                if (currentDepressedButton_ && id == *currentDepressedButton_) drawThemeImage(Convert::string(item, "depressedimage"));
            }
            // A tab's badge is the element's value under the tab's id, drawn after the tab's image
            // so that it lies on top.
            if (badgeTotal && type == "tab" && value) {
                std::optional<std::string> badge;
                if (value->is_string()) {
                    badge = value->get<std::string>();
                    // A string is shown as it stands but counted by its leading number: "12 new"
                    // adds 12 and "new" adds 0. A negative one is shown as "0", and AddBadge
                    // counts it as 0.
                    long long n = std::strtoll(badge->c_str(), nullptr, 10);
                    if (n < 0) badge = "0";
                    *badgeTotal = AddBadge(*badgeTotal, n);
                } else if (value->is_number()) {
                    int n = BadgeCount(*value);
                    badge = std::to_string(n);
                    *badgeTotal = AddBadge(*badgeTotal, n);
                }
                if (badge) VLSkinnedItemRenderer::renderBadgeForButton(&item, badge, container, delegate_);
            }
        }
    }
    // Set once after the loop, because the application's number is the sum over the tabs. Setting
    // 7 turns it off, though the badges on the tabs are still drawn.
    if (badgeTotal && !VLViewServices::current().settingIsYes(7)) VLViewServices::current().setApplicationIconBadgeNumber(*badgeTotal);
}

// With touchesOnlyWhereDrawn_ set, the gaps between the items don't belong to this view, so a
// touch there can reach what lies behind it.
bool VLSkinnedView::PointInside(Platform::UI::Point p, const Platform::UI::Event* event) const {
    if (!View::PointInside(p, event)) return false;
    if (!touchesOnlyWhereDrawn_) return true;
    // Visible subviews are asked first, with the point in their own coordinates, since a text
    // field or web view may reach beyond the skin's items.
    for (const auto& subview : Subviews())
        if (!subview->IsHidden() && subview->PointInside(subview->ConvertPointFromView(p, this), event)) return true;
    if (const Json* list = items(skinDescription_.get()))
        for (const Json& item : *list) {
            const std::string* id = VLJsonRead::string(&item, "id");
            if (id && ((disabledItem_ && *id == *disabledItem_) || (uiDeactivations_ && uiDeactivations_->count(*id)))) continue;
            const Rect r = VLUIConvert::itemRect(item);
            // An item without area never counts, and a point in any remaining item is enough.
            if (r.Width > 0 && r.Height > 0 && r.Contains(p)) return true;
        }
    return false;
}

// Fills the place of an image that isn't there yet with the skin's own picture. A "themesrc" of at
// most one character counts as none.
void VLSkinnedView::drawPlaceholder(const Json& item) {
    auto src = Convert::string(item, "themesrc");
    if (!src || src->size() <= 1) return;
    if (auto image = Convert::themeImage(*src)) VLSkinnedItemRenderer::renderImageItem(&item, image.get(), Bounds());
}

// Chooses the source first and then its kind. An activation rule beats the element's value, and
// the skin's "themesrc" serves only when both are missing. After that come theme images, video
// links, contact pictures and, for the rest, the fetch manager.
void VLSkinnedView::drawImageItem(const Json& item, const std::string& id, const Json* value, int index, const Rect& container) {
    std::string source = value && value->is_string() ? value->get<std::string>() : std::string();
    if (uiActivations_) {
        auto a = uiActivations_->find(id);
        // A replacement of a single character or none is ignored, and the element's own source
        // stays.
        if (a != uiActivations_->end() && a->second.size() > 1) source = a->second;
    }
    if (source.empty()) {
        auto src = Convert::string(item, "themesrc");
        auto image = src ? Convert::themeImage(*src) : nullptr;
        // The background is stretched over the bounds and not drawn at its own rectangle, so it
        // also covers a view that setupStretchyTextWithItem has made taller.
        if (image) VLSkinnedItemRenderer::renderImageItem(&item, image.get(), container, id == "background");
        return;
    }
    if (source.find("theme://") != std::string::npos) {
        auto image = Convert::themeImage(source);
        if (!image) return VLLog("[VLSkinnedView] couldn't get image from theme data for %s", source.c_str());
        return VLSkinnedItemRenderer::renderImageItem(&item, image.get(), container);
    }
    if (source.find(VideoMarker) != std::string::npos) {
        VLLog("[VLSkinnedView] Youtube link %s", source.c_str());
        return setupWebViewWithItem(item, source);
    }
    if (size_t at = source.find(ContactMarker); at != std::string::npos) {
        VLLog("[VLSkinnedView] Contact image %s", source.c_str());
        int recordId = std::atoi(source.c_str() + std::string(ContactMarker).size());
        auto data = Platform::AddressBook::ImageDataForRecord(recordId);
        // A record without a picture gets the placeholder.
        if (!data) return drawPlaceholder(item);
        if (auto image = Platform::UI::Image::FromData(*data)) VLSkinnedItemRenderer::renderImageItem(&item, image.get(), container);
        return;
    }
    auto& fetch = VLFetchManager::sharedInstance();
    auto cached = fetch.serverDataForURL(source);
    // Done before the fetch is queued, so that a notification sent early isn't missed, and also
    // for cached data, so that a later one for the same URL redraws the view.
    observeImageUrl(source);
    if (!cached) {
        // The source "blank" means an intended gap: no fetch and no placeholder.
        if (source == "blank") return;
        VLLog("[VLSkinnedView] got no data yet for %s so initiating fetch", source.c_str());
        auto request = std::make_shared<VLImageData>(source);
        if (shouldCache_) request->set_placeInPermanentCache(true);
        fetch.queueServerDataForFetch(request, 400, index);
        return drawPlaceholder(item);
    }
    auto imageData = std::dynamic_pointer_cast<VLImageData>(cached);
    auto image = imageData ? Convert::image(imageData->imageDataAsUIImage()) : nullptr;
    // Data that has arrived but isn't a usable image draws nothing; the placeholder is only for
    // data still on its way.
    if (!image) return;
    bool fill = false;
    // An element of type "lite_banner" with a "height" gets its image over the whole bounds. The
    // presence of the key decides, as the number itself isn't used here.
    if (const std::string* t = typeOf(*uiElement_); t && *t == "lite_banner" && uiElement_->contains("height")) {
        if (!(*uiElement_)["height"].is_number()) VLLog("[VLSkinnedView] wrong class in height");
        fill = true;
    }
    VLSkinnedItemRenderer::renderImageItem(&item, image.get(), container, fill);
    // Reached only after the fetched image was drawn, so a row still showing its placeholder logs
    // no impression and isn't reported as ready. Each redraw with the image passes here again, so
    // the receivers must expect repeats.
    if (const Json* impression = VLJsonRead::member(&*uiElement_, "impression")) {
        std::string type = typeOf(*uiElement_) ? *typeOf(*uiElement_) : std::string();
        VLLog("%s:%d Impression Type : %s", __func__, __LINE__, type.c_str());
        VLViewServices::current().logImpressionData(*impression, type);
    }
    if (delegate_) delegate_->dataForRowReady(this);
}

void VLSkinnedView::observeImageUrl(const std::string& url) {
    auto& center = Platform::NotificationCenter::Default();
    const void* sender = &VLFetchManager::sharedInstance();
    // Each draw comes here, so the old entry is removed first. Without that, observers would pile
    // up, and one notification would call the handler many times.
    center.RemoveObserver(this, url, sender);
    center.AddObserver(this, url, sender, [this](const Platform::Notification&) { SetNeedsDisplay(); });
}

void VLSkinnedView::setupSpinnerWithItem(const Json& item) {
    // DrawRect calls this on each pass; the test keeps it at one spinner.
    if (spinner_) return;
    Rect R = Convert::itemRect(item);
    if (!Convert::finite(R)) return;
    if (VLTheming::sharedInstance().statusBarSkinInTheme()) {
        auto spinner = std::make_shared<VLOriginActivityIndicatorView>(R);
        Rect f = spinner->Frame();
        spinner->SetFrame({R.Width / 2 - f.Width / 2, R.Height / 2 - f.Height / 2, f.Width, f.Height});
        spinner->SizeToFit();
        AddSubview(spinner);
        spinner->startAnimating();
        spinner_ = spinner;
    } else {
        auto spinner = std::make_shared<Platform::UI::ActivityIndicatorView>(R, Platform::UI::ActivityIndicatorStyle::WhiteLarge);
        spinner->SizeToFit();
        AddSubview(spinner);
        spinner->StartAnimating();
        spinner_ = spinner;
    }
}

// Builds the page from the link or gives nothing if the rest isn't a host and path; the caller
// then adds no web view. The scheme is written here and never taken from the link.
std::optional<std::string> VLSkinnedView::videoPageForLink(const std::string& link, float width, float height) {
    size_t at = link.find(VideoMarker);
    if (at == std::string::npos) return std::nullopt;
    std::string rest = link.substr(std::string(VideoMarker).size());
    // A host name and a plain path, nothing that could leave the attribute or name another scheme.
    static const std::regex pattern(R"(^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*(/[A-Za-z0-9._~%+=&?-]*)*$)");
    // The length is tested first, which bounds the work of the pattern match.
    if (rest.size() > 2048 || !std::regex_match(rest, pattern)) return std::nullopt;
    char size[64];
    // Sizes are written as whole numbers, so a width of 119.6 becomes 120.
    std::snprintf(size, sizeof size, "width=\"%0.0f\" height=\"%0.0f\"", double(width), double(height));
    return "<html><head><style>body { background-color: transparent; color: white; margin: 0; }</style></head><body>"
           "<embed id=\"ytplayer\" src=\"https://" +
           escapeAttribute(rest) + "\" type=\"application/x-shockwave-flash\" " + size + "></embed></body></html>";
}

void VLSkinnedView::setupWebViewWithItem(const Json& item, const std::string& link) {
    // A refused link leaves webView_ empty, so the next draw tries again, while an accepted one is
    // loaded only once.
    if (webView_) return;
    Rect R = Convert::itemRect(item);
    if (!Convert::finite(R)) return;
    auto page = videoPageForLink(link, R.Width, R.Height);
    if (!page) return VLLog("[VLSkinnedView] video link refused: not a host and path");
    VLLog("%s:%d html : %s", __func__, __LINE__, page->c_str());
    webView_ = VLSkinnedItemRenderer::createYouTubeWebViewForFrame(R);
    // Set before the page is loaded, so that WebViewDidFinishLoad can't be missed; it finds the
    // button that TouchesBegan needs.
    webView_->SetDelegate(this);
    AddSubview(webView_);
    webView_->LoadHTMLString(*page, "");
}

void VLSkinnedView::WebViewDidFinishLoad(Platform::UI::WebView& view) {
    VLLog("[VLSkinnedView] webViewDidFinishLoad");
    // Cleared before the search because the pointer doesn't own its button, and after another load
    // the old one may no longer exist.
    youtubeButton_ = nullptr;
    // Searches depth first and takes the first view whose class name is UIButton. With none,
    // youtubeButton_ stays null and touches take their usual way.
    std::function<Platform::UI::View*(Platform::UI::View*)> find = [&](Platform::UI::View* v) -> Platform::UI::View* {
        if (std::string(v->ClassName()) == "UIButton") return v;
        for (const auto& s : v->Subviews())
            if (auto* found = find(s.get())) return found;
        return nullptr;
    };
    youtubeButton_ = find(&view);
}

// ---- forms ----

void VLSkinnedView::syncFormModelAndDefaults() {
    const std::string* formId = VLJsonRead::string(&*uiElement_, "formid");
    // A value already in the model is kept, so what the user has entered survives updates.
    // Otherwise "formdefault" is used, then 0 for a switch or an empty string for text. Other
    // types get no entry.
    if (!formId || !formModel_ || formModel_->count(*formId)) return;
    if (const Json* d = VLJsonRead::member(&*uiElement_, "formdefault")) {
        (*formModel_)[*formId] = VLValueJson::toValue(*d);
        return;
    }
    const std::string* type = typeOf(*uiElement_);
    if (!type) return VLLog("[VLSkinnedView] no element type for form element in UI description");
    if (VLForm::isSwitchType(*type))
        (*formModel_)[*formId] = int32_t(0);
    else if (VLForm::isTextType(*type))
        (*formModel_)[*formId] = std::string();
}

// Empty when the element has no form id, the view has no model or the model has no such entry.
// Callers treat these alike, as "no value".
std::optional<VLValue> VLSkinnedView::modelData() const {
    const std::string* formId = VLJsonRead::string(&*uiElement_, "formid");
    if (!formId || formId->empty() || !formModel_) return std::nullopt;
    auto found = formModel_->find(*formId);
    if (found == formModel_->end()) return std::nullopt;
    return found->second;
}

void VLSkinnedView::setModelData(const VLValue& value) {
    const std::string* formId = VLJsonRead::string(&*uiElement_, "formid");
    if (!formId) return VLLog("[VLSkinnedView] no formid for form element when trying to save the form data");
    if (formId->empty() || !formModel_) return;
    formModel_->erase(*formId);
    (*formModel_)[*formId] = value;
}

// Carries the model's state into the controls. It runs on each draw, so the model and not the
// control has the last word.
void VLSkinnedView::syncFormModelToUI() {
    const std::string* type = typeOf(*uiElement_);
    if (!type) return;
    auto value = modelData();
    if (VLForm::isSwitchType(*type)) {
        if (value && !value->isNumber()) VLLog("[VLSkinnedView] switch default value should be a number 1 or 0");
        int on = value ? value->intValue().value_or(0) : 0;
        // Only the value 1 means on; 0, 2 or no value mean off. The state is kept as the fixed id
        // "switch", so the skin's switch item must have that id for its pressed image to appear.
        currentDepressedButton_ = on == 1 ? std::optional<std::string>("switch") : std::nullopt;
    } else if (VLForm::isTextType(*type)) {
        // An existing field only gets the model's text. TextFieldShouldChangeCharacters stores
        // each edit, so that a redraw while typing doesn't bring back older text.
        if (textField_) {
            if (value && value->string()) textField_->SetText(*value->string());
            return;
        }
        auto item = VLTheming::sharedInstance().itemForId(std::string("textinput"), skinDescription_ ? &*skinDescription_ : nullptr);
        if (!item) return VLLog("[VLSkinnedView] no textinput item in the skin definition for form_textinput");
        std::optional<std::string> text;
        if (value && !value->string())
            VLLog("[VLSkinnedView] text input default value should be a string");
        else if (value)
            text = *value->string();
        // A password is never filled in from the model: when the field is first made, both the
        // field and the stored value start empty.
        if (VLForm::isPasswordType(*type)) {
            setModelData(std::string());
            setupTextFieldWithItem(*item, std::string(), true);
        } else {
            setupTextFieldWithItem(*item, text, false);
        }
    }
}

void VLSkinnedView::setupTextFieldWithItem(const Json& item, const std::optional<std::string>& defaultText, bool password) {
    auto size = Convert::number(item, "size");
    // Without a size no field is made and textField_ stays empty, so the next sync comes back
    // here.
    if (!size || *size <= 0) return VLLog("[VLSkinnedView] no font size when setting up a text field");
    Rect r = Convert::itemRect(item);
    if (!Convert::finite(r)) return;
    auto field = std::make_shared<Platform::UI::TextField>(r);
    field->SetAutocapitalizationType(Platform::UI::AutocapitalizationType::None);
    const std::string* flags = VLJsonRead::string(&*uiElement_, "flags");
    if (flags && flags->find("emailkeyboard") != std::string::npos) field->SetKeyboardType(Platform::UI::KeyboardType::EmailAddress);
    if (defaultText) field->SetText(*defaultText);
    field->SetFont(Platform::UI::Font::SystemFont(float(*size)));
    if (auto colour = Convert::string(item, "color"))
        if (auto c = VLTheming::sharedInstance().uiColorFromString(*colour)) field->SetTextColor(Convert::color(*c));
    field->SetDelegate(this);
    field->SetReturnKeyType(Platform::UI::ReturnKeyType::Done);
    field->SetAutocorrectionType(Platform::UI::AutocorrectionType::No);
    field->SetSecureTextEntry(password);
    AddSubview(field);
    // Also marks the field as made: from now on syncFormModelToUI only updates its text.
    textField_ = field;
}

bool VLSkinnedView::TextFieldShouldReturn(Platform::UI::TextField& field) {
    field.ResignFirstResponder();
    return true;
}

void VLSkinnedView::postKeyboard(const char* name) {
    std::map<std::string, Platform::NotificationValue> info;
    // Row and section are sent only by a view that sits in a table; a receiver must cope with
    // their absence.
    if (tableIndexPath_) {
        info["row"] = int64_t(tableIndexPath_->Row);
        info["section"] = int64_t(tableIndexPath_->Section);
    }
    Platform::NotificationCenter::Default().Post(name, this, info);
}

void VLSkinnedView::TextFieldDidBeginEditing(Platform::UI::TextField&) {
    // The view holds a reference to itself while its field is edited, so a table that drops the
    // cell can't destroy it before the text is saved.
    keepAlive_ = SharedFromThis();
    postKeyboard("VL_KeyboardWillAppear");
}

bool VLSkinnedView::TextFieldShouldChangeCharacters(Platform::UI::TextField& field, Platform::UI::TextRange range, const std::string& text) {
    // Called before the field changes, so the new text is worked out here: in "cat", replacing 1
    // character at position 1 with "u" gives "cut". Location and length are cut to the text, so a
    // range past the end appends.
    std::string now = field.Text();
    size_t at = std::min(range.Location, now.size());
    now.replace(at, std::min(range.Length, now.size() - at), text);
    setModelData(now);
    return true;
}

void VLSkinnedView::TextFieldDidEndEditing(Platform::UI::TextField& field) {
    postKeyboard("VL_KeyboardWillDisappear");
    setModelData(field.Text());
    // Moved to a local so that the reference ends with this function, after the notification and
    // the save. It may be the last one, so nothing may use the view after this line.
    auto alive = std::move(keepAlive_);
}

// ---- touches ----

void VLSkinnedView::postLink(const std::string& url, bool tab) {
    VLTableLink link;
    link.skinnedView = this;
    link.object = this;
    link.url = url;
    VLRectF b{Bounds().X, Bounds().Y, Bounds().Width, Bounds().Height};
    link.rect = VLStringFromRect(b);
    link.view = this;
    // A link from a tab carries this flag, and one from a button doesn't.
    if (tab) link.flags.insert("nostackpush");
    VLTableLinkCenter::post(link);
}

// The first item in list order that accepts a touch uses up the whole event, including any further
// touches. If none does, or there is no skin, the event goes to the next responder.
void VLSkinnedView::TouchesBegan(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) {
    const Json* list = items(skinDescription_.get());
    if (list)
        for (const auto& touch : touches) {
            Platform::UI::Point p = touch.LocationInView(this);
            for (const auto& item : *list) {
                std::string type = Convert::string(item, "type").value_or("");
                Rect r = Convert::itemRect(item);
                if ((type == "button" || type == "tab") && Convert::finite(r) && r.Contains(p)) {
                    const std::string* id = VLJsonRead::string(&item, "id");
                    if (!id) {
                        VLLog("[VLSkinnedView] no ID specified for skinned button or tab");
                        return;
                    }
                    // When the element has a string under the item's id, that string is the link.
                    // It is posted, the delegate isn't asked and the pressed item stays as it was.
                    if (const std::string* url = VLJsonRead::string(&*uiElement_, id->c_str())) {
                        VLLog("[VLSkinnedView] got tab/button tab without delegate - sending notification");
                        postLink(*url, type == "tab");
                        return;
                    }
                    // A tab stays pressed until another takes over; a button leaves the pressed
                    // item alone.
                    if (type == "tab") currentDepressedButton_ = *id;
                    SetNeedsDisplay();
                    if (delegate_) delegate_->skinnedView(this, *id, type, Convert::string(item, "href"));
                    return;
                }
                // The switch takes touches up to 12 points outside its image: one at 100, 10 of
                // size 40 by 20 reacts from 88 to 152 across and from -2 to 42 down.
                if (type == "switch" && Convert::finite(r) && Rect{r.X - 12, r.Y - 12, r.Width + 24, r.Height + 24}.Contains(p)) {
                    // The model is written together with the state, since the redraw requested
                    // below sets the state from the model again.
                    if (!currentDepressedButton_ || currentDepressedButton_->empty()) {
                        currentDepressedButton_ = Convert::string(item, "id");
                        setModelData(int32_t(1));
                    } else {
                        currentDepressedButton_.reset();
                        setModelData(int32_t(0));
                    }
                    SetNeedsDisplay();
                    return;
                }
                // youtubeButton_ is set only after the web view has loaded, so until then the
                // search goes on to the next item.
                if (type == "multilinetext" && youtubeButton_) {
                    VLLog("[VLSkinnedView] got event that needs to be routed to UIButton inside YouTube UIWebView");
                    if (auto* control = dynamic_cast<Platform::UI::Control*>(youtubeButton_))
                        control->SendActionsForControlEvents(Platform::UI::ControlEventTouchUpInside);
                    return;
                }
            }
        }
    if (NextResponder()) NextResponder()->TouchesBegan(touches, event);
}

void VLSkinnedView::TouchesEnded(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) {
    // Passed on even if TouchesBegan used up the start of the touch, so the next responder must
    // accept an end without a beginning.
    if (NextResponder()) NextResponder()->TouchesEnded(touches, event);
}

void VLSkinnedView::setHighlighted(bool on) {
    // The flag is stored even when this view shows no highlight.
    highlighted_ = on;
    if (!shouldHighlightOnTouch_) return;
    // The overlay exists only while highlighted, so repeated calls with the same value neither add
    // a second one nor remove one twice. White at 0.4 lightens the row without hiding it: black
    // becomes a grey of 0.4.
    if (on && !highlightView_) {
        highlightView_ = std::make_shared<Platform::UI::View>(Bounds());
        highlightView_->SetBackgroundColor(Platform::UI::Color::White());
        highlightView_->SetOpaque(false);
        highlightView_->SetAlpha(0.4f);
        AddSubview(highlightView_);
    } else if (!on && highlightView_) {
        highlightView_->RemoveFromSuperview();
        highlightView_.reset();
    }
}
