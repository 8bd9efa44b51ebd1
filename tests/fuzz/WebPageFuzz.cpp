// The web view on a page of the input's bytes: laid out to a finite size and drawn without fault.
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/WebView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Platform::HostClock::SetVirtual(true);
    auto web = std::make_shared<Platform::UI::WebView>(Platform::UI::Rect{0, 0, 320, 480});
    web->LoadHTMLString(std::string(reinterpret_cast<const char*>(data), size), "");
    while (web->IsLoading() && Platform::RunLoop::Main().RunOne()) {
    }
    const Platform::UI::Size s = web->DocumentSize();
    if (!std::isfinite(s.Width) || !std::isfinite(s.Height) || s.Width < 0 || s.Height < 0) std::abort();
    Platform::UI::ImageContext canvas({320, 480});
    web->DisplayInto(canvas.Context());
    (void)web->LinkAtPoint({10, 10});
    Platform::RunLoop::Main().Reset();
    return 0;
}
