#pragma once
// A one-line text field: text or a placeholder in a font and colour, secure entry (bullets on screen; the
// text is never drawn, logged or described), a keyboard type, a return key, and a delegate told of
// editing. A touch makes it the first responder; typed text and Back edit at the end of the text; Enter
// asks the delegate whether to return (the Done key).
//
// What it does not do: no caret movement, selection, copy and paste, clear button or autocorrection; the
// keyboard is the machine's, whatever the keyboard type says.
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/StringDrawing.h"

namespace Platform::UI {

class TextField;

// The platform's numbers.
enum class KeyboardType : int { Default = 0, ASCIICapable = 1, NumbersAndPunctuation = 2, URL = 3, NumberPad = 4, PhonePad = 5, NamePhonePad = 6, EmailAddress = 7 };
enum class ReturnKeyType : int { Default = 0, Go = 1, Google = 2, Join = 3, Next = 4, Route = 5, Search = 6, Send = 7, Yahoo = 8, Done = 9, EmergencyCall = 10 };
enum class AutocapitalizationType : int { None = 0, Words = 1, Sentences = 2, AllCharacters = 3 };
enum class AutocorrectionType : int { Default = 0, No = 1, Yes = 2 };
enum class TextBorderStyle : int { None = 0, Line = 1, Bezel = 2, RoundedRect = 3 };

// A range of UTF-8 bytes of the text.
struct TextRange {
    size_t Location = 0, Length = 0;
};

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool TextFieldShouldBeginEditing(TextField&) { return true; }
    virtual void TextFieldDidBeginEditing(TextField&) {}
    virtual bool TextFieldShouldEndEditing(TextField&) { return true; }
    virtual void TextFieldDidEndEditing(TextField&) {}
    // Before the text in the range is replaced by the string; false keeps the text as it is.
    virtual bool TextFieldShouldChangeCharacters(TextField&, TextRange, const std::string&) { return true; }
    virtual bool TextFieldShouldClear(TextField&) { return true; }
    // The return key; the field does what the delegate does (normally resign the first responder).
    virtual bool TextFieldShouldReturn(TextField&) { return true; }
};

class TextField : public Control {
public:
    explicit TextField(Rect frame = {});
    ~TextField() override;

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    const std::string& Placeholder() const { return placeholder_; }
    void SetPlaceholder(const std::string& text);
    const Font& GetFont() const { return font_; }
    void SetFont(const Font& font);
    Color TextColor() const { return textColor_; }
    void SetTextColor(const Color& c);
    TextAlignment GetTextAlignment() const { return alignment_; }
    void SetTextAlignment(TextAlignment a);
    TextBorderStyle BorderStyle() const { return border_; }
    void SetBorderStyle(TextBorderStyle s);

    bool IsSecureTextEntry() const { return secure_; }
    void SetSecureTextEntry(bool on);
    KeyboardType GetKeyboardType() const { return keyboard_; }
    void SetKeyboardType(KeyboardType t) { keyboard_ = t; }
    ReturnKeyType GetReturnKeyType() const { return returnKey_; }
    void SetReturnKeyType(ReturnKeyType t) { returnKey_ = t; }
    AutocapitalizationType GetAutocapitalizationType() const { return autocap_; }
    void SetAutocapitalizationType(AutocapitalizationType t) { autocap_ = t; }
    AutocorrectionType GetAutocorrectionType() const { return autocorrect_; }
    void SetAutocorrectionType(AutocorrectionType t) { autocorrect_ = t; }

    TextFieldDelegate* Delegate() const { return delegate_; }
    void SetDelegate(TextFieldDelegate* d) { delegate_ = d; }

    bool IsEditing() const { return editing_; }
    // What the field shows: the text, bullets for secure entry, or nothing (the placeholder is drawn
    // apart).
    std::string DisplayText() const;

    // Keyboard input while editing (each asks the delegate first). Return presses the return key.
    void InsertText(const std::string& text);
    void DeleteBackward();
    void PressReturn();

    bool CanBecomeFirstResponder() const override { return IsEnabled(); }
    bool BecomeFirstResponder() override;
    bool ResignFirstResponder() override;
    void TouchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    const char* ClassName() const override { return "UITextField"; }

protected:
    void DrawRect(GraphicsContext& g, const Rect& rect) override;

private:
    void Replace(TextRange range, const std::string& with);

    std::string text_;
    std::string placeholder_;
    Font font_ = Font::SystemFont(17);
    Color textColor_ = Color::Black();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle border_ = TextBorderStyle::None;
    bool secure_ = false;
    KeyboardType keyboard_ = KeyboardType::Default;
    ReturnKeyType returnKey_ = ReturnKeyType::Default;
    AutocapitalizationType autocap_ = AutocapitalizationType::Sentences;
    AutocorrectionType autocorrect_ = AutocorrectionType::Default;
    TextFieldDelegate* delegate_ = nullptr;
    bool editing_ = false;
};

}  // namespace Platform::UI
