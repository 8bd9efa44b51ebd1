#pragma once
// The address book stand-in: the people of the vCard file "Contacts.vcf" in the Documents folder (vCard 3 or 4),
// read afresh on every call, in file order. Record ids are a card's "X-ABRECORDID" when it has one, else its
// position from 1; a card of kind "group" is a group, not a person. E-mail addresses and phone numbers carry the
// platform's unlocalised labels ("_$!<Home>!$_", "_$!<Work>!$_", "_$!<Mobile>!$_", "_$!<Other>!$_"), or none when
// the card gives no type. Access is always granted: there is no permission prompt here. A missing or unreadable
// file is an empty address book.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

struct AddressBookRecord {
    int RecordId = -1;
    bool IsPerson = true;
    std::optional<std::string> FirstName, LastName;
    // (label, value) in card order; a label may be absent (empty optional).
    std::vector<std::pair<std::optional<std::string>, std::string>> Emails, Phones;
    std::optional<std::vector<uint8_t>> ImageData;
};

class AddressBook {
public:
    static constexpr const char* FileName = "Contacts.vcf";
    // A thousand cards with a photo each are some tens of megabytes.
    static constexpr std::uint64_t MaxFileBytes = 64 << 20;
    static std::vector<AddressBookRecord> AllRecords();
    // Parses vCard text (the file's contents).
    static std::vector<AddressBookRecord> Parse(const std::string& text);
    // The picture of the person with the record id, or nothing.
    static std::optional<std::vector<uint8_t>> ImageDataForRecord(int recordId);
};

}  // namespace Platform
