#pragma once
// The top window of the UI stand-in: the root of the view tree laid over the game, in the screen's
// portrait points (views laid on it turn themselves with a transform, as on the platform). It keeps the
// first responder and routes the host's touches: a touch goes to the frontmost view that takes it
// (HitTest) and stays with that view until it ends; a touch that no view takes goes on to the game.
//
// Keys reach the first responder while it is a text field: in a window the keyboard's text and keys, in a
// headless run the input script's key lines (by key name, with the shift keys held for capitals).
//
// What it does not do: no status bar, no key window changes, no second window, no scroll deceleration.
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace Platform::UI {

class Window : public View {
public:
    explicit Window(Rect frame);
    ~Window() override;

    // The application's top window, sized to the main screen (made on first use, which also hooks the
    // compositor and the input routing into the host).
    static Window& Top();
    static std::shared_ptr<Window> TopShared();
    // The top window when one was made, else nullptr.
    static Window* TopIfMade();
    // Forgets the top window and its tree (tests).
    static void ResetTop();

    View* FirstResponder() const { return firstResponder_; }

    // A touch from the host in the window's points. Returns true when the UI took it: the touch began on
    // a view of the tree (also every later phase of it), false when it goes on to the game.
    bool RouteTouch(uintptr_t handle, TouchPhase phase, Point windowPoint);
    // Cancels every touch a view holds (the window changed under them).
    void CancelTouches();
    bool HoldsTouch(uintptr_t handle) const;

    // Keyboard input to the first responder; each returns true when it was taken.
    // Typed text (UTF-8).
    bool InsertText(const std::string& text);
    // A key by the script's key names ("A", "D1", "Space", "Back", "Enter", "LeftShift", ...).
    bool KeyByName(const std::string& keyName, bool down);

    // Whether anything shown changed since the last composite (cleared by the compositor).
    bool IsDirty() const { return dirty_; }
    void MarkDirty() { dirty_ = true; }
    void ClearDirty() { dirty_ = false; }
    // Whether any view of the tree is shown (not hidden, alpha above 0.01) with a subview or content.
    bool ShowsAnything() const;

    // Draws the tree into a Cairo context whose units are points (scale applied by the caller); the
    // scale tells backing pictures their resolution.
    void Render(cairo_t* cr, float scale);

    const char* ClassName() const override { return "UIWindow"; }

private:
    friend class View;
    void SetFirstResponder(View* view) { firstResponder_ = view; }
    void ForgetView(View* view);

    View* firstResponder_ = nullptr;
    bool dirty_ = true;
    bool shiftDown_ = false;
    struct Held {
        uintptr_t Handle;
        std::weak_ptr<View> Target;
        Touch Last;
    };
    std::vector<Held> held_;
};

}  // namespace Platform::UI
