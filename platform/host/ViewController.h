#pragma once
// A view controller: owns its view, answers rotation questions and hears the rotation steps.
#include <memory>

#include "platform/host/Application.h"
#include "platform/host/View.h"

namespace Platform {

class ViewController {
public:
    virtual ~ViewController() = default;

    // Loads the view on first use.
    View* GetView();
    virtual void LoadView() = 0;

    virtual int GetSupportedInterfaceOrientations() const { return OrientationMask(OrientationPortrait); }
    // The older autorotation question, asked per orientation.
    virtual bool ShouldAutorotateToInterfaceOrientation(int orientation) { return orientation == OrientationPortrait; }
    virtual void WillRotateToInterfaceOrientation(int to, double duration) {}
    virtual void WillAnimateRotationToInterfaceOrientation(int to, double duration) {}
    virtual void DidRotateFromInterfaceOrientation(int from) {}

    int InterfaceOrientation() const { return Application::Shared().StatusBarOrientation; }

protected:
    void SetView(std::unique_ptr<View> view);

private:
    std::unique_ptr<View> view_;
};

}  // namespace Platform
