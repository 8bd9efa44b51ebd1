#pragma once
// Decides from a body's fixtures' collision groups and categories whether a world-wide effect (a controller,
// an explosion) acts on the body. The first fixture whose group or categories decide settles it.
#include <cstdint>

namespace GirderPhysics::Dynamics {
class Body;
}

namespace GirderPhysics::Controllers {

class BodyEffectFilter {
public:
    // Every category; not -1, so that an effect limited to "all" matches the layer's default masks.
    static constexpr int32_t AllCategories = 0x7FFFFFFF;

    virtual ~BodyEffectFilter() = default;

    int32_t DisabledCategories = 0;
    int32_t DisabledGroup = 0;
    int32_t EnabledCategories = AllCategories;
    int32_t EnabledGroup = 0;

    virtual bool IsActiveOn(const Dynamics::Body* body) const;

    void AddDisabledCategories(int32_t bits) { DisabledCategories |= bits; }
    void RemoveDisabledCategories(int32_t bits) { DisabledCategories &= ~bits; }
    bool HasDisabledCategories(int32_t bits) const { return (DisabledCategories & bits) == bits; }
    void AddEnabledCategories(int32_t bits) { EnabledCategories |= bits; }
    void RemoveEnabledCategories(int32_t bits) { EnabledCategories &= ~bits; }
    bool HasEnabledCategories(int32_t bits) const { return (EnabledCategories & bits) == bits; }
};

}  // namespace GirderPhysics::Controllers
