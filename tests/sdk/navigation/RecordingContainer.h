/*
 * Stands in for the navigation container in tests and turns most requests into a line of text in
 * calls, so a test can compare what was asked, and in which order, with plain strings. Nothing is
 * carried out: a push or a pop leaves top as it was, and the test sets top itself. Pushed pages
 * and dialogs are also kept as objects for closer checks.
 */
#pragma once
// A container that records what the router and the pages ask of it, with a page on top of its choosing.
#include <memory>
#include <string>
#include <vector>

#include "sdk/navigation/VLGenericTableViewController.h"
#include "sdk/navigation/VLNavControllerBase.h"
#include "sdk/protocol/VLUIDescription.h"

class RecordingContainer : public VLNavControllerBase {
public:
    // Loads the view at once, so the container is ready before a page is given to it.
    RecordingContainer() { loadView(); }
    void genericTableViewControllerFailedToLoadPage(VLGenericTableViewController*) override { calls.push_back("failed"); }
    // Counted apart, so that loading a page adds nothing to calls.
    void genericTableViewControllerLoadedPage(VLGenericTableViewController*) override { ++loaded; }
    void displayIncomingPushNotice(const std::string&, const std::string&, const std::string&) override {}
    void loadUiDescription() override { calls.push_back("loadUiDescription"); }
    void activateGlobalNavUiAsGuest(bool guest, const std::string& tab, const std::string& url) override {
        calls.push_back(std::string("activate ") + (guest ? "guest " : "user ") + tab + " " + url);
    }
    void activateGlobalNavUiAsGuest(bool guest, const std::string& tab) override {
        calls.push_back(std::string("activate ") + (guest ? "guest " : "user ") + tab);
    }
    void activateBasicNavUiWithTab(bool) override { calls.push_back("basic"); }
    void activateBasicNavUiWithTab(bool, const std::string& url) override { calls.push_back("basic " + url); }
    // Recorded as "push", the address, the animation number and, when asked for, "nostack". The
    // optional string is not recorded, and the page must not be null.
    void pushView(std::shared_ptr<VLUIDescription> page, const std::optional<std::string>&, int animation, bool noStackPush) override {
        pushed.push_back(page);
        calls.push_back("push " + page->_url() + " " + std::to_string(animation) + (noStackPush ? " nostack" : ""));
    }
    void popViewWithAnimation(int animation) override { calls.push_back("pop " + std::to_string(animation)); }
    void genericTableViewControllerGotTouchPoint(float x, float y, VLGenericTableViewController*, const void*) override {
        // The fractions are cut off: 60.9 is written as 60.
        calls.push_back("touch " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    }
    void initiateImagePickerWithType(int type, const std::string& url, const VLRectF& rect, const void*) override {
        calls.push_back("picker " + std::to_string(type) + " " + url + " " + VLStringFromRect(rect));
    }
    void initiateSendSMSMessage(const std::string& body, const std::vector<std::string>& to) override {
        // Only the first recipient is written, or nothing after "to " when the list is empty.
        calls.push_back("sms " + body + " to " + (to.empty() ? "" : to[0]));
    }
    void initiateAffiliateRedirect(const std::string& url) override { calls.push_back("redirect " + url); }
    std::shared_ptr<VLUIDescription> currentDisplayedUiDescription() override { return top; }
    void clearTopTableSelection() override { ++cleared; }
    void blockUserInput(bool block) override { calls.push_back(block ? "block" : "unblock"); }
    // The delegate is dropped, so a dialog recorded here is never answered.
    void displayDialogWithUiDescription(std::shared_ptr<VLUIDescription> dialog, VLPageUI::VLModalViewDelegate*) override {
        dialogs.push_back(dialog);
        calls.push_back("dialog");
    }

    std::vector<std::string> calls;
    std::vector<std::shared_ptr<VLUIDescription>> pushed, dialogs;
    std::shared_ptr<VLUIDescription> top;
    int loaded = 0, cleared = 0;
};
