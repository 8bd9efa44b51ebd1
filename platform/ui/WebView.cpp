/*
 * Shows an HTML page inside a scroll view: litehtml parses and lays it out, and calls back into
 * Page for fonts, images, clipping and drawing through Cairo and Pango. A load stores the HTML and
 * queues one call on the main run loop; that call runs Finish, which builds a new Page and its
 * document, lays it out and tells the delegate. LayOut runs again when the width changes, and also
 * records where each text landed, which PageText and RectOfText read. Drawing and taps both use
 * the view's bounds coordinates as page coordinates. A tapped link is found by replaying a mouse
 * click in the document, then goes through the delegate before it loads.
 */
#include "platform/ui/WebView.h"

#include <litehtml/litehtml.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/foundation/RegularFile.h"
#include "platform/host/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLayout.h"

namespace Platform::UI {

namespace {

// The browser's own style sheet: how elements look before a page styles them.
const char* const DefaultStyles = R"(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4, h5, h6,
noframes, ol, p, ul, center, dir, hr, menu, pre, article, aside, footer, header, main, nav, section { display: block; }
head, script, style, title, meta, link, noscript { display: none; }
li { display: list-item; }
table { display: table; border-spacing: 2px; }
tr { display: table-row; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
td, th { display: table-cell; padding: 1px; vertical-align: inherit; }
th { font-weight: bold; text-align: center; }
img, embed, object { display: inline-block; }
body { margin: 8px; }
h1 { font-size: 2em; margin: .67em 0; }
h2 { font-size: 1.5em; margin: .75em 0; }
h3 { font-size: 1.17em; margin: .83em 0; }
h4, p, blockquote, ul, fieldset, form, ol, dl, dir, menu { margin: 1.12em 0; }
h5 { font-size: .83em; margin: 1.5em 0; }
h6 { font-size: .75em; margin: 1.67em 0; }
h1, h2, h3, h4, h5, h6, b, strong { font-weight: bold; }
i, cite, em, var, address { font-style: italic; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; }
big { font-size: 1.17em; }
small, sub, sup { font-size: .83em; }
ol, ul, dir, menu, dd { padding-left: 40px; }
ol { list-style-type: decimal; }
ul { list-style-type: disc; }
center { text-align: center; }
a { color: #0000ee; text-decoration: underline; }
hr { border: 1px inset; margin: .5em auto; }
br { display: block; }
)";

// What a litehtml font handle points to. Ascent and Descent are whole pixels because litehtml lays
// out in integers; draw_text needs the same Descent to find the baseline again.
struct FontInfo {
    Font F;
    unsigned Decoration;
    int Ascent, Descent;
};

}  // namespace

// The container litehtml calls for one loaded document. Finish replaces the whole object on each
// load, so images, text runs and the title of the previous page go with it.
struct WebView::Page final : litehtml::document_container {
    // A text drawn on the page, where it lies.
    struct TextRun {
        std::string Text;
        // In page coordinates, as litehtml passed it to draw_text.
        Rect Where;
    };

    WebView* owner;
    // Declared before the document, so it is destroyed after the document that was created with
    // it.
    litehtml::context context;
    litehtml::document::ptr document;
    std::string folder;  // for relative image sources
    // Keyed by the resolved path, not by the source as written, so two spellings that resolve
    // alike share an entry. A value may be null, and readers check for that.
    std::map<std::string, std::shared_ptr<Image>> images;
    std::vector<TextRun> runs;
    // While set, the drawing callbacks paint nothing and draw_text only adds to runs. LayOut turns
    // it on for one pass.
    bool recording = false;
    // The clip rectangles now in force, outermost first; set_clip pushes and del_clip pops.
    std::vector<litehtml::position> clips;
    // The address from the latest on_anchor_click; LinkAtPoint clears it before a click and reads
    // it after.
    std::string clicked;
    std::string title;
    // The layout width reported to litehtml; LayOut sets it before rendering, since the callbacks
    // read it during the render.
    float width = 320;

    explicit Page(WebView* view) : owner(view) { context.load_master_stylesheet(DefaultStyles); }

    static cairo_t* Cr(litehtml::uint_ptr hdc) { return reinterpret_cast<cairo_t*>(hdc); }

    // Cairo intersects each new clip with the current one, so the result is the overlap of the
    // whole stack. A clip can't be widened again except by cairo_restore, so callers must do a
    // cairo_save first.
    void ApplyClips(cairo_t* cr) {
        for (const auto& c : clips) {
            cairo_rectangle(cr, c.x, c.y, c.width, c.height);
            cairo_clip(cr);
        }
    }

    std::string Resolve(const char* src) const {
        std::string s = src ? src : "";
        if (s.rfind("file://", 0) == 0) return s.substr(7);
        if (s.find("://") != std::string::npos || s.empty()) return "";  // no network here
        if (!s.empty() && s[0] == '/') return s;
        return folder.empty() ? "" : (std::filesystem::path(folder) / s).string();
    }

    litehtml::uint_ptr create_font(const char* face, int size, int weight, litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override {
        // Owned by litehtml through the returned handle until it calls delete_font.
        auto* info = new FontInfo;
        std::string family = face ? face : "Sans";
        // Keeps just the first family of a list and drops its quotes: "'Helvetica Neue', Arial"
        // becomes "Helvetica Neue".
        if (auto comma = family.find(','); comma != std::string::npos) family = family.substr(0, comma);
        family.erase(std::remove(family.begin(), family.end(), '\''), family.end());
        family.erase(std::remove(family.begin(), family.end(), '"'), family.end());
        if (family == "serif" || family == "sans-serif" || family == "monospace") family = family == "sans-serif" ? "Sans" : family;
        // Weight becomes a yes or no: 500 is regular, 600 and 700 are bold. The size is held to at
        // least 1.
        info->F = Font{family.empty() ? "Sans" : family, float(std::max(size, 1)), weight >= 600};
        (void)italic;
        info->Decoration = decoration;
        // Measures a sample line for the metrics. A baseline of 14.6 in a height of 18.9 gives
        // ascent 15, descent 4 (from 4.3), height 19 and x-height 8.
        Detail::TextLayout layout(nullptr, "x", info->F);
        const float baseline = layout.Baseline(), height = layout.GetSize().Height;
        info->Ascent = int(std::lround(baseline));
        info->Descent = int(std::lround(height - baseline));
        if (fm) {
            fm->ascent = info->Ascent;
            fm->descent = info->Descent;
            fm->height = info->Ascent + info->Descent;
            fm->x_height = int(std::lround(baseline * 0.55f));
            // draw_text underlines one run at a time, so a decorated font must have its spaces
            // drawn too, or the line would break between words.
            fm->draw_spaces = decoration != 0;
        }
        return reinterpret_cast<litehtml::uint_ptr>(info);
    }

    void delete_font(litehtml::uint_ptr font) override { delete reinterpret_cast<FontInfo*>(font); }

    int text_width(const char* text, litehtml::uint_ptr font) override {
        const auto* info = reinterpret_cast<FontInfo*>(font);
        // Rounded up so that the box litehtml reserves is never narrower than the text.
        return int(std::ceil(Detail::TextLayout(nullptr, text ? text : "", info->F).GetSize().Width));
    }

    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr font, litehtml::web_color color,
                   const litehtml::position& pos) override {
        const auto* info = reinterpret_cast<FontInfo*>(font);
        const std::string s = text ? text : "";
        if (recording) {
            // Runs of nothing but blanks are left out, so they add no empty entries to PageText.
            if (s.find_first_not_of(" \t\n") != std::string::npos)
                runs.push_back({s, Rect{float(pos.x), float(pos.y), float(pos.width), float(pos.height)}});
            return;
        }
        cairo_t* cr = Cr(hdc);
        cairo_save(cr);
        ApplyClips(cr);
        cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0, color.alpha / 255.0);
        Detail::TextLayout layout(cr, s, info->F);
        // Works back from the bottom of the box to the baseline, then up to the top Pango wants. A
        // box at y 100 with height 20, descent 4 and layout baseline 15 has its baseline at 116,
        // so the text starts at 101 and the underline lies at 117.
        const float top = float(pos.bottom() - info->Descent) - layout.Baseline();
        cairo_move_to(cr, pos.x, top);
        pango_cairo_show_layout(cr, layout.Get());
        if (info->Decoration & litehtml::font_decoration_underline) {
            cairo_rectangle(cr, pos.x, pos.bottom() - info->Descent + 1, pos.width, 1);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }

    // At 96 pixels and 72 points to the inch, 12pt gives 16px, matching the default font size and
    // the resolution in get_media_features.
    int pt_to_px(int pt) const override { return int(std::lround(pt * 96.0 / 72.0)); }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "Sans"; }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
        if (recording) return;
        cairo_t* cr = Cr(hdc);
        cairo_save(cr);
        ApplyClips(cr);
        const auto& c = marker.color;
        cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
        const auto& p = marker.pos;
        // A square is a filled box; other types are drawn round, outlined for circle and filled
        // for the rest.
        if (marker.marker_type == litehtml::list_style_type_square) cairo_rectangle(cr, p.x, p.y, p.width, p.height);
        else cairo_arc(cr, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0, 0, 6.2831853);
        if (marker.marker_type == litehtml::list_style_type_circle) cairo_stroke(cr);
        else cairo_fill(cr);
        cairo_restore(cr);
    }

    void load_image(const char* src, const char*, bool) override {
        const std::string path = Resolve(src);
        // The entry is stored whatever FromFile returns, so a path is tried once per page, even if
        // it gave no image.
        if (path.empty() || images.count(path)) return;
        images[path] = Image::FromFile(path);
    }

    void get_image_size(const char* src, const char*, litehtml::size& sz) override {
        // An image that isn't loaded takes no room of its own in the layout.
        auto found = images.find(Resolve(src));
        if (found == images.end() || !found->second) {
            sz.width = sz.height = 0;
            return;
        }
        sz.width = int(std::lround(found->second->GetSize().Width));
        sz.height = int(std::lround(found->second->GetSize().Height));
    }

    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
        if (recording) return;
        cairo_t* cr = Cr(hdc);
        cairo_save(cr);
        ApplyClips(cr);
        const auto& box = bg.clip_box;
        // Narrows the clip to the background's own box, so that neither the colour fill, which
        // paints everything inside the clip, nor the image spills out of it.
        cairo_rectangle(cr, box.x, box.y, box.width, box.height);
        cairo_clip(cr);
        if (bg.color.alpha > 0) {
            cairo_set_source_rgba(cr, bg.color.red / 255.0, bg.color.green / 255.0, bg.color.blue / 255.0, bg.color.alpha / 255.0);
            cairo_paint(cr);
        }
        if (!bg.image.empty()) {
            auto found = images.find(Resolve(bg.image.c_str()));
            if (found != images.end() && found->second && bg.image_size.width > 0 && bg.image_size.height > 0) {
                GraphicsContext g(cr);
                const Rect at{float(bg.position_x), float(bg.position_y), float(bg.image_size.width), float(bg.image_size.height)};
                if (bg.repeat == litehtml::background_repeat_no_repeat) g.DrawImage(*found->second, at);
                else g.DrawTiledImage(*found->second, {float(box.x), float(box.y), float(box.width), float(box.height)});
            }
        }
        cairo_restore(cr);
    }

    // Paints each side as a solid strip, whatever its visible style, and without rounding corners.
    // Left and right come last, so their colours win where sides meet.
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& b, const litehtml::position& p, bool) override {
        if (recording) return;
        cairo_t* cr = Cr(hdc);
        cairo_save(cr);
        ApplyClips(cr);
        auto side = [cr](const litehtml::border& border, double x, double y, double w, double h) {
            if (border.width <= 0 || border.style == litehtml::border_style_none || border.style == litehtml::border_style_hidden) return;
            const auto& c = border.color;
            cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
            cairo_rectangle(cr, x, y, w, h);
            cairo_fill(cr);
        };
        side(b.top, p.x, p.y, p.width, b.top.width);
        // Bottom and right strips are measured inward from the far edge: a box from y 10 to 40
        // with a bottom border of 2 is filled from 38 to 40.
        side(b.bottom, p.x, p.bottom() - b.bottom.width, p.width, b.bottom.width);
        side(b.left, p.x, p.y, b.left.width, p.height);
        side(b.right, p.right() - b.right.width, p.y, b.right.width, p.height);
        cairo_restore(cr);
    }

    void set_caption(const char* caption) override { title = caption ? caption : ""; }
    void set_base_url(const char*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const char* url, const litehtml::element::ptr&) override { clicked = url ? url : ""; }
    void set_cursor(const char*) override {}
    // Works byte by byte; the cast is needed because std::toupper and std::tolower are undefined
    // for negative values, which the bytes of UTF-8 text beyond ASCII can be. Other transforms
    // leave the text alone.
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        if (tt == litehtml::text_transform_uppercase) for (auto& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
        else if (tt == litehtml::text_transform_lowercase) for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    // Loads a linked style sheet from disk. An address that doesn't resolve leaves the text
    // untouched, and a file that can't be opened gives an empty sheet.
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring&) override {
        const std::string path = Resolve(url.c_str());
        if (path.empty()) return;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override { clips.push_back(pos); }
    void del_clip() override {
        if (!clips.empty()) clips.pop_back();
    }
    // The viewport litehtml lays out against: the width comes from LayOut, the height from the
    // view, held to at least 1 so a collapsed view still gives a usable area.
    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, int(width), int(std::max(owner->Bounds().Height, 1.0f)));
    }
    std::shared_ptr<litehtml::element> create_element(const char*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        // Null tells litehtml to create its own element for the tag.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = media.device_width = int(width);
        media.height = media.device_height = int(std::max(owner->Bounds().Height, 1.0f));
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "en";
        culture = "";
    }
};

// Starts with a Page that has no document, so page_ can be used before the first load; methods
// that need a document check for it.
WebView::WebView(Rect frame) : ScrollView(frame), page_(std::make_unique<Page>(this)) {
    SetContentMode(ContentMode::Redraw);
    SetBackgroundColor(Color::White());
}

WebView::~WebView() {
    // The queued call captures this as a raw pointer, so it is cancelled before the view goes.
    if (finishCall_) RunLoop::Main().Invalidate(finishCall_);
}

// Only queues the work: the delegate hears of the start and finish from a later run loop call,
// after the caller has returned. A load still waiting is dropped first, so at most one is pending.
// The view must already be held by a shared_ptr, since otherwise the weak pointer is expired and
// the queued call does nothing.
void WebView::LoadHTMLString(const std::string& html, const std::string& baseUrl) {
    StopLoading();
    html_ = html;
    baseUrl_ = baseUrl;
    loading_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    finishCall_ = RunLoop::Main().PerformAfter(0, [this, weak] {
        if (weak.expired()) return;
        // Cleared before Finish, so that a delegate that starts another load from there doesn't
        // cancel a call that is already running.
        finishCall_ = 0;
        Finish();
    });
}

// Asks the delegate first; LoadUrl doesn't ask, so that TouchesEnded can put its own question,
// with LinkClicked, and not have it asked twice.
void WebView::LoadRequest(const std::string& url) {
    if (delegate_ && !delegate_->WebViewShouldStartLoad(*this, url, WebViewNavigationType::Other)) return;
    LoadUrl(url);
}

void WebView::LoadUrl(const std::string& url) {
    StopLoading();
    std::string path = url.rfind("file://", 0) == 0 ? url.substr(7) : "";
    std::string error;
    std::string html;
    if (path.empty()) {
        error = "unsupported URL: " + url;
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) error = "cannot read " + RegularFile::Quoted(path);
        std::ostringstream text;
        text << in.rdbuf();
        html = text.str();
    }
    if (error.empty()) {
        LoadHTMLString(html, "file://" + std::filesystem::path(path).parent_path().string() + "/");
        return;
    }
    loading_ = true;
    std::weak_ptr<View> weak = weak_from_this();
    // A failure is reported from the run loop as well, so the delegate isn't called while the
    // caller is still inside the load.
    finishCall_ = RunLoop::Main().PerformAfter(0, [this, weak, error] {
        if (weak.expired()) return;
        finishCall_ = 0;
        loading_ = false;
        if (delegate_) delegate_->WebViewDidFailLoad(*this, error);
    });
}

// Cancels the pending call without telling the delegate. A page already shown stays.
void WebView::StopLoading() {
    if (finishCall_) RunLoop::Main().Invalidate(finishCall_);
    finishCall_ = 0;
    loading_ = false;
}

void WebView::Finish() {
    // Holds the view until the end, as a delegate callback may drop the last other reference.
    auto keep = shared_from_this();
    if (delegate_) delegate_->WebViewDidStartLoad(*this);
    std::string folder = baseUrl_.rfind("file://", 0) == 0 ? baseUrl_.substr(7) : baseUrl_;
    if (folder.find("://") != std::string::npos) folder.clear();
    page_ = std::make_unique<Page>(this);
    page_->folder = folder;
    page_->document = litehtml::document::createFromString(html_.c_str(), page_.get(), &page_->context);
    // No real width equals -1, so LayOut can't skip the new document even when the view's size is
    // unchanged.
    laidOutWidth_ = -1;
    LayOut();
    // Filled in by set_caption while litehtml worked through the document.
    title_ = page_->title;
    // Cleared before the callback, so the delegate sees the load as finished and may start
    // another.
    loading_ = false;
    if (delegate_) delegate_->WebViewDidFinishLoad(*this);
}

void WebView::LayOut() {
    if (!page_ || !page_->document) return;
    const float width = std::max(1.0f, Bounds().Width);
    // Depends on the width alone, so scrolling or a change of height returns here without another
    // render.
    if (width == laidOutWidth_) return;
    // Noted before the work, so a nested layout at the same width returns at once.
    laidOutWidth_ = width;
    page_->width = width;
    page_->document->render(int(width));
    documentSize_ = {float(page_->document->width()), float(page_->document->height())};
    SetContentSize({width, documentSize_.Height});
    // A drawing pass that only notes where the text went.
    page_->runs.clear();
    page_->recording = true;
    // The recording pass paints nothing, so one pixel is enough to get a valid Cairo context.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    // Covers the whole document, so that text outside the visible part is recorded too.
    litehtml::position all(0, 0, int(width), std::max(1, page_->document->height()));
    page_->document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &all);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    page_->recording = false;
    PlacePluginButtons();
    SetNeedsDisplay();
}

// Puts a play button over each embed and object element. The old buttons are removed first because
// a new layout or page moves or drops their elements.
void WebView::PlacePluginButtons() {
    for (auto& b : pluginButtons_) b->RemoveFromSuperview();
    pluginButtons_.clear();
    if (!page_->document || !page_->document->root()) return;
    for (const char* tag : {"embed", "object"}) {
        for (auto& el : page_->document->root()->select_all(tag)) {
            const litehtml::position p = el->get_placement();
            float w = float(p.width), h = float(p.height);
            // Takes the larger of the laid-out size and the attribute, as the element may have
            // been laid out with no size. Only the leading number of the attribute counts, so
            // "200px" gives 200.
            if (const char* attr = el->get_attr("width")) w = std::max(w, std::strtof(attr, nullptr));
            if (const char* attr = el->get_attr("height")) h = std::max(h, std::strtof(attr, nullptr));
            // strtof also accepts "inf" and "nan", which must not reach a frame.
            if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0) continue;
            auto button = std::make_shared<Button>(Rect{float(p.x), float(p.y), w, h});
            button->SetBackgroundColor(Color::FromWhite(0.15f, 0.85f));
            button->SetTitle("\xE2\x96\xB6");  // the play sign
            // Half the height, up to 28: a button 40 high gets size 20, one 100 high gets 28.
            button->SetTitleFont(Font::BoldSystemFont(std::min(28.0f, h / 2)));
            AddSubview(button);
            pluginButtons_.push_back(button);
        }
    }
}

void WebView::LayoutSubviews() { LayOut(); }

void WebView::DrawRect(GraphicsContext& g, const Rect& rect) {
    if (!page_ || !page_->document) {
        ScrollView::DrawRect(g, rect);
        return;
    }
    // The origin is rounded down, so the size needs one more pixel to reach the far edge. X 10.9
    // with width 20 ends at 30.9; the clip runs from 10 to 31, where 20 alone would stop at 30.
    litehtml::position clip(int(std::floor(rect.X)), int(std::floor(rect.Y)), int(std::ceil(rect.Width)) + 1,
                            int(std::ceil(rect.Height)) + 1);
    page_->document->draw(reinterpret_cast<litehtml::uint_ptr>(g.Cairo()), 0, 0, &clip);
}

// The recorded texts in drawing order with a space between them; empty before the first layout.
std::string WebView::PageText() const {
    std::string out;
    for (const auto& r : page_->runs) {
        if (!out.empty()) out += ' ';
        out += r.Text;
    }
    return out;
}

// Looks inside one run at a time, so a phrase split over several runs isn't found and gives the
// null rectangle. The result is the whole run's box, not just the word's.
Rect WebView::RectOfText(const std::string& word) const {
    for (const auto& r : page_->runs)
        if (r.Text.find(word) != std::string::npos) return r.Where;
    return Rect::Null();
}

// Presses and releases at the point and lets litehtml decide which anchor was hit; on_anchor_click
// leaves the address in clicked. The mouse then leaves, so no hover state stays behind. The
// address is returned as the page wrote it, possibly relative, or empty when no link was hit.
std::string WebView::LinkAtPoint(Point p) const {
    if (!page_->document) return "";
    page_->clicked.clear();
    litehtml::position::vector redraw;
    const int x = int(std::floor(p.X)), y = int(std::floor(p.Y));
    page_->document->on_lbutton_down(x, y, x, y, redraw);
    page_->document->on_lbutton_up(x, y, x, y, redraw);
    page_->document->on_mouse_leave(redraw);
    return page_->clicked;
}

void WebView::TouchesEnded(const std::vector<Touch>& touches, const Event& event) {
    // Read before ScrollView handles the end of the touch, so it tells whether this touch was
    // scrolling; a scroll must not open a link.
    const bool tap = !IsDragging();
    ScrollView::TouchesEnded(touches, event);
    if (!tap || touches.empty()) return;
    const std::string url = LinkAtPoint(touches.front().LocationInView(this));
    if (url.empty()) return;
    // The delegate may let go of the view in its answer, and the code below still uses it.
    auto keep = shared_from_this();
    if (delegate_ && !delegate_->WebViewShouldStartLoad(*this, url, WebViewNavigationType::LinkClicked)) return;
    if (url.rfind("file://", 0) == 0) {
        LoadUrl(url);
        return;
    }
    // Relative links load from the page's folder.
    if (url.find("://") == std::string::npos && !page_->folder.empty())
        LoadUrl("file://" + (std::filesystem::path(page_->folder) / url).string());
}

}  // namespace Platform::UI
