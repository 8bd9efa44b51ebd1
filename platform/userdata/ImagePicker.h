#pragma once
// The image picker stand-in: the photo library and the saved photos album are the pictures (PNG or JPEG) in the
// folder the host was given with --pictures; there is no camera. A presented picker answers on a later turn of
// the main run loop with the first picture by file name, or is cancelled when the folder holds none or a test
// says so. Nothing is shown.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/image/ImageDecoder.h"

namespace Platform {

class ImagePicker {
public:
    // Source types: 0 photo library, 1 camera, 2 saved photos album.
    static bool IsSourceTypeAvailable(int sourceType);
    static void SetFolder(const std::string& folder);
    static const std::string& Folder();
    // The next presentation is cancelled whatever the folder holds (tests).
    static void SetCancelNext(bool cancel);
    // The picked picture, or null when the user cancelled.
    using Completion = std::function<void(std::shared_ptr<DecodedImage> picture)>;
    static void Present(int sourceType, Completion done);
    static int PresentedCount();
};

}  // namespace Platform
