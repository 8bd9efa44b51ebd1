// The store's pair of files: the key list and the value list (the input's two parts, split at the
// 16-bit length first). Whatever either reader accepts writes back to a stream that reads the same.
#include <cstdlib>

#include "engine/Storage/StoreFileFormat.h"

using namespace Quenby::Storage;
namespace Format = Quenby::Storage::StoreFileFormat;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t split = std::min<size_t>(size - 2, size_t(data[0] | (data[1] << 8)));
    std::span<const uint8_t> keyBytes(data + 2, split), valueBytes(data + 2 + split, size - 2 - split);

    auto keys = Format::ReadStringList(keyBytes);
    if (keys.Ok() && Format::ReadStringList(Format::WriteStringList(keys.Items)).Items != keys.Items) std::abort();

    auto values = Format::ReadObjectList(valueBytes);
    if (values.Items.size() > size_t(Format::MaxElements)) std::abort();
    if (values.Ok()) {
        std::vector<const StoreValue*> ptrs;
        for (const auto& v : values.Items) ptrs.push_back(&v);
        auto again = Format::ReadObjectList(Format::WriteObjectList(ptrs));
        if (!again.Ok() || again.Items.size() != values.Items.size()) std::abort();
        for (size_t i = 0; i < values.Items.size(); ++i)
            if (!(again.Items[i] == values.Items[i])) std::abort();
    }
    return 0;
}
