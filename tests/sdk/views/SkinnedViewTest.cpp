/*
 * Builds skinned views, table cells and spinners from JSON elements and skins, drives them with
 * touches, draw passes and run loop time, and checks what reaches the outside. Links arrive at an
 * observer of the link center, other presses at a delegate, input in the form model, and badge
 * totals in the fixture's services, which also hold the settings the views ask for. Those settings
 * have to be in place before a view is made where it reads them at creation. Badge totals are
 * written while drawing, so a test must draw before it reads them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "sdk/data/VLJson.h"

#include "sdk/views/VLOriginActivityIndicatorView.h"
#include "sdk/views/VLSkinnedItemRenderer.h"
#include "sdk/views/VLSkinnedTableViewCell.h"
#include "sdk/views/VLSkinnedView.h"
#include "sdk/views/VLTableLink.h"
#include "tests/sdk/views/ViewsTest.h"

using Json = VLJson;
using Platform::UI::Rect;

namespace {

// Keeps each press as id/type/href with an empty end when there is no href, for example
// "friends/tab/", so that a test can compare whole sequences.
struct RecordingDelegate : VLSkinnedViewDelegate {
    void skinnedView(VLSkinnedView*, const std::string& id, const std::string& type, const std::optional<std::string>& href) override {
        presses.push_back(id + "/" + type + "/" + href.value_or(""));
    }
    bool answersImageQuestions() const override { return answers; }
    std::vector<std::string> presses;
    bool answers = false;
};

// Collects the links posted during its lifetime. The observer is registered under this object's
// address and captures it, so the destructor must remove it, or a later link would be written to a
// dead object.
struct LinkWatch {
    LinkWatch() {
        VLTableLinkCenter::observe(this, [this](const VLTableLink& l) { links.push_back(l); });
    }
    ~LinkWatch() { VLTableLinkCenter::remove(this); }
    std::vector<VLTableLink> links;
};

// Takes a point in the view's own coordinates and stores it in window coordinates. The touch list
// belongs to the caller, who has to pass both it and the event on to the view.
Platform::UI::Event TouchAt(Platform::UI::View& view, float x, float y, std::vector<Platform::UI::Touch>& touches) {
    Platform::UI::Touch t;
    t.WindowLocation = view.ConvertPointToView({x, y}, nullptr);
    t.TargetView = &view;
    touches = {t};
    Platform::UI::Event e;
    e.AllTouches = touches;
    return e;
}

}  // namespace

class SkinnedViewTest : public ViewsTest {
protected:
    // The view is put into the top window, which gives touches a window to convert their points
    // to. Its frame is 320 by 48, and tests rely on that size.
    std::shared_ptr<VLSkinnedView> Make(const Json& element, const std::string& skin, VLFormModel form = nullptr) {
        auto view = std::make_shared<VLSkinnedView>(element, Skin(skin), Rect{0, 0, 320, 48}, form, false);
        Platform::UI::Window::Top().AddSubview(view);
        return view;
    }
    // Only the start of a touch is sent, so whatever the tests see happens on touch down, not on
    // release.
    void Touch(VLSkinnedView& view, float x, float y) {
        std::vector<Platform::UI::Touch> touches;
        auto event = TouchAt(view, x, y, touches);
        view.TouchesBegan(touches, event);
    }
};

TEST_F(SkinnedViewTest, ActivationsDeactivationsAndReplacementsFollowTheDataStoreAtCreation) {
    // The tokens must be set before the view is made, as it works out its activations once, at
    // creation.
    services->activated = {"gold", "vip"};
    Json element = {{"type", "row"}, {"text", "plain"}, {"href", "x"}, {"yesnoconfirm", "sure?"},
                    {"activate", "gold->theme://images/button.png@news|silver->a@b|gold->nodelimiter|broken"},
                    {"deactivate", "vip->disc|vip->friends|silver->more"}};
    auto view = Make(element, "tabs");
    ASSERT_TRUE(view->_uiActivations());
    EXPECT_EQ(*view->_uiActivations(), (std::map<std::string, std::string>{{"news", "theme://images/button.png"}}));
    EXPECT_EQ(*view->_uiDeactivations(), (std::set<std::string>{"disc", "friends"}));
    EXPECT_FALSE(view->_uiElement().contains("href"));
    EXPECT_FALSE(view->_uiElement().contains("yesnoconfirm"));
    EXPECT_TRUE(Logged("Didn't get the @ in the second part of the activation string"));
    EXPECT_TRUE(Logged("Didn't get -> in the replacement string in activation strings"));

    // A token set afterwards changes an update nothing; a new view sees it.
    services->activated.insert("silver");
    view->updateWithUIElement(element, nullptr, false);
    EXPECT_EQ(view->_uiDeactivations()->count("more"), 0u);
    EXPECT_EQ(Make(element, "tabs")->_uiDeactivations()->count("more"), 1u);
}

TEST_F(SkinnedViewTest, TabBadgesAddUpToTheIconBadgeUnlessSettingSevenSaysYes) {
    auto view = Make({{"type", "bar"}, {"news", "2"}, {"friends", "3"}}, "tabs");
    view->set_badgesEnabled(true);
    Draw(*view);
    EXPECT_EQ(services->applicationIconBadgeNumber(), 5);

    // The 9 is a marker: the tabs still add up to 5, so finding 9 after the draw shows that the
    // total was not written.
    services->setApplicationIconBadgeNumber(9);
    services->yesSettings = {7};
    // Asks for a new pass, so that an unchanged badge can't be put down to a draw that was
    // skipped.
    view->SetNeedsDisplay();
    Draw(*view);
    EXPECT_EQ(services->applicationIconBadgeNumber(), 9);

    services->yesSettings.clear();
    // Without a skin there are no tabs to count, yet the total of 0 is still written and replaces
    // the 9 from before.
    auto bare = std::make_shared<VLSkinnedView>(Json{{"type", "bar"}}, std::nullopt, Rect{0, 0, 10, 10}, nullptr, false);
    bare->set_badgesEnabled(true);
    Draw(*bare);
    EXPECT_EQ(services->applicationIconBadgeNumber(), 0);
}

// Badge values from the server are clamped to 0 .. INT_MAX, and so is their total; a negative one reads "0".
TEST_F(SkinnedViewTest, TabBadgesClampToZeroAndAboveWithoutOverflowing) {
    // Numbers and numeric strings are both taken. 1e300 becomes INT_MAX, and adding 3 stays there
    // instead of wrapping. The largest uint64 with -9000000000 is INT_MAX plus 0. Infinity counts
    // as 0, not as the maximum, and so does NaN. 2.9 is cut to 2, which with "1" makes 3.
    struct Case {
        Json news, friends;
        int total;
    } cases[] = {
        {1e300, "3", INT_MAX},
        {"99999999999999999999", 1, INT_MAX},
        {-1e300, "-5", 0},
        {-7, "4", 4},
        {uint64_t(18446744073709551615ull), int64_t(-9000000000), INT_MAX},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 0},
        {2.9, "1", 3},
    };
    // A new view for each case keeps one case's values out of the next; the message prints both
    // values, as the total alone would not tell which case failed.
    for (const auto& c : cases) {
        auto view = Make({{"type", "bar"}, {"news", c.news}, {"friends", c.friends}}, "tabs");
        view->set_badgesEnabled(true);
        Draw(*view);
        EXPECT_EQ(services->applicationIconBadgeNumber(), c.total) << c.news.dump() << " " << c.friends.dump();
    }
}

TEST_F(SkinnedViewTest, StretchyTextGrowsTheViewOnceAndAViewWithoutBackgroundStaysFinite) {
    std::string longText(400, 'a');
    // A space in each eighth place makes words of seven letters, so that the text can wrap into
    // lines.
    for (size_t i = 7; i < longText.size(); i += 8) longText[i] = ' ';
    auto view = Make({{"type", "story"}, {"story", longText}}, "story");
    view->updateFrameForContent();
    ASSERT_TRUE(view->_stretchyLabel());
    float grown = view->Frame().Height;
    float label = view->_stretchyLabel()->Frame().Height;
    EXPECT_GT(label, 20.0f);
    // The text starts 8 points down, and the skin leaves 50 - 20 - 8 = 22 points below its
    // 20-point label. That margin is kept, so the view's height is the label's plus 30.
    EXPECT_FLOAT_EQ(grown, 8 + label + (50 - 20 - 8));
    // Twice the text does not make the view grow a second time.
    view->updateWithUIElement({{"type", "story"}, {"story", longText + longText}}, nullptr, false);
    view->updateFrameForContent();
    EXPECT_FLOAT_EQ(view->Frame().Height, grown);
    // The answer is the skin's own 320 by 50, whatever size is offered and although the view has
    // grown.
    EXPECT_EQ(view->SizeThatFits({1000, 1000}), (Platform::UI::Size{320, 50}));

    // This skin has a text item but no background to take a size from. The frame must not become
    // NaN or infinite, and the origin and width must stay as given.
    Json skin = {{"items", Json::array({{{"id", "story"}, {"type", "stretchytext"}, {"x", 10}, {"y", 8}, {"w", 300}, {"h", 20}, {"size", 14}}})}};
    auto lone = std::make_shared<VLSkinnedView>(Json{{"story", "short"}}, skin, Rect{5, 6, 320, 40}, nullptr, false);
    lone->updateFrameForContent();
    Rect f = lone->Frame();
    EXPECT_TRUE(std::isfinite(f.X) && std::isfinite(f.Y) && std::isfinite(f.Height));
    EXPECT_EQ(f.X, 5);
    EXPECT_EQ(f.Width, 320);
}

TEST_F(SkinnedViewTest, TouchesOnTabsButtonsAndSwitches) {
    LinkWatch watch;
    RecordingDelegate delegate;
    // Across the bar, x 10 hits "news", 90 hits "friends" and 170 hits "more". The first and last
    // hold links, while "friends" holds only a number.
    auto view = Make({{"type", "bar"}, {"news", "https://x/news.cuid"}, {"more", "https://x/more.cuid"}, {"friends", 4}}, "tabs");
    view->setDelegate(&delegate);

    Touch(*view, 10, 10);  // a tab with a link
    ASSERT_EQ(watch.links.size(), 1u);
    EXPECT_EQ(watch.links[0].url, "https://x/news.cuid");
    // A tab's link carries "nostackpush" and a button's does not. The rectangle sent along is that
    // of the whole view, not of the touched tab.
    EXPECT_TRUE(watch.links[0].has("nostackpush"));
    EXPECT_EQ(watch.links[0].rect, "{{0, 0}, {320, 48}}");
    EXPECT_EQ(watch.links[0].skinnedView, view.get());
    // A touch that follows a link leaves no button depressed.
    EXPECT_FALSE(view->depressedButton());

    Touch(*view, 170, 10);  // a button with a link
    ASSERT_EQ(watch.links.size(), 2u);
    EXPECT_FALSE(watch.links[1].has("nostackpush"));

    Touch(*view, 90, 10);  // a tab without one: depressed, and the delegate hears of it
    EXPECT_EQ(view->depressedButton(), "friends");
    EXPECT_EQ(delegate.presses, (std::vector<std::string>{"friends/tab/"}));
    EXPECT_EQ(watch.links.size(), 2u);

    // A hidden button still reacts; without a value it goes to the delegate without changing the depressed tab.
    view->updateWithUIElement({{"type", "bar"}}, nullptr, false);
    view->setDisabledItem(std::string("more"));
    Touch(*view, 170, 10);
    // The element no longer has a value for "more", so the href reported here comes from the skin.
    EXPECT_EQ(delegate.presses.back(), "more/button/theme-more");
    EXPECT_EQ(view->depressedButton(), "friends");
}

TEST_F(SkinnedViewTest, SwitchRowsToggleTheirFormValueFromTenPointsOutside) {
    auto form = VLForm::makeFormModel();
    auto view = Make({{"type", "form_switch"}, {"formid", "news"}, {"label", "News"}}, "form_switch", form);
    // Making the row already stores a value, an int32 of 0, so the form has an entry even if the
    // switch is never touched.
    EXPECT_EQ((*form)["news"], VLValue(int32_t(0)));
    EXPECT_FALSE(view->depressedButton());
    Touch(*view, 255, 15);  // 5 points left of the switch (its box grows by 12)
    EXPECT_EQ((*form)["news"], VLValue(int32_t(1)));
    EXPECT_EQ(view->depressedButton(), "switch");
    // Both touches miss the switch itself but fall within the 12 points added around it, so the
    // value goes from 0 to 1 and back to 0.
    Touch(*view, 285, 44);  // 10 points below
    EXPECT_EQ((*form)["news"], VLValue(int32_t(0)));
    EXPECT_FALSE(view->depressedButton());

    // Without a form id the touch is reported and the next pass shows the switch off again.
    auto loose = Make({{"type", "form_switch"}, {"label", "News"}}, "form_switch", form);
    Touch(*loose, 280, 20);
    EXPECT_TRUE(Logged("no formid for form element when trying to save the form data"));
    Draw(*loose);
    EXPECT_FALSE(loose->depressedButton());
}

TEST_F(SkinnedViewTest, TextRowsFollowEveryKeystrokeAndPasswordRowsStartEmptyAndSecure) {
    auto form = VLForm::makeFormModel();
    (*form)["password"] = std::string("left over");
    auto name = Make({{"type", "form_textinput"}, {"formid", "name"}, {"formdefault", "Ann"}, {"flags", "emailkeyboard"}}, "form_textinput", form);
    // Making the row overwrites the "left over" value with an empty string, so an old password is
    // neither shown nor kept in the form.
    auto password = Make({{"type", "form_passwordinput"}, {"formid", "password"}}, "form_passwordinput", form);
    ASSERT_TRUE(name->_textField() && password->_textField());
    EXPECT_EQ(name->_textField()->Text(), "Ann");
    EXPECT_EQ(name->_textField()->GetKeyboardType(), Platform::UI::KeyboardType::EmailAddress);
    EXPECT_EQ(name->_textField()->Frame(), (Rect{114, 10, 192, 24}));
    EXPECT_EQ((*form)["password"], VLValue(std::string()));
    EXPECT_TRUE(password->_textField()->IsSecureTextEntry());

    std::vector<std::string> keyboard;
    // The empty name takes notices of any name, but only those sent by the name row. The list
    // therefore shows that row gaining focus and losing it to the password row, and nothing of the
    // password row's own focus.
    Platform::NotificationCenter::Default().AddObserver(this, "", name.get(), [&](const Platform::Notification& n) { keyboard.push_back(n.Name); });
    name->set_tableIndexPath(Platform::UI::IndexPath{0, 2});
    ASSERT_TRUE(name->_textField()->BecomeFirstResponder());
    // One key turns the default "Ann" into "Anne" in the form at once, with no need to press
    // return or leave the field.
    name->_textField()->InsertText("e");
    EXPECT_EQ((*form)["name"], VLValue(std::string("Anne")));
    ASSERT_TRUE(password->_textField()->BecomeFirstResponder());
    password->_textField()->InsertText("s3cret");
    EXPECT_EQ((*form)["password"], VLValue(std::string("s3cret")));
    EXPECT_EQ(password->_textField()->DisplayText().find("s3cret"), std::string::npos);
    password->_textField()->PressReturn();
    EXPECT_FALSE(password->_textField()->IsFirstResponder());
    EXPECT_EQ(keyboard, (std::vector<std::string>{"VL_KeyboardWillAppear", "VL_KeyboardWillDisappear"}));
    // The observer writes to a local list, so it has to be removed before that list goes out of
    // scope.
    Platform::NotificationCenter::Default().RemoveObserver(this);
    // All lines logged during the test are searched, so the typed password must not turn up in any
    // message.
    for (const auto& line : log) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(SkinnedViewTest, VideoLinksBecomeEscapedHttpsEmbedsOnlyWhenTheyAreAHostAndPath) {
    // The private scheme is replaced by https, "&" is written as "&amp;" because the link goes
    // into an HTML attribute, and the height 168.4 is cut to 168.
    auto page = VLSkinnedView::videoPageForLink("vellumin-uiwebview://www.example.com/v/abc123?fs=1&hl=en", 300, 168.4f);
    ASSERT_TRUE(page);
    EXPECT_NE(page->find("src=\"https://www.example.com/v/abc123?fs=1&amp;hl=en\""), std::string::npos);
    EXPECT_NE(page->find("width=\"300\" height=\"168\""), std::string::npos);
    // Refused are a quote with markup, which would end the attribute, a script address in place of
    // a host, nothing at all, a path without a host, and a host with a space in it.
    for (const char* bad : {"vellumin-uiwebview://evil.com/\"><script>x</script>", "vellumin-uiwebview://javascript:alert(1)",
                            "vellumin-uiwebview://", "vellumin-uiwebview:///path", "vellumin-uiwebview://a b/c"})
        EXPECT_FALSE(VLSkinnedView::videoPageForLink(bad, 10, 10)) << bad;
}

TEST_F(SkinnedViewTest, BadgeFontFittingAndABadgeWithoutHeight) {
    // No fitting size is found for a height of 500, so the font passed in comes back at its own 14
    // points and the failure is logged. A height of 0 gives no font at all.
    auto font = VLSkinnedItemRenderer::getFontForTargetFontHeight(500, std::string("8"), Platform::UI::Font::BoldSystemFont(14));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->PointSize, 14);
    EXPECT_TRUE(Logged("unable to resize font for badge"));
    EXPECT_FALSE(VLSkinnedItemRenderer::getFontForTargetFontHeight(0, std::string("8"), Platform::UI::Font::BoldSystemFont(14)));

    // A tab of no height: the badge is scaled to nothing and its text is not fitted.
    Json skin = {{"items", Json::array({{{"id", "news"}, {"type", "tab"}, {"x", 0}, {"y", 0}, {"w", 60}, {"h", 0}}})}};
    auto view = std::make_shared<VLSkinnedView>(Json{{"news", 3}}, skin, Rect{0, 0, 60, 10}, nullptr, false);
    view->set_badgesEnabled(true);
    Draw(*view);
    // The value still counts towards the icon badge although there is no room to draw it.
    EXPECT_EQ(services->applicationIconBadgeNumber(), 3);
}

TEST_F(SkinnedViewTest, CellsHighlightLinkedRowsOnPhonesAndReportTheirHeight) {
    auto linked = std::make_shared<VLSkinnedTableViewCell>(Json{{"type", "row"}, {"href", "x"}, {"text", "t"}}, Skin("row"), "row", nullptr, false, nullptr);
    // Selecting a row with an href lays a highlight over it at 0.4 alpha, and deselecting removes
    // that view again.
    linked->SetSelected(true, false);
    ASSERT_TRUE(linked->skinnedView());
    EXPECT_TRUE(linked->skinnedView()->_highlightView());
    EXPECT_FLOAT_EQ(linked->skinnedView()->_highlightView()->Alpha(), 0.4f);
    linked->SetSelected(false, false);
    EXPECT_FALSE(linked->skinnedView()->_highlightView());

    // Set before the cell is made, and left on for the cells that follow. The same linked row gets
    // no highlight on a pad.
    services->pad = true;
    auto onPad = std::make_shared<VLSkinnedTableViewCell>(Json{{"type", "row"}, {"href", "x"}}, Skin("row"), "row", nullptr, false, nullptr);
    onPad->SetSelected(true, false);
    EXPECT_FALSE(onPad->skinnedView()->_highlightView());

    auto plain = std::make_shared<VLSkinnedTableViewCell>(Json{{"type", "row"}}, Skin("row"), "row", nullptr, false, nullptr);
    // Without stretchy text the row is as high as its content view; with it, below, it must grow
    // past the story skin's 50 points.
    EXPECT_FLOAT_EQ(plain->determineHeightForRow(), plain->ContentView().Bounds().Height);
    std::string story(300, 'w');
    for (size_t i = 5; i < story.size(); i += 6) story[i] = ' ';
    auto tall = std::make_shared<VLSkinnedTableViewCell>(Json{{"type", "story"}, {"story", story}}, Skin("story"), "story", nullptr, false, nullptr);
    EXPECT_GT(tall->determineHeightForRow(), 50.0f);
}

TEST_F(SkinnedViewTest, TheLoadingOverlaysSpinnerSitsAt160By160) {
    VLTabLoadingView overlay(Rect{0, 0, 320, 480});
    ASSERT_TRUE(overlay._spinner());
    // 160 is half of the 320-point width, but half of the 480-point height would be 240: the
    // spinner sits at a fixed point, not in the middle.
    EXPECT_EQ(overlay._spinner()->Center(), (Platform::UI::Point{160, 160}));
    ASSERT_TRUE(overlay.BackgroundColor());
}

TEST_F(SkinnedViewTest, TheThemeSpinnerTurnsIn46DegreeStepsUntilStopped) {
    VLOriginActivityIndicatorView spinner(Rect{0, 0, 40, 40});
    ASSERT_TRUE(spinner._spinnerView());
    spinner.startAnimating();
    RunFor(0.35);
    // 46 degrees are 0.80285 radians, and three steps fit into 0.35 seconds.
    EXPECT_NEAR(spinner._angle(), 3 * 0.8028514559173915, 1e-5);
    spinner.stopAnimating();
    RunFor(0.5);
    // After stopping, the step under way is completed and no other follows, so half a second adds
    // one step and not several.
    EXPECT_NEAR(spinner._angle(), 4 * 0.8028514559173915, 1e-5);
    // Seven steps are 322 degrees, and an eighth would make 368. Past the full circle the angle
    // starts again at exactly 0, not at 8 degrees. Calling the end-of-animation handler directly
    // tests this without waiting for the turns.
    spinner.set_angle(float(7 * 0.8028514559173915));
    spinner.animationDidStop("origin", true);
    EXPECT_EQ(spinner._angle(), 0.0f);
}
