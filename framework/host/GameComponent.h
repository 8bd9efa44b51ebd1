/*
 * Defines the roles a component can play and two ready-made bases for them. The component
 * collection discovers the roles by dynamic_cast, so implementing IUpdateable or IDrawable is
 * enough to be stepped. A change of order travels by event: the setter calls its hook, the hook
 * raises the event, and the collection marks its list for sorting before the next step. Lower
 * orders run first.
 */
#pragma once
// Updateable and drawable parts of a game, kept and run in order by the game's component collection.
#include "framework/host/Disposable.h"
#include "framework/host/GameTime.h"

namespace Corbel::Framework {

class Game;
namespace Graphics { class GraphicsDevice; }

class IGameComponent {
public:
    virtual ~IGameComponent() = default;
    virtual void Initialize() = 0;
};

class IUpdateable {
public:
    virtual ~IUpdateable() = default;
    virtual bool Enabled() const = 0;
    virtual int UpdateOrder() const = 0;
    virtual void Update(const GameTime& gameTime) = 0;
    // Handed out by reference so that the collection can subscribe on insertion and later remove
    // its handler by token. An implementation must return the same event object on each call.
    virtual EventHandler& EnabledChangedEvent() = 0;
    virtual EventHandler& UpdateOrderChangedEvent() = 0;
};

class IDrawable {
public:
    virtual ~IDrawable() = default;
    virtual bool Visible() const = 0;
    virtual int DrawOrder() const = 0;
    virtual void Draw(const GameTime& gameTime) = 0;
    virtual EventHandler& VisibleChangedEvent() = 0;
    virtual EventHandler& DrawOrderChangedEvent() = 0;
};

class GameComponent : public IGameComponent, public IUpdateable, public IDisposable {
public:
    // Stores the pointer without registering anything; the component runs only after it is added
    // to a collection.
    explicit GameComponent(Game* game) : game_(game) {}
    ~GameComponent() override = default;

    EventHandler Disposed;
    EventHandler EnabledChanged;
    EventHandler UpdateOrderChanged;

    Game* GetGame() const { return game_; }
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool value);
    int UpdateOrder() const override { return updateOrder_; }
    void SetUpdateOrder(int value);

    void Update(const GameTime&) override {}
    void Initialize() override {}
    void Dispose() override { Dispose(true); }

    EventHandler& EnabledChangedEvent() override { return EnabledChanged; }
    EventHandler& UpdateOrderChangedEvent() override { return UpdateOrderChanged; }

protected:
    // An override must call this version, or the collection never hears of the new order and keeps
    // the old sequence.
    virtual void OnUpdateOrderChanged(void* sender, const EventArgs& args) { UpdateOrderChanged.Raise(sender, args); }
    virtual void OnEnabledChanged(void* sender, const EventArgs& args) { EnabledChanged.Raise(sender, args); }
    // Disposal does not itself take the component out of its collection, so it goes on being
    // updated until it is removed.
    virtual void Dispose(bool disposing) {
        if (disposing) Disposed.Raise(this, EventArgs::Empty);
    }

private:
    // Not owned; the game must outlive any use of it.
    Game* game_;
    bool enabled_ = true;
    int updateOrder_ = 0;
};

class DrawableGameComponent : public GameComponent, public IDrawable {
public:
    explicit DrawableGameComponent(Game* game) : GameComponent(game) {}

    EventHandler VisibleChanged;
    EventHandler DrawOrderChanged;

    bool Visible() const override { return visible_; }
    void SetVisible(bool value);
    int DrawOrder() const override { return drawOrder_; }
    void SetDrawOrder(int value);

    // Content is loaded as part of initialization, so an override that skips this version must
    // call LoadContent itself.
    void Initialize() override { LoadContent(); }
    void Draw(const GameTime&) override {}
    Graphics::GraphicsDevice* GraphicsDevice() const;

    EventHandler& VisibleChangedEvent() override { return VisibleChanged; }
    EventHandler& DrawOrderChangedEvent() override { return DrawOrderChanged; }

protected:
    virtual void UnloadContent() {}
    virtual void LoadContent() {}
    virtual void OnDrawOrderChanged(void* sender, const EventArgs& args) { DrawOrderChanged.Raise(sender, args); }
    virtual void OnVisibleChanged(void* sender, const EventArgs& args) { VisibleChanged.Raise(sender, args); }
    // Content is unloaded before the base raises Disposed, so handlers see the component already
    // emptied. The destructor does not call Dispose, so the owner has to.
    void Dispose(bool disposing) override {
        if (disposing) UnloadContent();
        GameComponent::Dispose(disposing);
    }

private:
    bool visible_ = true;
    int drawOrder_ = 0;
};

}  // namespace Corbel::Framework
