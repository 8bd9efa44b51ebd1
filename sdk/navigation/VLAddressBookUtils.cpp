/*
 * Reads the platform's address book into VLValue collections that a submitting page puts into its
 * form. Three independent builders each make one pass over the records, from a bare list to a
 * selectable contact record, and none keeps state between calls. They share the helpers that join
 * a name and build a picture link, and log a fixed placeholder where an address, name or number
 * would stand.
 */
#include "sdk/navigation/VLAddressBookUtils.h"

#include "platform/userdata/AddressBook.h"
#include "sdk/core/VLLog.h"
#include "sdk/views/VLViewServices.h"

namespace {

// The people in the address book are not the player's to put into a log: their names, addresses and numbers
// are logged as this.
constexpr const char* Hidden = "(hidden)";

// A missing half leaves its side of the space behind: a first name "Ann" alone gives "Ann ".
std::string fullName(const Platform::AddressBookRecord& r) { return r.FirstName.value_or("") + " " + r.LastName.value_or(""); }
std::string imageLink(int id) { return "vellumin-contactimage://" + std::to_string(id); }

}  // namespace

// A person with three addresses gives three entries. Labels are ignored here, so addresses without
// one are kept too, and repeated addresses are not merged.
VLValue::Array VLAddressBookUtils::getArrayOfAddressBookEmailAddresses() {
    VLValue::Array out;
    for (const auto& r : Platform::AddressBook::AllRecords()) {
        if (!r.IsPerson) continue;
        for (const auto& [label, address] : r.Emails) {
            VLLog("[VLAddressBookUtils] email address %s", Hidden);
            out.emplace_back(address);
        }
    }
    return out;
}

VLValue::Dictionary VLAddressBookUtils::getArrayOfAddressBookEmailAddressesNamesAndContactIDs() {
    VLLog("Building email name and imageID dictionary");
    VLValue::Dictionary out;
    for (const auto& r : Platform::AddressBook::AllRecords()) {
        // The first address becomes the key of the entry, so a person without one has nothing to
        // be filed under; the check also keeps front() off an empty list.
        if (!r.IsPerson || r.Emails.empty()) continue;
        const std::string& first = r.Emails.front().second;
        VLLog("[VLAddressBookUtils] email address %s", Hidden);
        VLValue::Dictionary person;
        if (r.FirstName || r.LastName) {
            person["name"] = fullName(r);
            VLLog("contactName %s", Hidden);
        } else {
            VLLog("invalid contactName %s", "");
        }
        // A RecordId of -1 counts as no ID, and the entry then goes without "image".
        if (r.RecordId == -1) {
            VLLog("invalid imageID:%d", r.RecordId);
        } else {
            person["image"] = imageLink(r.RecordId);
            VLLog("imageID:%d", r.RecordId);
        }
        // Two people with the same first address share one key, and the later record replaces the
        // earlier.
        out[first] = VLValue(std::move(person));
    }
    VLLog("End building email name and contactID array");
    return out;
}

VLValue::Dictionary VLAddressBookUtils::getArrayOfContactsWith(int wanted, int) {
    VLLog("Building email name and imageID dictionary");
    VLValue::Dictionary out;
    bool sms = VLViewServices::current().isSMSMessagingSupported();
    auto records = Platform::AddressBook::AllRecords();
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        if (!r.IsPerson) continue;
        if (!r.FirstName && !r.LastName) {
            VLLog("invalid contact name");
            continue;
        }
        VLValue::Dictionary contact;
        contact["name"] = fullName(r);
        VLLog("contactName %s", Hidden);
        if (wanted & 8) {
            if (r.RecordId == -1) {
                VLLog("invalid imageID:%d", r.RecordId);
            } else {
                contact["image"] = imageLink(r.RecordId);
                VLLog("imageID:%d", r.RecordId);
            }
        }
        bool stored = false;
        auto collect = [&](const auto& values, const char* key) {
            VLValue::Dictionary byLabel;
            // Values are filed by label, so of two addresses both labelled "work" the later one
            // stays.
            for (const auto& [label, value] : values)
                if (label) {
                    VLLog("[VLAddressBookUtils] %s %s", label->c_str(), Hidden);
                    byLabel[*label] = value;
                }
            if (!byLabel.empty()) {
                contact[key] = VLValue(std::move(byLabel));
                stored = true;
            }
        };
        if (wanted & 2) collect(r.Emails, "emaildict");
        if ((wanted & 4) && sms) collect(r.Phones, "phonedict");
        // A contact goes out only if at least one labelled address or number was collected; a name
        // or picture alone is not enough. The key counts skipped records too: a group at 0 and a
        // person at 1 give the key "1".
        if (stored) out[std::to_string(i)] = VLValue(std::move(contact));
    }
    VLLog("End building email name and contactID array");
    return out;
}
