#pragma once
// The address book's contacts as plain collections for a form post: every e-mail address; a person's first
// address to their name and picture link; or contact records by position in the list of people, with the name,
// picture link ("vellumin-contactimage://ID"), labelled e-mail addresses and labelled phone numbers asked for.
// The book is read afresh on every call; groups, people without names and values without labels are skipped.
#include "sdk/data/VLValue.h"

class VLAddressBookUtils {
public:
    // Wanted bits: 1 names (always there), 2 e-mail addresses, 4 phone numbers, 8 picture link. The required
    // bits are accepted and not consulted.
    static VLValue::Dictionary getArrayOfContactsWith(int wanted, int required);
    static VLValue::Dictionary getArrayOfAddressBookEmailAddressesNamesAndContactIDs();
    static VLValue::Array getArrayOfAddressBookEmailAddresses();
    // There is no permission prompt here: access is always granted.
    static void requestAddressBookPermissionsIfRequired() {}
};
