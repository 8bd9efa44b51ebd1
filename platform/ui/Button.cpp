/*
 * Keeps a button's titles, colours and images per control state and draws the set that fits the
 * current one. The setters store a value under its state bits and ask for a redraw; DrawRect and
 * SizeThatFits look values up again through ForState each time. Drawing goes from back to front:
 * rounded-rect ground, background image, image and title side by side, then the touch glow.
 */
#include "platform/ui/Button.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/StringDrawing.h"

namespace Platform::UI {

Button::Button(Rect frame) : Control(frame) {
    SetContentMode(ContentMode::Redraw);
    SetOpaque(false);
}

std::shared_ptr<Button> Button::WithType(ButtonType type) {
    auto b = std::make_shared<Button>();
    b->type_ = type;
    // Stored as an ordinary normal-state colour, so a later SetTitleColor replaces it.
    if (type == ButtonType::RoundedRect) b->titleColors_[ControlStateNormal] = Color::FromRGBA(0.2f, 0.3f, 0.5f, 1);
    return b;
}

// The exact combination of state bits is tried before the single ones. An entry set to an empty
// title or a null image still counts as found and ends the search.
template <typename T>
T Button::ForState(const std::map<unsigned, T>& byState, unsigned state, T fallback) {
    // The most specific state first: disabled, then selected, then highlighted, then normal.
    for (unsigned s : {state, state & ControlStateDisabled, state & ControlStateSelected, state & ControlStateHighlighted, 0u}) {
        auto found = byState.find(s);
        if (found != byState.end()) return found->second;
    }
    return fallback;
}

void Button::SetTitle(const std::string& title, unsigned state) {
    titles_[state] = title;
    SetNeedsDisplay();
}
std::string Button::TitleForState(unsigned state) const { return ForState<std::string>(titles_, state, ""); }
void Button::SetTitleColor(const Color& c, unsigned state) {
    titleColors_[state] = c;
    SetNeedsDisplay();
}
Color Button::TitleColorForState(unsigned state) const { return ForState<Color>(titleColors_, state, Color::White()); }
void Button::SetImage(std::shared_ptr<Image> image, unsigned state) {
    images_[state] = std::move(image);
    SetNeedsDisplay();
}
std::shared_ptr<Image> Button::ImageForState(unsigned state) const { return ForState<std::shared_ptr<Image>>(images_, state, nullptr); }
void Button::SetBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
    backgrounds_[state] = std::move(image);
    SetNeedsDisplay();
}
std::shared_ptr<Image> Button::BackgroundImageForState(unsigned state) const {
    return ForState<std::shared_ptr<Image>>(backgrounds_, state, nullptr);
}
void Button::SetTitleFont(const Font& font) {
    font_ = font;
    SetNeedsDisplay();
}

void Button::SetEnabled(bool on) { Control::SetEnabled(on); }
void Button::SetHighlighted(bool on) { Control::SetHighlighted(on); }
void Button::SetSelected(bool on) { Control::SetSelected(on); }

// The proposed size is ignored. A 20 x 20 image, a 50 x 18 title and a 60 x 30 background give
// content of 70 x 20 and a result of 70 x 30.
Size Button::SizeThatFits(Size) const {
    Size s{0, 0};
    if (auto bg = BackgroundImageForState(State())) s = bg->GetSize();
    Size content{0, 0};
    if (auto image = ImageForState(State())) content = image->GetSize();
    const std::string title = CurrentTitle();
    if (!title.empty()) {
        const Size t = SizeWithFont(title, font_);
        content.Width += t.Width;
        content.Height = std::max(content.Height, t.Height);
    }
    return {std::max(s.Width, content.Width), std::max(s.Height, content.Height)};
}

void Button::DrawRect(GraphicsContext& g, const Rect& rect) {
    const Rect b = Bounds();
    const unsigned state = State();
    if (type_ == ButtonType::RoundedRect) {
        g.SetFillColor(IsHighlighted() ? Color::FromRGBA(0.2f, 0.4f, 0.9f, 1) : Color::White());
        g.FillRect(b);
        g.SetStrokeColor(Color::Gray());
        g.SetLineWidth(1);
        // The half-point inset keeps the whole 1-point line inside the bounds.
        g.StrokeRect(b.Inset(0.5f, 0.5f));
    }
    if (auto bg = BackgroundImageForState(state)) g.DrawImage(*bg, b);
    const std::string title = CurrentTitle();
    const auto image = ImageForState(state);
    const Size titleSize = title.empty() ? Size{} : SizeWithFont(title, font_, b.Width, LineBreakMode::TailTruncation);
    const Size imageSize = image ? image->GetSize() : Size{};
    // Capped so that wide content starts at the left edge and not outside it. In a width of 100, a
    // 20-wide image and a 50-wide title start at x = 15; with a 90-wide title they start at 0.
    const float total = std::min(b.Width, imageSize.Width + titleSize.Width);
    float x = b.X + (b.Width - total) / 2;
    if (image) {
        const float w = std::min(imageSize.Width, b.Width), h = std::min(imageSize.Height, b.Height);
        // Applies even when the highlighted state has an image of its own.
        const bool dim = IsHighlighted() && adjustsImage_;
        g.DrawImage(*image, {x, b.Y + (b.Height - h) / 2, w, h}, dim ? 0.6f : 1.0f);
        x += w;
    }
    if (!title.empty()) {
        g.SaveGState();
        // A disabled title is drawn at alpha 0.5, also when a colour was set for the disabled
        // state.
        g.SetFillColor(IsEnabled() ? TitleColorForState(state) : TitleColorForState(state).WithAlpha(0.5f));
        // The width passed is what the image left over, so a long title is cut at the tail: in the
        // 90-wide case above it gets 80.
        DrawAtPoint(g, title, {x, b.Y + (b.Height - titleSize.Height) / 2}, b.MaxX() - x, font_, LineBreakMode::TailTruncation);
        g.RestoreGState();
    }
    if (showsTouch_ && IsHighlighted()) {
        // The platform's glow under the finger.
        cairo_t* cr = g.Cairo();
        // Centred on the button, wherever the touch is. The gradient reaches alpha 0 at radius 20,
        // where the arc below ends, so no edge shows.
        cairo_pattern_t* glow = cairo_pattern_create_radial(b.MidX(), b.MidY(), 0, b.MidX(), b.MidY(), 20);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.8);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
        cairo_set_source(cr, glow);
        cairo_arc(cr, b.MidX(), b.MidY(), 20, 0, 6.2831853);
        cairo_fill(cr);
        // Drops only this function's reference; the context keeps its own while the pattern is its
        // source.
        cairo_pattern_destroy(glow);
    }
    (void)rect;
}

}  // namespace Platform::UI
