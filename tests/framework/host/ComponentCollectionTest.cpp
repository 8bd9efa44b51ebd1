/*
 * Runs a collection of logging components through its initialize, update and draw steps and
 * compares the log with the expected sequence. Actions hung on the probes change the collection
 * while a step is under way, which is where its rules on order and ownership matter. Weak pointers
 * show when it has let go of a component; for that, a test has to give up its own shared pointers
 * first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/host/GameComponent.h"
#include "framework/host/GameComponentCollection.h"

using namespace Corbel::Framework;

namespace {

// Logs its steps by name and runs an optional action inside them.
class Probe : public DrawableGameComponent {
public:
    // The log is held by reference and has to outlive the probe; the fixture declares it before
    // the collection for that reason to hold at destruction.
    Probe(std::vector<std::string>& log, std::string name, int order = 0)
        : DrawableGameComponent(nullptr), log_(log), name_(std::move(name)) {
        SetUpdateOrder(order);
        SetDrawOrder(order);
    }
    void Initialize() override {
        // Logged before the action runs, so whatever the action causes appears after this entry.
        log_.push_back("init " + name_);
        if (OnInitialize) OnInitialize();
    }
    void Update(const GameTime&) override {
        log_.push_back("update " + name_);
        if (OnUpdate) OnUpdate();
    }
    void Draw(const GameTime&) override {
        log_.push_back("draw " + name_);
        if (OnDraw) OnDraw();
    }
    std::function<void()> OnInitialize, OnUpdate, OnDraw;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

struct Collection : ::testing::Test {
    std::shared_ptr<Probe> Add(const std::string& name, int order = 0) {
        auto p = std::make_shared<Probe>(log, name, order);
        components.Add(p);
        return p;
    }
    std::vector<std::string> log;
    GameComponentCollection components;
    GameTime time;
};

using Log = std::vector<std::string>;

TEST_F(Collection, OrderIsStableAndLateAddsInitializeAtOnce) {
    Add("a", 1);
    Add("b", 0);
    Add("c", 1);
    components.Initialize();
    Add("d", 0);
    components.Update(time);
    // Initialising follows the order of adding. Updating sorts by order, 0 before 1, and keeps the
    // order of adding among equals, so the late d comes after b but before a.
    EXPECT_EQ(log, (Log{"init a", "init b", "init c", "init d", "update b", "update d", "update a", "update c"}));
}

TEST_F(Collection, ComponentsRemovedDuringAStepAreSkippedAndReleasedAfterIt) {
    auto a = Add("a");
    auto b = Add("b");
    auto c = Add("c");
    components.Initialize();
    // Weak, so that watching the components does not itself keep them alive.
    std::weak_ptr<Probe> watchA = a, watchC = c;
    // a removes itself and the later c; b adds e, which joins at the next step.
    a->OnUpdate = [&] {
        // a is removed while this action, stored inside it, is still running. The collection has
        // to hold on to it, or the next line would run from a destroyed function.
        components.Remove(watchA.lock().get());
        components.Remove(watchC.lock().get());
    };
    bool added = false;
    // b is updated in the second step too; the flag stops it from adding a second e.
    b->OnUpdate = [&] {
        if (!added) Add("e");
        added = true;
    };
    a.reset();
    c.reset();
    log.clear();
    components.Update(time);
    // e is initialised on being added, but its first update waits for the next step.
    EXPECT_EQ(log, (Log{"update a", "update b", "init e"}));
    EXPECT_TRUE(watchA.expired());  // released once the step ended, not during its own update
    EXPECT_TRUE(watchC.expired());
    log.clear();
    components.Update(time);
    components.Draw(time);
    EXPECT_EQ(log, (Log{"update b", "update e", "draw b", "draw e"}));
}

TEST_F(Collection, ClearDuringDrawEndsTheStepSafely) {
    auto a = Add("a");
    Add("b");
    components.Initialize();
    a->OnDraw = [&] { components.Clear(); };
    // Gives up the test's own hold, so that Clear acts on a component whose Draw is still running
    // and which nothing here keeps alive.
    a.reset();
    log.clear();
    components.Draw(time);
    components.Update(time);
    EXPECT_EQ(log, (Log{"draw a"}));
    EXPECT_EQ(components.Count(), 0u);
}

TEST_F(Collection, ComponentWhoseLateInitializeFailsIsNotKept) {
    Add("a");
    components.Initialize();
    struct Failing : Probe {
        using Probe::Probe;
        void Initialize() override { throw std::runtime_error("no content"); }
    };
    // The exception passes through Add to the caller, and f must not stay behind, or the steps
    // below would log it.
    EXPECT_THROW(components.Add(std::make_shared<Failing>(log, "f")), std::runtime_error);
    EXPECT_EQ(components.Count(), 1u);
    log.clear();
    components.Update(time);
    components.Draw(time);
    EXPECT_EQ(log, (Log{"update a", "draw a"}));
}

TEST_F(Collection, PendingComponentRemovedDuringInitializeIsSkipped) {
    auto a = Add("a");
    Add("b");
    // Add's result for b was dropped above, so this expires once the collection lets go.
    std::weak_ptr<Probe> watchB = std::dynamic_pointer_cast<Probe>(components[1]);
    a->OnInitialize = [&] { components.RemoveAt(1); };
    components.Initialize();
    EXPECT_EQ(log, (Log{"init a"}));
    EXPECT_TRUE(watchB.expired());
    EXPECT_EQ(components.Count(), 1u);
}

}  // namespace
