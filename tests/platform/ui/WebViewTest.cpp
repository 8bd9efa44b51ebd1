/*
 * Loads small pages into a WebView and checks their text, rectangles, links, pixels and delegate
 * events. The fixture writes a picture and a second page into a temporary folder, and the fixture
 * page is loaded with that folder as its base, so its relative names lead to those files. A load
 * is only queued by the call that asks for it: a test has to turn the run loop once before it
 * reads the result. The delegate records its calls as strings, so that a whole sequence is
 * compared at once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/Button.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/WebView.h"
#include "UiTestSupport.h"

namespace Platform::UI {
namespace {

// Keeps the calls in the order they come, so a missing, extra or misplaced event fails the
// comparison. A clicked link is recorded as "click ", any other navigation type as "load ".
class Loads : public WebViewDelegate {
public:
    std::vector<std::string> events;
    // The answer to the next question about a load. The question is recorded before the answer is
    // given, so a refused load still leaves its event.
    bool allow = true;
    bool WebViewShouldStartLoad(WebView&, const std::string& url, WebViewNavigationType type) override {
        events.push_back((type == WebViewNavigationType::LinkClicked ? "click " : "load ") + url);
        return allow;
    }
    void WebViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void WebViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
    void WebViewDidFailLoad(WebView&, const std::string&) override { events.push_back("fail"); }
};

class WebViews : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The process id keeps test processes that run side by side out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("ui-web-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // A 20 x 10 blue picture beside the page.
        std::vector<uint8_t> blue(20 * 10 * 4);
        // Only the blue and alpha bytes are written; red and green stay at the zero the vector
        // starts with.
        for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = 255, blue[i + 3] = 255;
        const auto png = Image::FromRgba(20, 10, blue.data())->PngData();
        // The temporary stream closes at the end of the statement, so the whole file is on disk
        // before a page asks for it.
        std::ofstream(folder / "blue.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        std::ofstream(folder / "next.html") << "<html><body><p>Second page</p></body></html>";
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        UiTest::TearDown();
    }
    // The view's content drawn alone, straight RGBA at one pixel a point.
    static std::vector<uint8_t> Pixels(View& v) {
        ImageContext canvas(v.Bounds().GetSize());
        // The colour is optional, and has to be painted before the content or it would cover it.
        if (v.BackgroundColor()) {
            canvas.Context().SetFillColor(*v.BackgroundColor());
            canvas.Context().FillRect(v.Bounds());
        }
        v.DisplayInto(canvas.Context());
        return canvas.MakeImage()->Rgba();
    }
    std::filesystem::path folder;
};

// The zero body margin brings the red box to the left edge, where the pixel scan at x = 5 crosses
// it. The title, the link, the picture and the embed each have their own check in the first two
// tests.
const char* const Page = R"(<html><head><title>Fixture page</title>
<style> body { margin: 0; color: #000; } h1 { font-size: 24px; } .box { background: #ff0000; height: 30px; } </style>
</head><body>
<h1>Hello</h1>
<p>Plain words <a href="next.html">follow me</a></p>
<div class="box"></div>
<img src="blue.png">
<embed id="ytplayer" src="http://example.invalid/v" width="120" height="60">
</body></html>)";

TEST_F(WebViews, APageRendersItsTextBoxesAndImagesToPixels) {
    auto web = std::make_shared<WebView>(Rect{0, 0, 320, 400});
    Loads loads;
    web->SetDelegate(&loads);
    Window::Top().AddSubview(web);
    web->LoadHTMLString(Page, "file://" + folder.string() + "/");
    EXPECT_TRUE(web->IsLoading());
    EXPECT_TRUE(loads.events.empty());  // loading ends on a later turn
    // One turn delivers both the start and the finish.
    RunLoop::Main().RunOne();
    EXPECT_EQ(loads.events, (std::vector<std::string>{"start", "finish"}));
    EXPECT_EQ(web->Title(), "Fixture page");
    EXPECT_GT(web->DocumentSize().Height, 100);
    const std::string text = web->PageText();
    EXPECT_NE(text.find("Hello"), std::string::npos);
    EXPECT_NE(text.find("follow"), std::string::npos);
    EXPECT_EQ(text.find("Fixture"), std::string::npos);  // the title is not page text

    const auto px = Pixels(*web);
    // Four bytes a pixel and 320 pixels a row, fractions cut off: (5, 2) starts at byte (2 * 320 +
    // 5) * 4 = 2580.
    auto at = [&](float x, float y) { return &px[(size_t(y) * 320 + size_t(x)) * 4]; };
    // Dark text where the heading was laid out.
    const Rect hello = web->RectOfText("Hello");
    ASSERT_FALSE(hello.IsNull());
    int dark = 0;
    // Each comparison adds 0 or 1. The alpha test keeps out transparent pixels, whose red byte may
    // be zero as well.
    for (float y = hello.Y; y < hello.MaxY(); ++y)
        for (float x = hello.X; x < hello.MaxX(); ++x) dark += at(x, y)[0] < 100 && at(x, y)[3] > 200;
    EXPECT_GT(dark, 20);
    // Below the paragraph: the red box across the page, then the blue picture.
    const Rect words = web->RectOfText("follow");
    bool red = false, blue = false;
    // Walks down one column and stops once both colours are met. The limit of 390 keeps the index
    // inside the 400 rows.
    for (float y = words.MaxY(); y < 390 && !(red && blue); ++y) {
        const uint8_t* p = at(5, y);
        red = red || (p[0] > 200 && p[1] < 50 && p[2] < 50);
        blue = blue || (p[2] > 200 && p[0] < 50 && p[1] < 50);
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(blue);

    // The plug-in shows as a plain button of the embed's size.
    ASSERT_EQ(web->Subviews().size(), 1u);
    auto* button = dynamic_cast<Button*>(web->Subviews()[0].get());
    // The cast gives null for another kind of view, and the assertion ends the test before the
    // pointer is used.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Bounds().GetSize(), (Size{120, 60}));
}

TEST_F(WebViews, ATappedLinkAsksTheDelegateAndLoadsThePageBeside) {
    auto web = std::make_shared<WebView>(Rect{0, 0, 320, 400});
    Loads loads;
    web->SetDelegate(&loads);
    Window::Top().AddSubview(web);
    web->LoadHTMLString(Page, "file://" + folder.string() + "/");
    RunLoop::Main().RunOne();
    const Rect link = web->RectOfText("follow");
    ASSERT_FALSE(link.IsNull());
    // The link comes back as the page wrote it, not joined to the base; a point off every link
    // gives an empty string.
    EXPECT_EQ(web->LinkAtPoint({link.MidX(), link.MidY()}), "next.html");
    EXPECT_EQ(web->LinkAtPoint({2, 2}), "");
    // Drops the events of the first load, so that only those of the tap are compared.
    loads.events.clear();
    loads.allow = false;
    Window::Top().RouteTouch(2, TouchPhase::Began, {link.MidX(), link.MidY()});
    Window::Top().RouteTouch(2, TouchPhase::Ended, {link.MidX(), link.MidY()});
    // After a refusal neither a start nor a finish follows the question.
    EXPECT_EQ(loads.events, (std::vector<std::string>{"click next.html"}));
    loads.allow = true;
    Window::Top().RouteTouch(3, TouchPhase::Began, {link.MidX(), link.MidY()});
    Window::Top().RouteTouch(3, TouchPhase::Ended, {link.MidX(), link.MidY()});
    // The allowed load also waits for a turn of the loop, and reads the second page the fixture
    // wrote.
    RunLoop::Main().RunOne();
    EXPECT_NE(web->PageText().find("Second page"), std::string::npos);
}

TEST_F(WebViews, LineBreaksAndBlocksStackTheText) {
    auto web = std::make_shared<WebView>(Rect{0, 0, 320, 400});
    web->LoadHTMLString("<p>alpha<br>beta</p><div>gamma</div>", "");
    RunLoop::Main().RunOne();
    const Rect a = web->RectOfText("alpha"), b = web->RectOfText("beta"), c = web->RectOfText("gamma");
    ASSERT_FALSE(a.IsNull() || b.IsNull() || c.IsNull());
    // The one point of slack lets neighbouring line boxes overlap slightly.
    EXPECT_GE(b.Y, a.MaxY() - 1);
    EXPECT_GE(c.Y, b.MaxY() - 1);
    EXPECT_EQ(a.X, b.X);
}

TEST_F(WebViews, OtherSchemesFailWithTheDelegate) {
    auto web = std::make_shared<WebView>(Rect{0, 0, 320, 400});
    Loads loads;
    web->SetDelegate(&loads);
    web->LoadRequest("https://example.invalid/");
    RunLoop::Main().RunOne();
    // No start is reported for such a load: the question is followed directly by the failure.
    EXPECT_EQ(loads.events, (std::vector<std::string>{"load https://example.invalid/", "fail"}));
}

}  // namespace
}  // namespace Platform::UI
