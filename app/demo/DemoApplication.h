#pragma once
// The demo's application delegate: makes the demo game and runs it.
#include "framework/host/CorbelTouchApplication.h"

namespace ZellCore::Demo {

class DemoApplication : public Corbel::Framework::CorbelTouchApplication {
public:
    void DidFinishLaunching() override;
    int SupportedInterfaceOrientations() const override;
};

}  // namespace ZellCore::Demo
