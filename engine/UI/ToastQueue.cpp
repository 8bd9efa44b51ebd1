/*
 * Keeps a static line of waiting toasts and one current slot. Initialize and SetStyle must run
 * before Show, which otherwise drops the toast; Initialize also discards what was queued but
 * leaves the style as it is. An Update call either brings up the next toast or advances the
 * current one, and Draw paints the current one alone.
 */
#include "engine/UI/ToastQueue.h"

#include <iostream>

#include "engine/Display/Screen.h"

namespace ZellCore::UI {

std::deque<std::shared_ptr<Toast>> ToastQueue::waiting;
std::shared_ptr<Toast> ToastQueue::current;
Quenby::Content::ContentCache* ToastQueue::cache = nullptr;
std::string ToastQueue::backgroundTextureName;
std::string ToastQueue::defaultSoundName;
std::shared_ptr<Corbel::Framework::Graphics::SpriteFont> ToastQueue::font;

void ToastQueue::Initialize(Quenby::Content::ContentCache* contentCache) {
    waiting.clear();
    current.reset();
    cache = contentCache;
}

void ToastQueue::SetStyle(std::string background, std::string sound, std::shared_ptr<SpriteFont> textFont) {
    backgroundTextureName = std::move(background);
    defaultSoundName = std::move(sound);
    font = std::move(textFont);
}

void ToastQueue::Show(std::shared_ptr<Toast> toast) {
    if (!toast) {
        return;
    }
    if (cache == nullptr || backgroundTextureName.empty()) {
        std::cerr << "ToastQueue: toast \"" << toast->Title << "\" dropped; the queue has no content or style yet\n";
        return;
    }
    toast->Load(*cache, font, backgroundTextureName, defaultSoundName);
    waiting.push_back(std::move(toast));
}

void ToastQueue::Update(const Quenby::Utilities::GameClock& clock) {
    if (!current) {
        if (!waiting.empty()) {
            current = waiting.front();
            waiting.pop_front();
            // The limit is read once, as the toast comes up: a panel whose top is at 600 gives
            // 600, no panel gives the screen's height. The toast's own Update first runs on the
            // next call.
            const auto clear = KeepClear ? KeepClear() : std::nullopt;
            current->FitAbove(clear ? float(clear->Y) : float(Quenby::Display::Screen::Height));
        }
        return;
    }
    current->Update(clock);
    if (!current->IsShowing) {
        current->Start();
    }
    if (current->IsReadyToClose()) {
        current->IsClosing = true;
        current->timer = 0.0f;
    }
    if (current->IsFinished()) {
        current.reset();
    }
}

void ToastQueue::Draw(SpriteBatch& batch) {
    if (current) {
        current->Draw(batch);
    }
}

}  // namespace ZellCore::UI

