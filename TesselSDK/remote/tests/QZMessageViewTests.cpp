// Message cards: their layout in numbers, the label fonts, the flows driven by taps, the cases in
// which no card is made, and two cards as drawn against reviewed golden images (regenerate with
// TESSEL_UPDATE_GOLDEN=1 and look at them).

#include "TesselSDK/remote/tests/QZMessageUpdateFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "CoreData/NSManagedObjectContext.h"
#include "Foundation/NSLogCapture.h"
#include "TesselSDK/remote/files/QZAtomicFile.h"
#include "TesselSDK/remote/messages/QZMessageView.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "UIKit/testing/UIGoldenImage.h"
#include "UIKit/testing/UITestDriver.h"

namespace tessel {

namespace {

// Formats a rect as "(x, y, w, h)" with %g, so CGRectMake(9, 9, 136.5, 42) reads "(9, 9, 136.5,
// 42)"; the tests compare these strings so that a failure prints both frames in readable form.
std::string describe(CGRect r)
{
    // Four %g values plus separators fit well within 96 bytes; snprintf would cut anything longer
    // rather than overrun.
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

// Wraps words as the one-key dictionary {"text": words}, the text-run shape that the documents
// below nest under title, header, paragraph, bullets and button texts.
Value text(const char* words)
{
    return Value::dictionary({{"text", words}});
}

}  // namespace

// Adds a key, visible window to the update fixture, so that cards can be presented into it and the
// driver's taps and Escape presses reach them.
class QZMessageViewTest : public QZMessageUpdateTest {
protected:
    void SetUp() override
    {
        QZMessageUpdateTest::SetUp();
        window_ = UIWindow::window();
        window_->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Tears down in the reverse order of SetUp: the window is dropped before the base fixture
        // tears down.
        window_.reset();
        QZMessageUpdateTest::TearDown();
    }

    // A message of the main-queue context from its document, with a banner of 300 x 200 points
    // (at scale 2: 600 x 400 pixels) unless `banner` says otherwise.
    std::shared_ptr<QZMessage> message(Value document, std::optional<std::string> banner = std::nullopt)
    {
        auto context = manager()->contentPackManagedObjectContext();
        // The record is created through the class registry and cast to QZMessage before it is
        // filled from the document.
        auto record = std::dynamic_pointer_cast<QZMessage>(
            QZManagedObjectClass::classNamed("QZMessage")->createInManagedObjectContext(*context));
        // Every message gets the banner identifier "banner" before updateWithDictionary reads the
        // document.
        document.setObject("banner", "bannerImageIdentifier");
        record->updateWithDictionary(document);
        std::shared_ptr<NSError> error;
        // The record is saved before its banner file is written.
        EXPECT_TRUE(context->save(&error));
        Value::Data bytes;
        if (banner) {
            // A given banner is written byte for byte, such as "<html>" or the JPEG header built
            // in the load test.
            bytes.assign(banner->begin(), banner->end());
        } else {
            // The default banner is an opaque 300 x 200 point image at scale 2, filled blue with a
            // yellow 100 x 100 square from (100, 50) to (200, 150), which centres it in the 300 x
            // 200 area.
            UIGraphicsBeginImageContextWithOptions(CGSizeMake(300, 200), true, 2);
            UIColor::colorWithRed(0.25f, 0.45f, 0.7f, 1)->setFill();
            UIRectFill(CGRectMake(0, 0, 300, 200));
            UIColor::colorWithRed(0.95f, 0.8f, 0.3f, 1)->setFill();
            UIRectFill(CGRectMake(100, 50, 100, 100));
            // The PNG is taken from the current image context, so it must be encoded before that
            // context is ended.
            bytes = *UIImagePNGRepresentation(UIGraphicsGetImageFromCurrentImageContext());
            UIGraphicsEndImageContext();
        }
        // The banner is written to the record's own banner path, where the card later loads it.
        EXPECT_TRUE(QZWriteFileAtomically(record->bannerImagePath(), bytes));
        return record;
    }

    // A solidBody split-button card with a header, a paragraph, two bullets and both button texts;
    // with a title it yields five labels, and without one it yields four.
    Value solidDocument(bool withTitle = true)
    {
        Value document = Value::dictionary({{"identifier", "m1"},
                                            {"layoutStyle", "solidBody"},
                                            {"isSplitButton", true},
                                            {"showsNewBanner", true},
                                            {"action", "{\"action\":\"open\"}"},
                                            {"header", text("Frames and stickers")},
                                            {"paragraph", text("Two new packs are waiting for you in the store.")},
                                            {"bullets", Value::array({text("Twelve frames"), text("Forty stickers")})},
                                            {"actionButtonText", text("Show me")},
                                            {"dismissButtonText", text("Later")}});
        // setObject takes the value first and the key second, as it does throughout these tests.
        if (withTitle) document.setObject(text("New in Tessel"), "title");
        return document;
    }

    // An overlay card with a title, a paragraph and only a dismiss text; the tests expect it to
    // have no action button and no flag.
    Value overlayDocument()
    {
        return Value::dictionary({{"identifier", "m2"},
                                  {"layoutStyle", "overlay"},
                                  {"action", "{\"action\":\"open\"}"},
                                  {"title", text("Tessel turns ten")},
                                  {"paragraph", text("A year of new frames, one every month.")},
                                  {"dismissButtonText", text("Celebrate")}});
    }

    // Collects the QZMessageLabel subviews in subview order, which the tests read as top-to-bottom
    // order: title, header, paragraph, then bullets.
    std::vector<std::shared_ptr<QZMessageLabel>> labels(UIView& body)
    {
        std::vector<std::shared_ptr<QZMessageLabel>> found;
        for (const auto& view : body.subviews())
            if (auto label = std::dynamic_pointer_cast<QZMessageLabel>(view)) found.push_back(label);
        return found;
    }
    // Collects the image-view subviews, which are the panels drawn behind the labels.
    std::vector<std::shared_ptr<UIImageView>> panels(UIView& body)
    {
        std::vector<std::shared_ptr<UIImageView>> found;
        for (const auto& view : body.subviews())
            if (auto panel = std::dynamic_pointer_cast<UIImageView>(view)) found.push_back(panel);
        return found;
    }

    // The driver advances animation time and delivers taps and Escape presses to the window.
    UITestDriver driver_;
    std::shared_ptr<UIWindow> window_;
};

TEST_F(QZMessageViewTest, ASolidBodyCardStacksItsLabelsOnTwoPanels)
{
    auto card = QZMessageView::messageViewWithMessage(message(solidDocument()));
    ASSERT_NE(card, nullptr);
    UIView& body = *card->bodyView();
    auto stacked = labels(body);
    ASSERT_EQ(stacked.size(), 5u);
    // o is where the title's panel ends less 5: the title starts at 10, then its height, then a
    // 5-point gap. The second panel begins at l = o + 5, and the header sits 5 below that. For a
    // 21-point title: o = 36, l = 41, and the header is at 46.
    const CGFloat o = 10 + stacked[0]->frame().size.height + 5;
    const CGFloat l = o + 5;
    EXPECT_EQ(stacked[0]->frame().origin.y, 10) << "title";
    EXPECT_EQ(stacked[1]->frame().origin.y, l + 5) << "header";
    for (std::size_t i = 2; i < stacked.size(); ++i)
        EXPECT_EQ(stacked[i]->frame().origin.y, CGRectGetMaxY(stacked[i - 1]->frame()) + 5) << i;
    // The body ends 5 points below the last bullet, and that value is also the body height.
    const CGFloat final = CGRectGetMaxY(stacked.back()->frame()) + 5;
    auto behind = panels(body);
    ASSERT_EQ(behind.size(), 2u);
    // The two panels are the first two subviews, so each label, added after them, is drawn on top.
    EXPECT_EQ(body.subviews()[0], behind[0]);
    EXPECT_EQ(body.subviews()[1], behind[1]) << "both panels behind the labels";
    EXPECT_EQ(describe(behind[1]->frame()), describe(CGRectMake(0, 0, 300, o + 5))) << "the title's panel";
    EXPECT_EQ(describe(behind[0]->frame()), describe(CGRectMake(0, l, 300, final - l)));
    EXPECT_EQ(card->bodyHeight(), final);

    // The offered size is ignored. The width is the banner's 300, and the height is 200 for the
    // banner, plus 60 for the button row (9 + 42 + 9), plus the body.
    EXPECT_TRUE(CGSizeEqualToSize(card->sizeThatFits(CGSizeMake(1, 1)), CGSizeMake(300, 260 + final)));
    card->sizeToFit();
    card->layoutIfNeeded();
    // The body starts just below the banner, at y 200.
    EXPECT_EQ(describe(card->bodyView()->frame()), describe(CGRectMake(0, 200, 300, final)));
    // The split buttons share 300 points with 9-point margins on both sides and between them: (300
    // − 3 × 9) / 2 = 136.5 each, so the action button starts at 9 + 136.5 + 9 = 154.5.
    EXPECT_EQ(describe(card->dismissButton()->frame()), describe(CGRectMake(9, 9, 136.5, 42)));
    EXPECT_EQ(describe(card->actionButton()->frame()), describe(CGRectMake(154.5, 9, 136.5, 42)));
    ASSERT_NE(card->flagView(), nullptr);
    // The "new" flag starts 4 points to the left of the card's edge, so it sticks out past it.
    EXPECT_TRUE(CGPointEqualToPoint(card->flagView()->frame().origin, CGPointMake(-4, 7)));

    // A bullet: its dot at 13, 8 wide; its text from 34, the width less 47.
    auto bullet = stacked.back();
    bullet->layoutIfNeeded();
    // The dot takes 13 to 21, and the text starts at 34 and is 253 wide. That ends it at 287,
    // which leaves 13 points on the right as well.
    EXPECT_EQ(bullet->bulletView()->frame().origin.x, 13);
    EXPECT_EQ(bullet->bulletView()->frame().size.width, 8);
    EXPECT_EQ(bullet->label()->frame().origin.x, 34);
    EXPECT_EQ(bullet->label()->frame().size.width, 300 - 47);
    EXPECT_EQ(bullet->textWidthAfterPadding(), 300 - 47);
    // The title is centred; the header and the labels below it are left-aligned.
    EXPECT_EQ(stacked[0]->label()->textAlignment(), NSTextAlignmentCenter);
    EXPECT_EQ(stacked[1]->label()->textAlignment(), NSTextAlignmentLeft);
}

TEST_F(QZMessageViewTest, WithoutATitleOnePanelAndOverlayCardsAreBannerHigh)
{
    auto untitled = QZMessageView::messageViewWithMessage(message(solidDocument(false)));
    ASSERT_NE(untitled, nullptr);
    auto stacked = labels(*untitled->bodyView());
    ASSERT_EQ(stacked.size(), 4u);
    // Without a title, the first label (the header) starts 5 points down instead of 10, and a
    // single panel from y 0 sits behind all the labels.
    EXPECT_EQ(stacked[0]->frame().origin.y, 5);
    auto behind = panels(*untitled->bodyView());
    ASSERT_EQ(behind.size(), 1u);
    EXPECT_EQ(behind[0]->frame().origin.y, 0);

    auto overlay = QZMessageView::messageViewWithMessage(message(overlayDocument()));
    ASSERT_NE(overlay, nullptr);
    // An overlay card is 300 x 260: the banner plus the 60-point button row. Its body lies over
    // the banner and adds no height.
    EXPECT_TRUE(CGSizeEqualToSize(overlay->sizeThatFits(CGSizeZero), CGSizeMake(300, 260)));
    overlay->sizeToFit();
    overlay->layoutIfNeeded();
    EXPECT_EQ(CGRectGetMaxY(overlay->bodyView()->frame()), 200) << "the box ends where the banner does";
    // A lone dismiss button spans the row less its two margins: 300 − 2 × 9 = 282.
    EXPECT_EQ(describe(overlay->dismissButton()->frame()), describe(CGRectMake(9, 9, 282, 42)));
    EXPECT_EQ(overlay->actionButton(), nullptr);
    EXPECT_EQ(overlay->flagView(), nullptr);
}

TEST_F(QZMessageViewTest, LabelFontsFollowTheTypeUnlessTheRunSetsASize)
{
    // Each case gives a label type, the run's dictionary, the expected point size and whether the
    // font is bold.
    struct Case {
        QZMessageLabelType type;
        Value run;
        CGFloat size;
        bool bold;
    };
    const Case cases[] = {
        {QZMessageLabelTypeTitle, text("a"), 17, true},
        {QZMessageLabelTypeOverlayTitle, text("a"), 17, true},
        {QZMessageLabelTypeHeader, text("a"), 14, true},
        {QZMessageLabelTypeParagraph, text("a"), 14, false},
        {QZMessageLabelTypeBullet, text("a"), 14, false},
        {QZMessageLabelTypeParagraph, Value::dictionary({{"text", "a"}, {"fontSize", 20}}), 20, false},
        {QZMessageLabelTypeParagraph, Value::dictionary({{"text", "a"}, {"fontSize", 20}, {"isBold", true}}), 20, true},
        // Sizes from the service stay within 8 to 72; one that cannot be drawn takes the type's.
        {QZMessageLabelTypeParagraph, Value::dictionary({{"text", "a"}, {"fontSize", 60000}}), 72, false},
        {QZMessageLabelTypeParagraph, Value::dictionary({{"text", "a"}, {"fontSize", 2}}), 8, false},
        {QZMessageLabelTypeHeader, Value::dictionary({{"text", "a"}, {"fontSize", -5}}), 14, true},
    };
    // Each run is a QZMessageText record created in the same context and filled from the case's
    // dictionary; it is never saved.
    auto context = manager()->contentPackManagedObjectContext();
    for (const Case& c : cases) {
        auto run = std::dynamic_pointer_cast<QZMessageText>(
            QZManagedObjectClass::classNamed("QZMessageText")->createInManagedObjectContext(*context));
        run->updateWithDictionary(c.run);
        // Each label is made 300 points wide, the same width as the cards.
        auto label = QZMessageLabel::labelWithType(c.type, *run, 300);
        SCOPED_TRACE(static_cast<int>(c.type));
        EXPECT_EQ(label->defaultFont()->pointSize(), c.size);
        // Boldness is checked by comparing the font's name with the system font, bold or regular,
        // at the expected size.
        EXPECT_EQ(label->defaultFont()->fontName(),
                  (c.bold ? UIFont::boldSystemFontOfSize(c.size) : UIFont::systemFontOfSize(c.size))->fontName());
        // A run with no colour key draws in white.
        EXPECT_TRUE(label->label()->textColor()->isEqual(*UIColor::whiteColor())) << "white without a colour";
    }
}

TEST_F(QZMessageViewTest, ATallerTranslationShrinksItsFontNeverBelowEight)
{
    // A bundle whose Portuguese table makes one paragraph three times as long, another thirty.
    const std::string bundle = sandbox.mainBundlePath() + "/TesselSDKResources.bundle";
    std::filesystem::remove_all(bundle);  // the fixture's links, not what they point at
    // The real resources are copied in so that the Portuguese table can be appended to without
    // changing the source bundle.
    std::filesystem::copy(TESSEL_SDK_RESOURCES_BUNDLE_DIR, bundle, std::filesystem::copy_options::recursive);
    const std::string english = "Two new packs are waiting for you in the store.";
    std::string three, thirty;
    // The first three sentences go into three and the other 27 into thirty; appending three then
    // brings thirty to 30 sentences.
    for (int i = 0; i < 30; ++i) (i < 3 ? three : thirty) += "Dois pacotes novos esperam por voce na loja. ";
    thirty += three;
    // Appends two entries: the English paragraph maps to three sentences, and the bullet "Forty
    // stickers" maps to thirty.
    std::ofstream(bundle + "/pt.lproj/Localizable.strings", std::ios::app)
        << "\n\"" << english << "\" = \"" << three << "\";\n\"Forty stickers\" = \"" << thirty << "\";\n";
    // Resources are unloaded so that the next lookup reads the appended table, and Portuguese is
    // then made the preferred language.
    QZSDKResources::unloadResources();
    PlatformSettings::setPreferredLanguages({"pt"});

    auto card = QZMessageView::messageViewWithMessage(message(solidDocument()));
    ASSERT_NE(card, nullptr);
    auto stacked = labels(*card->bodyView());
    ASSERT_EQ(stacked.size(), 5u);
    // Labels in order: 0 title, 1 header, 2 paragraph, 3 "Twelve frames", 4 "Forty stickers".
    const CGFloat paragraph = stacked[2]->label()->font()->pointSize();
    EXPECT_LT(paragraph, 14);
    EXPECT_GE(paragraph, 8);
    EXPECT_EQ(stacked[2]->label()->text(), three);
    EXPECT_EQ(stacked[4]->label()->font()->pointSize(), 8) << "a text that never fits stops at 8";
    EXPECT_EQ(stacked[3]->label()->font()->pointSize(), 14) << "untranslated text keeps its font";
    // The label keeps the English text's height whatever its font.
    EXPECT_EQ(stacked[2]->frame().size.height, stacked[2]->sizeThatFits(CGSizeZero).height);
}

TEST_F(QZMessageViewTest, NoCardForAnUnknownStyleOrABannerThatDoesNotLoad)
{
    // A JPEG header claiming 10000 x 7000 pixels, beyond what a downloaded image may be.
    std::string huge = "\xFF\xD8\xFF\xC0";
    // The length 17 is given explicitly because these bytes contain zeros, which would end a C
    // string early.
    huge += std::string("\x00\x11\x08\x1B\x58\x27\x10\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 17);
    huge += "\xFF\xD9";
    struct Case {
        const char* name;
        Value document;
        std::optional<std::string> banner;
        const char* logged;
    };
    // The same solid document with an unrecognised layout style.
    Value unknown = solidDocument();
    unknown.setObject("carousel", "layoutStyle");
    const Case cases[] = {
        {"unknown style", unknown, std::nullopt, "expected non-nil message class"},
        {"banner not an image", solidDocument(), std::string("<html>"), "does not load"},
        {"banner too large", solidDocument(), huge, "does not load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh log capture for each case checks both the factory's name and the reason it
        // logged.
        NSLogCapture log;
        EXPECT_EQ(QZMessageView::messageViewWithMessage(message(c.document, c.banner)), nullptr);
        EXPECT_TRUE(log.contains("+[QZMessageView messageViewWithMessage:]"));
        EXPECT_TRUE(log.contains(c.logged));
    }
    auto missing = message(solidDocument());
    // Deleting the banner after it has been written also yields no card; this case makes no check
    // on the log.
    std::filesystem::remove(missing->bannerImagePath());
    EXPECT_EQ(QZMessageView::messageViewWithMessage(missing), nullptr);
    // No card came into being, so the session saw no presentation event.
    EXPECT_EQ(session->events.size(), 0u) << "nothing is presented";
}

TEST_F(QZMessageViewTest, TheButtonsWorkByTapsOnceTheCardHasComeIn)
{
    // Two rounds on the same card: first tapping the action button, then tapping the dismiss
    // button.
    for (const bool action : {true, false}) {
        SCOPED_TRACE(action ? "action" : "dismiss");
        // Events from the previous round are cleared, so each round counts only its own.
        session->events.clear();
        auto record = message(solidDocument());
        const std::string banner = record->bannerImagePath();
        auto card = QZMessageView::messageViewWithMessage(record);
        ASSERT_NE(card, nullptr);
        const auto before = window_->subviews();
        std::vector<std::string> heard;
        bool attachedWhenHeard = false;
        std::weak_ptr<QZMessageView> weakCard = card;
        // The block captures the card weakly, so it does not keep the card alive; when it runs, it
        // locks the card to record whether the card still had a superview.
        card->setActionBlock([&, weakCard](const std::string& text) {
            heard.push_back(text);
            auto held = weakCard.lock();
            attachedWhenHeard = held && held->superview() != nullptr;
        });
        card->presentInView(window_);
        // After the local reference is dropped, the card lives only as long as the presentation
        // holds it.
        card.reset();
        const char* title = action ? "Show me" : "Later";
        // During the entrance no button hears a tap on it.
        driver_.advance(0.1);
        auto button = UITestDriver::visibleViewWithLabel(title);
        ASSERT_NE(button, nullptr);
        driver_.tap(*button);
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(session->events.size(), 1u) << "only the card's presentation";
        // A further 0.15 seconds brings the total to 0.25, after which the tap is taken.
        driver_.advance(0.15);
        // tapViewWithLabel reports whether a visible view with that label was found and tapped.
        ASSERT_TRUE(driver_.tapViewWithLabel(title));
        std::vector<std::string> names;
        for (const auto& [name, attributes] : session->events) names.push_back(name);
        // Event names are the message identifier followed by what happened, in the order they
        // occurred.
        EXPECT_EQ(names,
                  (std::vector<std::string>{"m1 Presented", action ? "m1 Action Pressed" : "m1 Dismiss Pressed"}));
        if (action) {
            // The action block receives the document's action string exactly as stored.
            EXPECT_EQ(heard, (std::vector<std::string>{"{\"action\":\"open\"}"}));
            EXPECT_TRUE(attachedWhenHeard) << "the block runs while the card leaves";
        } else {
            EXPECT_TRUE(heard.empty()) << "dismissing never calls the block";
        }
        // Right after the tap, the record already reports its assets as removed.
        EXPECT_TRUE(record->assetsRemoved());
        // Another 0.25 seconds lets the exit finish.
        driver_.advance(0.25);
        EXPECT_EQ(window_->subviews(), before) << "card and dimmer are gone";
        EXPECT_EQ(heard.size(), action ? 1u : 0u);
        // The banner goes on a worker: the next round's message m1 writes its banner at the same
        // place once this one is gone, not before.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::filesystem::exists(banner) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(std::filesystem::exists(banner)) << "the banner is still there";
    }
}

// A desktop's Escape dismisses the card as its dismiss button does, once.
TEST_F(QZMessageViewTest, EscapeDismissesTheCard)
{
    session->events.clear();
    auto record = message(solidDocument());
    auto card = QZMessageView::messageViewWithMessage(record);
    ASSERT_NE(card, nullptr);
    const auto before = window_->subviews();
    bool heard = false;
    card->setActionBlock([&](const std::string&) { heard = true; });
    card->presentInView(window_);
    // The full 0.25-second entrance runs first, so the Escape press is not ignored.
    driver_.advance(0.25);
    EXPECT_TRUE(driver_.pressEscape());
    // The second press returns false: a leaving card no longer takes Escape.
    EXPECT_FALSE(driver_.pressEscape()) << "answered again while leaving";
    std::vector<std::string> names;
    for (const auto& [name, attributes] : session->events) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"m1 Presented", "m1 Dismiss Pressed"}));
    // Escape records a dismiss and, like the dismiss button, does not call the action block.
    EXPECT_FALSE(heard);
    driver_.advance(0.25);
    EXPECT_EQ(window_->subviews(), before) << "card and dimmer are gone";
}

TEST_F(QZMessageViewTest, CardsAsDrawn)
{
    struct Case {
        const char* golden;
        Value document;
    };
    const Case cases[] = {{"message_card_solid.png", solidDocument()}, {"message_card_overlay.png", overlayDocument()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // A fixed 320 x 480 mid-grey host keeps each snapshot the same size and background as its
        // golden image.
        auto host = UIView::viewWithFrame(CGRectMake(0, 0, 320, 480));
        host->setBackgroundColor(UIColor::colorWithWhite(0.5f, 1));
        auto card = QZMessageView::messageViewWithMessage(message(c.document));
        ASSERT_NE(card, nullptr);
        card->presentInView(host);
        // After 0.25 seconds the entrance is over, so the snapshot shows the card at rest.
        driver_.advance(0.25);
        auto image = UIViewSnapshot(*host);
        ASSERT_TRUE(image);
        // The snapshot is compared with the golden image; the temporary directory receives the
        // comparison's output files.
        UIGoldenOutcome outcome = UICompareWithGolden(
            image->CGImage(), std::string(TESSEL_REMOTE_GOLDEN_DIR) + "/" + c.golden, ::testing::TempDir());
        // When the golden image was rewritten, there is nothing left to compare.
        if (outcome.updated) continue;
        EXPECT_TRUE(outcome.matches) << outcome.message;
    }
}

// A service paragraph of twenty thousand characters: the card is made, drawn and on the screen at
// once, its paragraph cut with an ellipsis to a third of the screen, its type untouched; the text is
// drawn (white glyphs over the dark panel). Before, the card took minutes: a shadow blurred over
// the whole tall label for every line, and the whole paragraph laid out again at every step.
TEST_F(QZMessageViewTest, AParagraphLongerThanTheScreenIsCutAndTheCardStillDraws)
{
    std::string words;
    while (words.size() < 20000) words += "Frames, stickers and new effects for every photo. ";
    Value document = solidDocument();
    document.setObject(text(words.c_str()), "paragraph");
    const CGRect screen = UIScreen::mainScreen()->bounds();
    auto host = UIView::viewWithFrame(screen);
    host->setBackgroundColor(UIColor::colorWithWhite(0.5f, 1));
    auto card = QZMessageView::messageViewWithMessage(message(document));
    ASSERT_NE(card, nullptr);
    auto stacked = labels(*card->bodyView());
    ASSERT_EQ(stacked.size(), 5u);
    const auto& paragraph = stacked[2];
    const std::string& shown = paragraph->label()->text();
    // Three bytes are needed at the least: the ellipsis U+2026 takes three bytes in UTF-8.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_LT(shown.size(), 6000u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
    // Everything before the ellipsis must be the paragraph's own beginning, unchanged.
    EXPECT_EQ(words.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << "the start, as it was";
    // The cut paragraph keeps its type's 14-point font rather than shrinking.
    EXPECT_EQ(paragraph->label()->font()->pointSize(), 14);
    // The one point added allows for rounding of the label's height.
    EXPECT_LE(paragraph->frame().size.height, UIScreen::mainScreen()->bounds().size.height / 3 + 1);

    card->presentInView(host);
    driver_.advance(0.25);
    auto image = UIViewSnapshot(*host);
    ASSERT_TRUE(image);
    // Light pixels inside the paragraph's frame on the card: its glyphs.
    const CGRect frame = paragraph->convertRectToView(paragraph->bounds(), host.get());
    const CGRect visible = CGRectIntersection(frame, host->bounds());
    ASSERT_FALSE(CGRectIsEmpty(visible));
    CGImageRef cg = image->CGImage();
    const std::size_t width = CGImageGetWidth(cg), height = CGImageGetHeight(cg);
    const std::uint8_t* pixels = CGImageGetBytes(cg);
    const std::size_t row = CGImageGetBytesPerRow(cg);
    // Points are converted to pixels by the snapshot's width over the host's; for example, 640
    // pixels over 320 points gives scale 2.
    const CGFloat scale = CGFloat(width) / host->bounds().size.width;
    std::size_t light = 0, all = 0;
    for (std::size_t y = std::size_t(CGRectGetMinY(visible) * scale);
         y < std::size_t(CGRectGetMaxY(visible) * scale) && y < height; ++y)
        for (std::size_t x = std::size_t(CGRectGetMinX(visible) * scale);
             x < std::size_t(CGRectGetMaxX(visible) * scale) && x < width; ++x) {
            // Pixels are read as 4 bytes each; a pixel whose first three channels all exceed 200
            // counts as light.
            const std::uint8_t* p = pixels + y * row + x * 4;
            light += p[0] > 200 && p[1] > 200 && p[2] > 200;
            ++all;
        }
    // More than 2% of the frame's pixels must be light for the paragraph's text to count as drawn.
    EXPECT_GT(double(light), 0.02 * double(all)) << "no text drawn in the paragraph";
}

// Banner, title, header and bullets around a long paragraph: the paragraph takes the room the
// others leave, so the whole card, its buttons included, lies on the screen. Before, the paragraph
// took its third of the screen whatever else the card held, and the buttons went off the bottom.
TEST_F(QZMessageViewTest, ALongParagraphLeavesTheCardAndItsButtonsOnTheScreen)
{
    std::string words;
    while (words.size() < 20000) words += "Frames, stickers and new effects for every photo. ";
    // Four bullets, for a card holding more besides the paragraph.
    Value moreBullets = Value::array({});
    for (const char* bullet : {"Twelve frames", "Forty stickers", "Six effects", "A new font"})
        moreBullets.addObject(text(bullet));
    struct Case {
        const char* name;
        bool withTitle;
        Value bullets;
    };
    // A null bullets value keeps solidDocument's two bullets.
    const Case cases[] = {{"title and two bullets", true, Value()},
                          {"no title", false, Value()},
                          {"title and four bullets", true, moreBullets}};
    const CGRect screen = UIScreen::mainScreen()->bounds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value document = solidDocument(c.withTitle);
        document.setObject(text(words.c_str()), "paragraph");
        if (!c.bullets.isNull()) document.setObject(c.bullets, "bullets");
        auto host = UIView::viewWithFrame(screen);
        auto card = QZMessageView::messageViewWithMessage(message(document));
        ASSERT_NE(card, nullptr);
        card->presentInView(host);
        driver_.advance(0.25);
        const CGRect frame = card->frame();
        // The card's frame, as well as its button row converted into host coordinates, must lie
        // wholly within the screen-sized host.
        EXPECT_TRUE(CGRectContainsRect(host->bounds(), frame)) << describe(frame);
        const CGRect buttons =
            card->buttonContainerView()->convertRectToView(card->buttonContainerView()->bounds(), host.get());
        EXPECT_TRUE(CGRectContainsRect(host->bounds(), buttons)) << describe(buttons);
        auto stacked = labels(*card->bodyView());
        bool cut = false;
        // The loop finds the paragraph label by its type and checks that its text ends with the
        // three-byte ellipsis.
        for (const auto& label : stacked)
            if (label->type() == QZMessageLabelTypeParagraph) {
                const std::string& shown = label->label()->text();
                cut = shown.size() >= 3 && shown.substr(shown.size() - 3) == "\u2026";
            }
        EXPECT_TRUE(cut) << "the paragraph was not cut";
    }
}

}  // namespace tessel
