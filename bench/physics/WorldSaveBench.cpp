// Saving a world of N bodies whose boxes all differ (so N shapes and N fixtures to tell apart), every two joined
// by a distance joint, beside reading the same file back into a world and taking its bodies in. Every run saves
// (or reads) 16,000 bodies in all: the world of N bodies 16,000 / N times, so that the figures of two sizes are a
// body's cost at each. A body should cost the same however many the world holds. The worlds are made outside the
// timing.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "physics/common/BodyBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/WorldXmlReader.h"
#include "physics/common/WorldXmlWriter.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace WorldSaveBench {

using Corbel::Framework::Vector2;
using GirderPhysics::Common::BodyBuilder;
using GirderPhysics::Common::JointBuilder;
using GirderPhysics::Common::WorldXmlReader;
using GirderPhysics::Common::WorldXmlWriter;
using GirderPhysics::Dynamics::Body;
using GirderPhysics::Dynamics::BodyType;
using GirderPhysics::Dynamics::PhysicsWorld;

constexpr int BodiesARun = 16000;

// Rows of 200, 3 apart: none touches another. Each box a little wider than the one before.
Vector2 BoxAt(int i) { return Vector2(3.0f * float(i % 200), 3.0f * float(i / 200)); }
float WidthOf(int i) { return 0.5f + 0.0001f * float(i); }

struct Saved {
    std::unique_ptr<PhysicsWorld> world;
    std::string document;
};

// One world and its file for each size, made once.
const Saved& WorldOf(int n) {
    static std::map<int, Saved> made;
    auto [it, fresh] = made.try_emplace(n);
    if (fresh) {
        it->second.world = std::make_unique<PhysicsWorld>(Vector2(0, 0));
        PhysicsWorld& world = *it->second.world;
        Body* previous = nullptr;
        for (int i = 0; i < n; ++i) {
            Body* box = BodyBuilder::CreateRectangleAt(world, WidthOf(i), 1.0f, 1.0f, BoxAt(i));
            box->SetBodyType(BodyType::Dynamic);
            if (i % 2 == 1)
                JointBuilder::CreateDistanceJoint(world, previous, box, Vector2(0, 0), Vector2(0, 0));
            previous = box;
        }
        world.Step(0);
        std::ostringstream out;
        WorldXmlWriter::Serialize(world, out);
        it->second.document = out.str();
    }
    return it->second;
}

void Report(benchmark::State& state, int n, int rounds) {
    state.counters["bodies"] = double(n);
    state.counters["per_body"] =
        benchmark::Counter(double(n) * rounds, benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

void WorldSave(benchmark::State& state) {
    const int n = int(state.range(0));
    const int rounds = BodiesARun / n;
    const Saved& saved = WorldOf(n);
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            std::ostringstream out;
            WorldXmlWriter::Serialize(*saved.world, out);
            if (out.str().size() != saved.document.size()) state.SkipWithError("the world saved otherwise");
            benchmark::DoNotOptimize(out);
        }
    }
    Report(state, n, rounds);
}

void WorldLoad(benchmark::State& state) {
    const int n = int(state.range(0));
    const int rounds = BodiesARun / n;
    const Saved& saved = WorldOf(n);
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            std::istringstream in(saved.document);
            auto world = WorldXmlReader::Deserialize(in);
            world->Step(0);
            state.PauseTiming();
            if (int(world->BodyList().size()) != n) state.SkipWithError("the file read back otherwise");
            world.reset();
            state.ResumeTiming();
        }
    }
    Report(state, n, rounds);
}

BENCHMARK(WorldSave)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(WorldLoad)->Arg(1000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace WorldSaveBench
