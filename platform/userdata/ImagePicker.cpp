/*
 * Answers a picker request with the first picture in the set folder that decodes. Present settles
 * at once whether the request is cancelled, but pictures lists the folder only when the run loop
 * calls back, so files added in between count.
 */
#include "platform/userdata/ImagePicker.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/host/RunLoop.h"

namespace Platform {

namespace {

std::string& folder() {
    static std::string f;
    return f;
}
bool cancelNext = false;
int presented = 0;

std::vector<std::string> pictures() {
    std::vector<std::string> out;
    std::error_code error;
    // The error_code forms are used so that a missing or unreadable folder gives an empty list and
    // not an exception.
    if (folder().empty() || !std::filesystem::is_directory(folder(), error)) return out;
    for (const auto& entry : std::filesystem::directory_iterator(folder(), error)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (entry.is_regular_file(error) && (ext == ".png" || ext == ".jpg" || ext == ".jpeg")) out.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting makes the choice repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// Only a set folder is asked for, not that it holds pictures.
bool ImagePicker::IsSourceTypeAvailable(int sourceType) { return (sourceType == 0 || sourceType == 2) && !folder().empty(); }

void ImagePicker::SetFolder(const std::string& f) { folder() = f; }
const std::string& ImagePicker::Folder() { return folder(); }
void ImagePicker::SetCancelNext(bool cancel) { cancelNext = cancel; }
int ImagePicker::PresentedCount() { return presented; }

void ImagePicker::Present(int sourceType, Completion done) {
    ++presented;
    bool cancel = cancelNext || !IsSourceTypeAvailable(sourceType);
    // The request is used up by this presentation, even if it would have been cancelled anyway.
    cancelNext = false;
    RunLoop::Main().PerformAfter(0, [cancel, done = std::move(done)] {
        if (!cancel)
            for (const auto& path : pictures()) {
                auto picture = std::make_shared<DecodedImage>();
                // A file that does not decode is skipped and the next one tried.
                if (ImageDecoder::DecodeFile(path, *picture, nullptr)) return done(picture);
            }
        done(nullptr);
    });
}

}  // namespace Platform
