#pragma once
// Tunables of the physics layer. The solver iteration counts are set by the game at start-up.

namespace GirderPhysics {

class Settings {
public:
    // Box2D's polygon limit.
    static constexpr int MaxPolygonVertices = 8;
    static constexpr float Epsilon = 1.1920928955078125e-7f;
    static constexpr float LinearSlop = 0.005f;
    static constexpr float MaxLinearCorrection = 0.2f;
    static constexpr float MaxFloat = 3.4028235e38f;

    // Equal non-zero groups never collide and one accepting side is enough.
    static inline bool AlternateCategoryRule = false;
    static inline bool EnableWarmstarting = true;
    static inline bool ContinuousPhysics = true;
    static inline int VelocityIterations = 8;
    static inline int PositionIterations = 3;
};

}  // namespace GirderPhysics
