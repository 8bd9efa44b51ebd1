/*
 * Runs the address book reader, the text message host, the image picker and the touch blocker
 * against the platform layer's stand-alone versions. Contacts are read from a vCard file in the
 * test's folder, and the composer and picker are steered by static settings that stay in force
 * until changed. Results of the composer and the picker arrive through the run loop, so a test
 * must call RunFor before it looks at them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "sdk/data/VLJson.h"

#include "platform/foundation/MessageComposer.h"
#include "platform/userdata/ImagePicker.h"
#include "platform/userdata/MessageComposeSheet.h"
#include "sdk/navigation/VLAddressBookUtils.h"
#include "sdk/navigation/VLHelperControllers.h"
#include "sdk/navigation/VLSMSViewController.h"
#include "tests/sdk/views/ViewsTest.h"

class HelpersTest : public ViewsTest {
protected:
    // The stream is a temporary, so the file is flushed and closed before the reader opens it.
    void WriteContacts(const std::string& text) { std::ofstream(dir / "Contacts.vcf") << text; }
};

TEST_F(HelpersTest, ContactsFromTheVCardFile) {
    WriteContacts(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;Ann;;;\r\nEMAIL;TYPE=HOME:ann@old.example\r\nEMAIL;TYPE=HOME:ann@new.example\r\n"
        "TEL;TYPE=CELL:555 1234\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nN:Friends;;;;\r\nEMAIL;TYPE=work:group@example\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nN:Stone;;;;\r\nEMAIL:nolabel@example\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nFN:Nobody\r\nEMAIL;TYPE=home:noname@example\r\nX-ABRECORDID:42\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\r\nN:Lee;Bo;;;\r\nTEL;TYPE=home:555 9\r\nEND:VCARD\r\n");
    // The keys are the cards' positions in the file, and cards left out keep theirs: the second
    // person is "4", not "1".
    auto all = VLAddressBookUtils::getArrayOfContactsWith(15, 4);
    ASSERT_EQ(all.size(), 2u);  // positions 0 and 4: the group, the unlabelled address and the nameless card are left out
    const auto& ann = *all.at("0").get<VLValue::Dictionary>();
    // First name, a space, then the last name, even when that is empty: "Ann" + " " + "".
    EXPECT_EQ(ann.at("name"), VLValue("Ann "));
    // A card without X-ABRECORDID is numbered by its place counted from one, so position 0 gets 1.
    // The card with the property keeps its own 42, as checked below.
    EXPECT_EQ(ann.at("image"), VLValue("vellumin-contactimage://1"));
    // Both addresses carry the home label and the label is the key, so the later one replaces the
    // earlier.
    EXPECT_EQ(*ann.at("emaildict").get<VLValue::Dictionary>(), (VLValue::Dictionary{{"_$!<Home>!$_", "ann@new.example"}}));
    EXPECT_EQ(*ann.at("phonedict").get<VLValue::Dictionary>(), (VLValue::Dictionary{{"_$!<Mobile>!$_", "555 1234"}}));
    EXPECT_EQ(all.at("4").get<VLValue::Dictionary>()->at("name"), VLValue("Bo Lee"));

    auto numbers = VLAddressBookUtils::getArrayOfContactsWith(13, 4);
    EXPECT_FALSE(numbers.at("0").get<VLValue::Dictionary>()->count("emaildict"));
    // Without text messaging the phone number request gives nobody, although the file still holds
    // numbers.
    services->sms = false;
    EXPECT_TRUE(VLAddressBookUtils::getArrayOfContactsWith(13, 4).empty());

    // Keyed by address here, so both of Ann's are present, and so are the unlabelled one and the
    // nameless card's, which the lists above leave out.
    auto byFirst = VLAddressBookUtils::getArrayOfAddressBookEmailAddressesNamesAndContactIDs();
    EXPECT_EQ(byFirst.at("ann@old.example").get<VLValue::Dictionary>()->at("name"), VLValue("Ann "));
    EXPECT_FALSE(byFirst.at("noname@example").get<VLValue::Dictionary>()->count("name"));
    EXPECT_EQ(byFirst.at("noname@example").get<VLValue::Dictionary>()->at("image"), VLValue("vellumin-contactimage://42"));
    EXPECT_EQ(VLAddressBookUtils::getArrayOfAddressBookEmailAddresses().size(), 4u);  // not the group's

    // The people's names, addresses and numbers stay out of the log.
    EXPECT_TRUE(Logged("contactName (hidden)"));
    // Runs after all the readers above have logged, so it covers their output together.
    for (const char* personal : {"ann@", "555", "Lee", "noname@"}) EXPECT_FALSE(Logged(personal)) << personal;

    std::filesystem::remove(dir / "Contacts.vcf");
    EXPECT_TRUE(VLAddressBookUtils::getArrayOfContactsWith(15, 4).empty());
}

struct Results : VLSMSDelegate {
    void SMSCompletedWithResult(int r) override { results.push_back(r); }
    std::vector<int> results;
};

// The delegate sees 1 for sent, 0 for cancelled and 2 when no message can be composed. One
// delegate serves three hosts in turn and is declared outside their scopes, so it outlives each of
// them.
TEST_F(HelpersTest, TheTextMessageHostReportsOnceSentCancelledOrUnavailable) {
    Platform::MessageComposeSheet::Reset();
    Platform::MessageComposer::SetCanSendText(true);
    Results delegate;
    {
        VLSMSViewController host(&delegate, "Race me", {"5551234"});
        EXPECT_EQ(host.view()->Superview(), host._testViewController()->view());
        EXPECT_EQ(host._testViewController()->view()->Frame(), (Platform::UI::Rect{0, 0, 320, 480}));
        // The result must not come from inside the constructor; it waits for the run loop.
        EXPECT_TRUE(delegate.results.empty());
        RunFor(0.01);
        EXPECT_EQ(delegate.results, (std::vector<int>{1}));
        ASSERT_EQ(Platform::MessageComposeSheet::Composed().size(), 1u);
        EXPECT_EQ(Platform::MessageComposeSheet::Composed()[0].Recipients, (std::vector<std::string>{"5551234"}));
    }
    Platform::MessageComposeSheet::SetNextResult(Platform::MessageComposeSheet::Cancelled);
    {
        VLSMSViewController host(&delegate, "Race me", {"5551234"});
        RunFor(0.01);
    }
    Platform::MessageComposer::SetCanSendText(false);
    {
        VLSMSViewController host(&delegate, "Race me", {"5551234"});
        RunFor(0.01);
        EXPECT_FALSE(host.composerShown());
    }
    // Exactly one result from each host, in the order the hosts were made.
    EXPECT_EQ(delegate.results, (std::vector<int>{1, 0, 2}));
    EXPECT_TRUE(Logged("Failed to create SMS view controller"));
    EXPECT_FLOAT_EQ(VLTestUIViewController::workaroundTransformForCurrentDeviceOrientation(true, 4, 1), 3.14159265f / 2);
}

TEST_F(HelpersTest, ThePickerTakesTheFirstPictureOfTheFolderOrIsCancelledAndTheBlockerTakesEveryTouch) {
    Platform::ImagePicker::SetFolder(std::string(ZELL_VIEWS_SERVER_DIR) + "/lite/images");
    VLImagePickerUnderlay underlay;
    std::vector<int> widths;
    // A missing picture is recorded as -1, so a cancelled pick can be told from a callback that
    // did not run.
    underlay.initiateImagePickerWithType(0, [&](std::shared_ptr<Platform::DecodedImage> p) { widths.push_back(p ? p->PixelWidth : -1); });
    underlay.initiateImagePickerWithType(1, [&](std::shared_ptr<Platform::DecodedImage> p) { widths.push_back(p ? p->PixelWidth : -1); });
    RunFor(0.01);
    EXPECT_EQ(widths, (std::vector<int>{6, -1}));  // the camera does not exist
    Platform::ImagePicker::SetFolder("");

    auto& w = Platform::UI::Window::Top();
    {
        VLBlockUIViewController blocker;
        // The window shares ownership of the view, so the end of this scope is not enough to free
        // it: the blocker has to take it out of the window itself. The touch after the scope
        // checks that.
        w.AddSubview(blocker.viewShared());
        EXPECT_TRUE(w.RouteTouch(1, Platform::UI::TouchPhase::Began, {10, 470}));
        w.RouteTouch(1, Platform::UI::TouchPhase::Ended, {10, 470});
        EXPECT_EQ(blocker._activityIndicator()->Frame().GetSize(), (Platform::UI::Size{40, 40}));
    }
    EXPECT_FALSE(w.RouteTouch(2, Platform::UI::TouchPhase::Began, {10, 470}));
    w.RouteTouch(2, Platform::UI::TouchPhase::Ended, {10, 470});
}
