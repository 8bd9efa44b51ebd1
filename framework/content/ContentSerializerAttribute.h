#pragma once
// Markers for serialised content members. Nothing reads them at run time.
#include <string>

namespace Corbel::Framework::Content {

class ContentSerializerAttribute {
public:
    bool AllowNull = true;
    std::string CollectionItemName;
    std::string ElementName;
    bool FlattenContent = false;
    bool Optional = false;
    bool SharedResource = false;

    bool HasCollectionItemName() const { return hasCollectionItemName_; }

    ContentSerializerAttribute Clone() const { return *this; }

private:
    bool hasCollectionItemName_ = false;
};

class ContentSerializerIgnoreAttribute {};

}  // namespace Corbel::Framework::Content
