#pragma once
// Scroll panels: widget panels laid out on a content area larger than the window through which they are
// seen. A drag eases the content's speed toward the finger's movement; released, the content glides on,
// losing 2 % of its speed per update, stops below 2 units per update, never moves more than 50 units per
// update on an axis and is clamped to the content (a content no larger than its window stays at 0, and
// the speed along an axis is zeroed at either edge). Widgets are laid out in content coordinates and get
// input only while they meet the window (or always, with their keep-input flag).
//
// ListScrollPanel is the horizontal carousel that slides to one item at a time (0.75 s, smootherstep) on
// a swipe, the arrow keys or Select; a touch that begins while it slides is a stroke on the carousel, never a
// tap on the item under it; ScrollPanelB is the vertical list with a scroll bar that shows while
// the player touches the screen and fades out 2 s after the last touch.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/UI/WidgetPanel.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Quenby::UI {

// Told when a carousel's selection changes; carries nothing.
using ScrollPanelCallback = std::function<void()>;

class ScrollPanel : public WidgetPanel {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Rectangle = Corbel::Framework::Rectangle;

    // Bit 0 of the axes scrolls horizontally, bit 1 vertically.
    static constexpr int Horizontal = 1;
    static constexpr int Vertical = 2;
    // The offset a widget is given for a touch outside the window: no hit test reaches it.
    static constexpr int OutOfReach = -1073741823;

    ScrollPanel(int contentX, int contentY, int contentWidth, int contentHeight, int windowX, int windowY,
                int windowWidth, int windowHeight, int axes);

    void Draw(SpriteBatch& batch) override;
    void HandleInput(const Utilities::GameClock& clock, Input::InputState& input) override;
    // Panel adds go through AddWidget, so every widget is moved onto the content.
    void Add(std::shared_ptr<Widget> widget) override { AddWidget(std::move(widget)); }
    // Moves the widget by the content's position, then adds it (its id is the widget count).
    virtual void AddWidget(std::shared_ptr<Widget> widget);
    // Draws, in panel order, the visible widgets whose bounds meet the window.
    virtual void DrawWidgets(SpriteBatch& batch);

    Vector2 GetVelocity() const { return velocity; }
    void SetVelocity(Vector2 v) { velocity = v; }
    int GetAxes() const { return axes; }
    void SetAxes(int a) { axes = a; }
    Vector2 GetOffset() const { return offset; }
    void SetOffset(Vector2 o) { offset = o; }
    Vector2 GetPreviousOffset() const { return previousOffset; }
    bool IsLocked() const { return locked; }
    void SetLocked(bool value) { locked = value; }
    float GetBaseZoom() const { return baseZoom; }
    Rectangle GetExclusionRect() const { return exclusionRect; }
    void SetExclusionRect(Rectangle r) { exclusionRect = r; }
    bool IsMoving() const { return isMoving; }
    Rectangle GetContentBounds() const { return contentBounds; }
    void SetContentBounds(int x, int y, int width, int height) { contentBounds = Rectangle(x, y, width, height); }
    Rectangle GetWindow() const { return window; }
    void SetWindow(int x, int y, int width, int height) { window = Rectangle(x, y, width, height); }
    Vector2 GetWindowPosition() const { return Vector2(float(window.X), float(window.Y)); }

    float MinSpeed = 2.0f;
    float MaxStep = 50.0f;
    float VerticalDragDivisor = 1.0f;
    float DragFactor = 2.0f;
    float Friction = 0.02f;
    float Zoom = 1.0f;
    float MinZoom = 1.0f;
    float MaxZoom = 1.0f;

protected:
    Vector2 velocity{0.0f, 0.0f};
    int axes;
    Vector2 offset{0.0f, 0.0f};
    Vector2 previousOffset{0.0f, 0.0f};
    bool locked = false;
    float baseZoom = 1.0f;
    Rectangle exclusionRect{0, 0, 0, 0};
    bool isMoving = false;
    Rectangle contentBounds;
    Rectangle window;
    // The touch of this update does not reach the widgets (as one outside the window).
    bool touchOutOfReach = false;
};

}  // namespace Quenby::UI

namespace Quenby::Content {
class ContentCache;
}

namespace ZellCore::UI {

class ListScrollPanel : public Quenby::UI::ScrollPanel {
public:
    static constexpr float SlideSeconds = 0.75f;

    ListScrollPanel(int contentX, int contentY, int contentWidth, int contentHeight, int windowX, int windowY,
                    int windowWidth, int windowHeight, int axes);

    void HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input) override;
    // Adds the widget and the stop that centres it: its X less half the window's width.
    void AddWidget(std::shared_ptr<Quenby::UI::Widget> widget) override;
    virtual void SetSelectionChanged(Quenby::UI::ScrollPanelCallback callback) { selectionChanged = std::move(callback); }

    // Slides from the current item's stop to the index's; an index outside the items is ignored.
    void Select(int index);
    // Puts the index's item in place at once; an index outside the items is ignored.
    void JumpTo(int index);

    int GetCurrentIndex() const { return currentIndex; }
    void SetCurrentIndex(int index) { currentIndex = index; }
    int GetPreviousIndex() const { return previousIndex; }
    bool IsSettled() const { return settled; }
    const std::vector<int>& GetStops() const { return stops; }

private:
    std::vector<int> stops;
    Quenby::UI::ScrollPanelCallback selectionChanged;
    int previousIndex = 0;
    bool settled = false;
    float slideDuration = SlideSeconds;
    float slideTime = 0.0f;
    int currentIndex = 0;
    // A touch was down in the last update; the touch down began while the carousel slid (kept through the
    // update that sees it lifted).
    bool touchWasDown = false;
    bool pressedWhileSliding = false;
};

class ScrollPanelB : public Quenby::UI::ScrollPanel {
public:
    using Texture2D = Corbel::Framework::Graphics::Texture2D;

    // The bar shows while touched and this long after the last touch.
    static constexpr float ShowSeconds = 2.0f;

    ScrollPanelB(int contentX, int contentY, int contentWidth, int contentHeight, int windowX, int windowY,
                 int windowWidth, int windowHeight, int axes, std::string thumbTextureName,
                 std::string trackTextureName);

    void HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input) override;
    // The widgets' content, then the bar's two textures; places the thumb and the track.
    void LoadContent(Quenby::Content::ContentCache& cache) override;
    // The widgets, then the bar tinted by its alpha. A content that is no taller than its window has
    // nowhere to scroll: its thumb is not drawn.
    void Draw(SpriteBatch& batch) override;

    float GetBarAlpha() const { return barAlpha; }
    float GetIdleTime() const { return idleTime; }
    Vector2 GetThumbPosition() const { return thumbPosition; }
    Rectangle GetTrackRectangle() const { return trackRectangle; }
    // Where the thumb is drawn now; none when the content fits its window.
    std::optional<Vector2> ThumbDrawPosition() const;

private:
    std::shared_ptr<Texture2D> thumbTexture;
    std::shared_ptr<Texture2D> trackTexture;
    std::string thumbTextureName;
    std::string trackTextureName;
    Vector2 thumbPosition{0.0f, 0.0f};
    Rectangle trackRectangle{0, 0, 0, 0};
    float idleTime = 0.0f;
    float barAlpha = 0.0f;
};

}  // namespace ZellCore::UI
