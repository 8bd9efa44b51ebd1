#pragma once
// The game's components in order of addition; updates and draws them sorted by their orders.
#include <memory>
#include <vector>

#include "framework/host/GameComponent.h"

namespace Corbel::Framework {

class GameComponentCollection {
public:
    GameComponentCollection() = default;
    GameComponentCollection(const GameComponentCollection&) = delete;
    GameComponentCollection& operator=(const GameComponentCollection&) = delete;
    ~GameComponentCollection();

    void Add(std::shared_ptr<IGameComponent> component);
    void Insert(size_t index, std::shared_ptr<IGameComponent> component);
    bool Remove(const IGameComponent* component);
    void RemoveAt(size_t index);
    void Clear();
    // Replacing a component in place is not supported.
    void Set(size_t index, std::shared_ptr<IGameComponent> component);

    size_t Count() const { return items_.size(); }
    const std::shared_ptr<IGameComponent>& operator[](size_t index) const;
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    void Initialize();
    void Update(const GameTime& gameTime);
    void Draw(const GameTime& gameTime);

private:
    struct Updateable {
        IUpdateable* item;
        EventToken token;
    };
    struct Drawable {
        IDrawable* item;
        EventToken token;
    };
    void Unhook(IGameComponent* component);

    // Counts a running update or draw step; releases what was removed during it when the last one ends.
    struct StepGuard {
        explicit StepGuard(GameComponentCollection& c) : owner(c) { ++owner.stepDepth_; }
        ~StepGuard();
        GameComponentCollection& owner;
    };

    std::vector<std::shared_ptr<IGameComponent>> items_;
    std::unique_ptr<std::vector<IGameComponent*>> pending_;
    std::vector<IGameComponent*>* initializing_ = nullptr;  // the pending list while Initialize runs it
    std::vector<Updateable> updateables_;
    std::vector<IUpdateable*> sortedUpdate_;
    std::vector<Drawable> drawables_;
    std::vector<IDrawable*> sortedDraw_;
    std::vector<std::shared_ptr<IGameComponent>> removedDuringStep_;
    int stepDepth_ = 0;
    bool initialized_ = false;
    bool updateOrderDirty_ = false;
    bool drawOrderDirty_ = false;
};

}  // namespace Corbel::Framework
