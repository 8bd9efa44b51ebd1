/*
 * Passes each panel call on to the widgets in list order, so later widgets are drawn over earlier
 * ones. Loading reaches hidden widgets too, while input and drawing skip them. The panel's own
 * IsVisible is recorded by Hide and Show but not tested here.
 */
#include "engine/UI/WidgetPanel.h"

#include "framework/core/Exceptions.h"

namespace Quenby::UI {

void WidgetPanel::Add(std::shared_ptr<Widget> widget) {
    // The id is taken before the push, so the first widget gets 0. The pointer must not be null.
    widget->SetId(Count());
    widgets.push_back(std::move(widget));
}

void WidgetPanel::Hide() {
    for (const auto& widget : widgets) {
        widget->Hide();
    }
    IsVisible = false;
}

void WidgetPanel::Show() {
    for (const auto& widget : widgets) {
        widget->Show();
    }
    IsVisible = true;
}

void WidgetPanel::HideWidget(int index) { GetWidget(index).Hide(); }

// A negative or too large index throws, and HideWidget passes that on to its caller.
Widget& WidgetPanel::GetWidget(int index) const {
    if (index < 0 || index >= Count()) {
        throw Corbel::Framework::ArgumentOutOfRangeException("index");
    }
    return *widgets[static_cast<std::size_t>(index)];
}

// Compares names, not loaded textures, so it also answers before LoadContent.
bool WidgetPanel::ContainsTexture(const std::string& name) const {
    for (const auto& widget : widgets) {
        if (widget->TextureName == name) {
            return true;
        }
    }
    return false;
}

void WidgetPanel::LoadContent(Content::ContentCache& cache) {
    for (const auto& widget : widgets) {
        widget->SetTexture(cache);
    }
}

void WidgetPanel::NotifyContentLoaded() {
    for (const auto& widget : widgets) {
        widget->OnContentLoaded();
    }
}

void WidgetPanel::HandleInput(const Utilities::GameClock& clock, Input::InputState& input) {
    // A click handler may add widgets to this panel or drop them: walk by index and keep the
    // widget alive through its own input.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const std::shared_ptr<Widget> widget = widgets[i];
        // Tested when the widget's turn comes: one hidden by an earlier handler in this pass gets
        // no input.
        if (widget->IsVisible) {
            widget->HandleInputAt(clock, input);
        }
    }
}

void WidgetPanel::Draw(SpriteBatch& batch) {
    for (const auto& widget : widgets) {
        if (widget->IsVisible) {
            widget->Draw(batch, Corbel::Framework::SpriteEffects::None, 1.0f);
        }
    }
}

}  // namespace Quenby::UI
