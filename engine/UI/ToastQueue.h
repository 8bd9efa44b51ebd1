#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/UI/Toast.h"
#include "framework/math/Rectangle.h"

namespace ZellCore::UI {

// Shows toasts one at a time, in the order given, above everything else.
class ToastQueue {
public:
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using SpriteFont = Corbel::Framework::Graphics::SpriteFont;

    static void Initialize(Quenby::Content::ContentCache* cache);
    static void SetStyle(std::string backgroundTextureName, std::string defaultSoundName,
                         std::shared_ptr<SpriteFont> font);
    // Loads the toast at once and queues it; it is shown after those queued before it.
    static void Show(std::shared_ptr<Toast> toast);
    static void Update(const Quenby::Utilities::GameClock& clock);
    static void Draw(SpriteBatch& batch);

    // The part of the screen a toast coming up must leave clear (a panel on the screen), if any: the toast is
    // made smaller to show above it.
    static inline std::function<std::optional<Corbel::Framework::Rectangle>()> KeepClear;

    static const std::shared_ptr<Toast>& Current() { return current; }
    // A toast is part-way in or out: a native alert shown now would hold it there, cut by the screen's edge.
    static bool IsSliding() { return current && !current->IsAtRest(); }
    static int WaitingCount() { return static_cast<int>(waiting.size()); }

private:
    static std::deque<std::shared_ptr<Toast>> waiting;
    static std::shared_ptr<Toast> current;
    static Quenby::Content::ContentCache* cache;
    static std::string backgroundTextureName;
    static std::string defaultSoundName;
    static std::shared_ptr<SpriteFont> font;
};

}  // namespace ZellCore::UI
