/*
 * Declares a control whose look is looked up by state when needed, not cached, so a state change
 * needs no copying of titles or images. Each kind of content has its own map, and a button may set
 * any of them for some states and leave out the rest.
 */
#pragma once
// A button: a control showing a title, an image and a background image for its state (normal,
// highlighted, disabled, selected; a state without its own falls back to normal).
#include <map>
#include <memory>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"

namespace Platform::UI {

class Image;
class Label;

// The platform's numbers.
enum class ButtonType : int { Custom = 0, RoundedRect = 1, DetailDisclosure = 2, InfoLight = 3, InfoDark = 4, ContactAdd = 5 };

class Button : public Control {
public:
    explicit Button(Rect frame = {});
    static std::shared_ptr<Button> WithType(ButtonType type);

    ButtonType GetButtonType() const { return type_; }

    void SetTitle(const std::string& title, unsigned state = ControlStateNormal);
    std::string TitleForState(unsigned state) const;
    // Reads State() on every call, so the result follows highlighting, selection and disabling.
    std::string CurrentTitle() const { return TitleForState(State()); }
    void SetTitleColor(const Color& c, unsigned state = ControlStateNormal);
    Color TitleColorForState(unsigned state) const;
    void SetImage(std::shared_ptr<Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<Image> ImageForState(unsigned state) const;
    void SetBackgroundImage(std::shared_ptr<Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<Image> BackgroundImageForState(unsigned state) const;
    void SetTitleFont(const Font& font);
    const Font& TitleFont() const { return font_; }

    bool ShowsTouchWhenHighlighted() const { return showsTouch_; }
    // Only stores the flag; the next DrawRect reads it.
    void SetShowsTouchWhenHighlighted(bool on) { showsTouch_ = on; }
    bool AdjustsImageWhenHighlighted() const { return adjustsImage_; }
    void SetAdjustsImageWhenHighlighted(bool on) { adjustsImage_ = on; }

    void SetEnabled(bool on) override;
    void SetHighlighted(bool on) override;
    void SetSelected(bool on) override;
    Size SizeThatFits(Size size) const override;
    const char* ClassName() const override { return "UIButton"; }

protected:
    void DrawRect(GraphicsContext& g, const Rect& rect) override;

private:
    // Defined in Button.cpp, so it can be instantiated only there.
    template <typename T>
    static T ForState(const std::map<unsigned, T>& byState, unsigned state, T fallback);

    // Set only by WithType; a button constructed directly stays Custom. RoundedRect is the one
    // type that gets a ground and border of its own.
    ButtonType type_ = ButtonType::Custom;
    // In this map and the next three the key is a set of state bits, so a combination can have its
    // own entry; 0 is normal.
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_;
    std::map<unsigned, std::shared_ptr<Image>> images_;
    std::map<unsigned, std::shared_ptr<Image>> backgrounds_;
    Font font_ = Font::BoldSystemFont(15);
    bool showsTouch_ = false;
    bool adjustsImage_ = true;
};

}  // namespace Platform::UI
