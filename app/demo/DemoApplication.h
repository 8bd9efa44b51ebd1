#pragma once
// The demo's application delegate: makes the demo game and runs it.
#include "framework/host/CorbelTouchApplication.h"

namespace ZellCore::Demo {

class DemoApplication : public Corbel::Framework::CorbelTouchApplication {
public:
    void DidFinishLaunching() override;
    int SupportedInterfaceOrientations() const override;
};

// Major number of an OS version text ("6.1" -> 6); 4 when there is none.
int OsMajorVersion(const std::string& version);

}  // namespace ZellCore::Demo
