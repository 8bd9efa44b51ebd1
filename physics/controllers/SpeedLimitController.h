#pragma once
// Caps the travel and the turn per step of its bodies by scaling their velocities down; the defaults allow
// 2 m and a quarter turn per step. A limit of 0 or of the largest float switches that limit off.
#include <algorithm>
#include <vector>

#include "physics/controllers/Controller.h"

namespace GirderPhysics::Controllers {

class SpeedLimitController : public Controller {
public:
    SpeedLimitController();
    SpeedLimitController(float maxLinearVelocity, float maxAngularVelocity);

    std::vector<Dynamics::Body*> Bodies;
    bool LimitAngular = true;
    bool LimitLinear = true;

    float MaxLinearVelocity() const { return maxLinear_; }
    void SetMaxLinearVelocity(float value) {
        maxLinear_ = value;
        maxLinearSquared_ = value * value;
    }
    float MaxAngularVelocity() const { return maxAngular_; }
    void SetMaxAngularVelocity(float value) {
        maxAngular_ = value;
        maxAngularSquared_ = value * value;
    }

    void AddBody(Dynamics::Body* body) { Bodies.push_back(body); }
    void RemoveBody(Dynamics::Body* body);
    void Update(float dt) override;
    bool Names(const Dynamics::Body* body) const override {
        return std::find(Bodies.begin(), Bodies.end(), body) != Bodies.end();
    }

private:
    float maxAngular_ = 0.0f;
    float maxAngularSquared_ = 0.0f;
    float maxLinear_ = 0.0f;
    float maxLinearSquared_ = 0.0f;
};

}  // namespace GirderPhysics::Controllers
