// The pairs of fixture boxes that overlap where a world's bodies stand, counted as the engine's first step pairs
// them, against the bounds a world file may start with. The reader refuses a file past them and the writer a world
// it would save so, so that every file the writer writes can be read.
#pragma once

#include <box2d/box2d.h>

#include <cstddef>
#include <string>
#include <vector>

namespace GirderPhysics::Common {

class StartOverlaps {
public:
    // The boxes of each of the shape's children at a body's place; bodies are numbered from 0 by the caller.
    void Add(size_t body, const b2Shape& shape, const b2Transform& place);
    // The first bound the boxes pass, said as "its fixtures start overlapping in more than the 262144 pairs it may
    // start with" or "body 3: its fixtures start overlapping more than …", or empty.
    std::string Excess();

private:
    b2DynamicTree tree_;
    std::vector<int> proxies_;
    std::vector<size_t> owners_;
    size_t bodies_ = 0;
};

}  // namespace GirderPhysics::Common
