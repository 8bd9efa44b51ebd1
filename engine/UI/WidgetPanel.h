/*
 * Declares a container that shares ownership of its widgets and forwards calls to them. The
 * virtual methods let a subclass alter a step, while lookup and counting read the list directly.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/UI/Widget.h"

namespace Quenby::UI {

// Widgets shown, loaded, updated and drawn together; a widget's id is its place in the list.
class WidgetPanel {
public:
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;

    WidgetPanel() = default;
    virtual ~WidgetPanel() = default;

    virtual void Hide();
    virtual void Show();
    virtual void Draw(SpriteBatch& batch);
    virtual void HandleInput(const Utilities::GameClock& clock, Input::InputState& input);
    virtual void LoadContent(Content::ContentCache& cache);
    virtual void NotifyContentLoaded();
    virtual void Add(std::shared_ptr<Widget> widget);

    void HideWidget(int index);
    Widget& GetWidget(int index) const;
    int Count() const { return static_cast<int>(widgets.size()); }
    bool ContainsTexture(const std::string& name) const;

    // Gives the list itself, not a copy: inserting or removing here bypasses Add, so ids are not
    // renumbered to match.
    std::vector<std::shared_ptr<Widget>>& GetWidgets() { return widgets; }

    bool IsVisible = true;

protected:
    std::vector<std::shared_ptr<Widget>> widgets;
};

}  // namespace Quenby::UI
