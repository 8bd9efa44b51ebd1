/*
 * Makes the random UUID behind an id, or restores a decoded one without inventing a missing
 * string.
 */
#include "sdk/data/VLUniqueId.h"

#include "platform/foundation/Identifiers.h"

VLUniqueId::VLUniqueId() { createUniqueId(); }

VLUniqueId VLUniqueId::Decoded(std::optional<std::string> uid) {
    VLUniqueId id{NoId{}};
    if (uid) id.uniqueId_ = *uid;
    return id;
}

void VLUniqueId::createUniqueId() { uniqueId_ = Platform::Uuid::NewString(); }
