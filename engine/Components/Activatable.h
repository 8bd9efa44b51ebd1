#pragma once

namespace Quenby::Components {

// Something that can be switched on and off.
class Activatable {
public:
    Activatable() = default;
    virtual ~Activatable() = default;

    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }

    virtual void Deactivate() { enabled = false; }
    virtual void Activate() { enabled = true; }

protected:
    bool enabled = false;
};

}  // namespace Quenby::Components
