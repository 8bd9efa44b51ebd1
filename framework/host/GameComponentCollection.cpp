/*
 * Keeps the owning list in insertion order, beside raw-pointer lists of the updateable and
 * drawable parts. Insert hooks a component into those lists, and Unhook reverses that both for
 * removal and for a failed initialization. Components added before Initialize wait in a queue;
 * later ones are initialized on insertion. Update and Draw walk sorted copies that are rebuilt
 * only when marked dirty, which lets components come and go while a step runs.
 */
#include "framework/host/GameComponentCollection.h"

#include <algorithm>

#include "framework/core/Exceptions.h"

namespace Corbel::Framework {

// Components are shared and may outlive the collection, while the handlers capture this, so they
// must be taken off first.
GameComponentCollection::~GameComponentCollection() {
    for (auto& u : updateables_) u.item->UpdateOrderChangedEvent().Remove(u.token);
    for (auto& d : drawables_) d.item->DrawOrderChangedEvent().Remove(d.token);
}

void GameComponentCollection::Add(std::shared_ptr<IGameComponent> component) { Insert(items_.size(), std::move(component)); }

void GameComponentCollection::Insert(size_t index, std::shared_ptr<IGameComponent> component) {
    if (!component) throw ArgumentNullException("component");
    if (index > items_.size()) throw ArgumentOutOfRangeException("index");
    IGameComponent* raw = component.get();
    if (auto* d = dynamic_cast<IDrawable*>(raw)) {
        // The handler only marks the list. Sorting here would reorder it under a Draw that may be
        // running.
        EventToken t = d->DrawOrderChangedEvent().Add([this](void*, const EventArgs&) { drawOrderDirty_ = true; });
        // New entries go to the end whatever the index, so among equal orders the sequence is that
        // of the calls, not of the positions in items_.
        drawables_.push_back({d, t});
        drawOrderDirty_ = true;
    }
    if (auto* u = dynamic_cast<IUpdateable*>(raw)) {
        EventToken t = u->UpdateOrderChangedEvent().Add([this](void*, const EventArgs&) { updateOrderDirty_ = true; });
        updateables_.push_back({u, t});
        updateOrderDirty_ = true;
    }
    if (initialized_) {
        // A component that fails to initialize is not kept, so nothing may point at it afterwards.
        try {
            raw->Initialize();
        } catch (...) {
            // The component is already in the order lists at this point, so they are cleaned
            // before the exception goes on. It has not reached items_ yet.
            Unhook(raw);
            throw;
        }
    } else {
        if (!pending_) pending_ = std::make_unique<std::vector<IGameComponent*>>();
        pending_->push_back(raw);
    }
    items_.insert(items_.begin() + std::ptrdiff_t(index), std::move(component));
}

void GameComponentCollection::Unhook(IGameComponent* raw) {
    if (auto* d = dynamic_cast<IDrawable*>(raw)) {
        auto it = std::find_if(drawables_.begin(), drawables_.end(), [&](const Drawable& e) { return e.item == d; });
        if (it != drawables_.end()) {
            d->DrawOrderChangedEvent().Remove(it->token);
            drawables_.erase(it);
            // The slot is nulled, not erased, so that a running loop keeps its place. With A, B, C
            // and B at index 1 removing A, the list becomes null, B, C and index 2 is still C;
            // erasing would move C to index 1 and the loop would miss it.
            std::replace(sortedDraw_.begin(), sortedDraw_.end(), d, static_cast<IDrawable*>(nullptr));
            drawOrderDirty_ = true;
        }
    }
    if (auto* u = dynamic_cast<IUpdateable*>(raw)) {
        auto it = std::find_if(updateables_.begin(), updateables_.end(), [&](const Updateable& e) { return e.item == u; });
        if (it != updateables_.end()) {
            u->UpdateOrderChangedEvent().Remove(it->token);
            updateables_.erase(it);
            std::replace(sortedUpdate_.begin(), sortedUpdate_.end(), u, static_cast<IUpdateable*>(nullptr));
            updateOrderDirty_ = true;
        }
    }
    // A component removed while still queued is never initialized by the collection.
    if (pending_) std::erase(*pending_, raw);
    if (initializing_) std::replace(initializing_->begin(), initializing_->end(), raw, static_cast<IGameComponent*>(nullptr));
}

bool GameComponentCollection::Remove(const IGameComponent* component) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& p) { return p.get() == component; });
    // Null and unknown components end up here, as Insert lets no null into the list.
    if (it == items_.end()) return false;
    RemoveAt(size_t(it - items_.begin()));
    return true;
}

void GameComponentCollection::RemoveAt(size_t index) {
    if (index >= items_.size()) throw ArgumentOutOfRangeException("index");
    // Must come before the entry is moved or erased, since it needs the component alive.
    Unhook(items_[index].get());
    // A component removed during a step (perhaps by itself) lives until the step ends.
    if (stepDepth_ > 0) removedDuringStep_.push_back(std::move(items_[index]));
    items_.erase(items_.begin() + std::ptrdiff_t(index));
}

void GameComponentCollection::Clear() {
    while (!items_.empty()) RemoveAt(items_.size() - 1);
}

void GameComponentCollection::Set(size_t, std::shared_ptr<IGameComponent>) {
    throw NotSupportedException("Components cannot be replaced in place.");
}

const std::shared_ptr<IGameComponent>& GameComponentCollection::operator[](size_t index) const {
    if (index >= items_.size()) throw ArgumentOutOfRangeException("index");
    return items_[index];
}

void GameComponentCollection::Initialize() {
    // Set before the queue runs, because an Initialize that adds a component relies on Insert
    // seeing this flag.
    initialized_ = true;
    // Also true on a second call, since the first one took the queue, so nothing is initialized
    // twice.
    if (!pending_) return;
    // Initialize may add components, which are then initialized at once rather than queued, and may remove
    // pending ones, which are then skipped (and kept alive until the pass ends).
    auto pending = std::move(pending_);
    StepGuard guard(*this);
    initializing_ = pending.get();
    // Resets the member even when an Initialize throws; it points into a local list that dies with
    // this call.
    struct Done {
        std::vector<IGameComponent*>*& list;
        ~Done() { list = nullptr; }
    } done{initializing_};
    for (IGameComponent* c : *pending)
        if (c) c->Initialize();
}

GameComponentCollection::StepGuard::~StepGuard() {
    // Steps may nest: an Update that calls Draw takes the depth through 1, 2, 1, 0, and only the
    // return to 0 releases anything.
    if (--owner.stepDepth_ == 0 && !owner.removedDuringStep_.empty()) {
        // Moved to a local first, so a component's destructor that calls back into the collection
        // does not touch the list being emptied.
        auto removed = std::move(owner.removedDuringStep_);
        owner.removedDuringStep_.clear();
    }
}

void GameComponentCollection::Update(const GameTime& gameTime) {
    if (updateOrderDirty_) {
        sortedUpdate_.clear();
        for (auto& u : updateables_) sortedUpdate_.push_back(u.item);
        // A stable sort keeps equal orders in the sequence they were added: orders 5, 0, 5 for A,
        // B, C give B, A, C.
        std::stable_sort(sortedUpdate_.begin(), sortedUpdate_.end(),
                         [](IUpdateable* a, IUpdateable* b) { return a->UpdateOrder() < b->UpdateOrder(); });
        updateOrderDirty_ = false;
    }
    // Components added during the step join at the next one; removed ones are skipped from then on.
    StepGuard guard(*this);
    // Enabled is asked just before each call, so a component disabled earlier in the same step is
    // already passed over.
    for (size_t i = 0; i < sortedUpdate_.size(); ++i)
        if (IUpdateable* u = sortedUpdate_[i]; u && u->Enabled()) u->Update(gameTime);
}

void GameComponentCollection::Draw(const GameTime& gameTime) {
    if (drawOrderDirty_) {
        sortedDraw_.clear();
        for (auto& d : drawables_) sortedDraw_.push_back(d.item);
        std::stable_sort(sortedDraw_.begin(), sortedDraw_.end(),
                         [](IDrawable* a, IDrawable* b) { return a->DrawOrder() < b->DrawOrder(); });
        drawOrderDirty_ = false;
    }
    StepGuard guard(*this);
    for (size_t i = 0; i < sortedDraw_.size(); ++i)
        if (IDrawable* d = sortedDraw_[i]; d && d->Visible()) d->Draw(gameTime);
}

}  // namespace Corbel::Framework
