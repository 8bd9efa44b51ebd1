/*
 * Handles one-line text editing on top of the view's first-responder mechanism. Gaining that
 * status sets editing_, and typed text, deletion and return are ignored while it is false.
 * Insertion and deletion both go through Replace, which consults the delegate before changing
 * text_ and then sends the editing-changed action; SetText stores its argument directly and does
 * neither. DrawRect works everything out from the stored state, so the setters here only store a
 * value and request a redisplay.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"

namespace Platform::UI {

namespace {
// The length of the UTF-8 character that ends at the end of the text.
size_t LastCharacterLength(const std::string& s) {
    if (s.empty()) return 0;
    // Steps back over continuation bytes (10xxxxxx) to the lead byte: for the bytes 61 C3 A9, i
    // goes from 2 to 1 and the result is 2.
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) --i;
    return s.size() - i;
}

// Counts the bytes that are not continuation bytes, so 61 C3 A9 gives 2. A combining accent counts
// as a character of its own.
size_t CharacterCount(const std::string& s) {
    return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
}  // namespace

TextField::TextField(Rect frame) : Control(frame) {
    // The border and the text position depend on the bounds, so a change of size has to trigger a
    // new drawing.
    SetContentMode(ContentMode::Redraw);
    SetOpaque(false);
}

TextField::~TextField() = default;

void TextField::SetText(const std::string& text) {
    text_ = text;
    SetNeedsDisplay();
}
void TextField::SetPlaceholder(const std::string& text) {
    placeholder_ = text;
    SetNeedsDisplay();
}
void TextField::SetFont(const Font& font) {
    font_ = font;
    SetNeedsDisplay();
}
void TextField::SetTextColor(const Color& c) {
    textColor_ = c;
    SetNeedsDisplay();
}
void TextField::SetTextAlignment(TextAlignment a) {
    alignment_ = a;
    SetNeedsDisplay();
}
void TextField::SetBorderStyle(TextBorderStyle s) {
    border_ = s;
    SetNeedsDisplay();
}
void TextField::SetSecureTextEntry(bool on) {
    secure_ = on;
    SetNeedsDisplay();
}

std::string TextField::DisplayText() const {
    if (!secure_) return text_;
    std::string bullets;
    // A bullet takes three bytes whatever it replaces, so byte offsets into this string do not
    // match offsets into text_.
    for (size_t i = CharacterCount(text_); i > 0; --i) bullets += "\xE2\x80\xA2";  // U+2022
    return bullets;
}

// The delegate's consent does not guarantee editing: the base call can still fail when the current
// first responder refuses to resign. editing_ is set before the callbacks, so a delegate can
// already insert text from TextFieldDidBeginEditing.
bool TextField::BecomeFirstResponder() {
    if (editing_) return true;
    if (!CanBecomeFirstResponder() || !GetWindow()) return false;
    if (delegate_ && !delegate_->TextFieldShouldBeginEditing(*this)) return false;
    if (!View::BecomeFirstResponder()) return false;
    editing_ = true;
    SetNeedsDisplay();
    // A callback may drop the last outside reference to the field; this one keeps it alive until
    // the return. The field must be owned by a shared_ptr.
    auto keep = shared_from_this();
    if (delegate_) delegate_->TextFieldDidBeginEditing(*this);
    SendActionsForControlEvents(ControlEventEditingDidBegin);
    return true;
}

// A refusal by the delegate also stops another view from taking over, since
// View::BecomeFirstResponder gives up when this returns false. editing_ is cleared before the
// callbacks, so a nested call from one of them does not announce the end twice.
bool TextField::ResignFirstResponder() {
    if (!editing_) return View::ResignFirstResponder();
    if (delegate_ && !delegate_->TextFieldShouldEndEditing(*this)) return false;
    View::ResignFirstResponder();
    editing_ = false;
    SetNeedsDisplay();
    // Unlike shared_from_this, this gives null instead of throwing when no shared_ptr owns the
    // field any more.
    auto keep = weak_from_this().lock();
    if (delegate_) delegate_->TextFieldDidEndEditing(*this);
    SendActionsForControlEvents(ControlEventEditingDidEnd);
    return true;
}

void TextField::Replace(TextRange range, const std::string& with) {
    if (range.Location > text_.size()) return;
    // Clamping by subtraction avoids overflow in Location + Length: in a 5-byte text {3, 10}
    // becomes {3, 2}. The delegate sees the clamped range.
    range.Length = std::min(range.Length, text_.size() - range.Location);
    if (delegate_ && !delegate_->TextFieldShouldChangeCharacters(*this, range, with)) return;
    text_.replace(range.Location, range.Length, with);
    SetNeedsDisplay();
    SendActionsForControlEvents(ControlEventEditingChanged);
}

void TextField::InsertText(const std::string& text) {
    if (!editing_ || text.empty()) return;
    Replace({text_.size(), 0}, text);
}

void TextField::DeleteBackward() {
    if (!editing_ || text_.empty()) return;
    const size_t n = LastCharacterLength(text_);
    // Removing the whole last character keeps valid UTF-8 valid.
    Replace({text_.size() - n, n}, "");
}

void TextField::PressReturn() {
    if (!editing_) return;
    auto keep = shared_from_this();
    // The answer is not used: editing goes on unless the delegate or an action handler resigns the
    // field.
    if (delegate_) delegate_->TextFieldShouldReturn(*this);
    SendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::TouchesEnded(const std::vector<Touch>& touches, const Event& event) {
    Control::TouchesEnded(touches, event);
    if (!editing_ && !touches.empty() && Bounds().Contains(touches.front().LocationInView(this))) BecomeFirstResponder();
}

void TextField::DrawRect(GraphicsContext& g, const Rect& rect) {
    const Rect b = Bounds();
    if (border_ == TextBorderStyle::Line || border_ == TextBorderStyle::Bezel) {
        g.SetStrokeColor(Color::DarkGray());
        g.SetLineWidth(1);
        // A stroke is centred on its path, so the half-unit inset keeps the 1-unit line within the
        // bounds.
        g.StrokeRect(b.Inset(0.5f, 0.5f));
    } else if (border_ == TextBorderStyle::RoundedRect) {
        g.SetFillColor(Color::White());
        g.FillRect(b);
        g.SetStrokeColor(Color::LightGray());
        g.SetLineWidth(1);
        g.StrokeRect(b.Inset(0.5f, 0.5f));
    }
    const float inset = border_ == TextBorderStyle::None ? 0.0f : 4.0f;
    const Rect area = b.Inset(inset, 0);
    const bool empty = text_.empty();
    const std::string shown = empty ? placeholder_ : DisplayText();
    const float lineHeight = font_.LineHeight();
    const float y = b.Y + std::max(0.0f, (b.Height - lineHeight) / 2);
    g.SaveGState();
    g.SetFillColor(empty ? Color::FromWhite(0.7f, 1) : textColor_);
    // Measures what is really drawn, so alignment follows the bullets or the placeholder rather
    // than text_.
    const Size s = SizeWithFont(shown, font_);
    float dx = 0;
    if (alignment_ == TextAlignment::Center) dx = std::max(0.0f, (area.Width - s.Width) / 2);
    else if (alignment_ == TextAlignment::Right) dx = std::max(0.0f, area.Width - s.Width);
    // While editing, the end of a long text stays in view.
    if (editing_ && s.Width > area.Width) dx = area.Width - s.Width - 2;
    g.ClipToRect(area);
    if (!shown.empty()) DrawAtPoint(g, shown, {area.X + dx, y}, font_);
    if (editing_) {
        // With an area 100 wide and text 130 wide, dx is -32, the text ends at 98 and the caret
        // starts at 99. The placeholder's width is left out, so the caret of an empty field stands
        // where typing will begin.
        const float caretX = area.X + std::min(area.Width - 1, dx + (empty ? 0.0f : s.Width) + 1);
        g.SetFillColor(Color::FromRGBA(0.26f, 0.42f, 0.95f, 1));
        g.FillRect({caretX, y, 2, lineHeight});
    }
    g.RestoreGState();
    (void)rect;
}

}  // namespace Platform::UI
