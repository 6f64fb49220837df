// The mail composer presented over a screen and driven by taps: what it shows, what its delegate
// hears, and what reaches the outbox.
#include "Foundation/PlatformSettings.h"
#include "MessageUI/MFMailComposeViewController.h"
#include "UIKit/UIWindow.h"
#include "UIKit/testing/UITestDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace tessel {

namespace {

// Records each result and checks that no error came with it, since none of these tests expects
// Failed.
struct RecordingMailDelegate : MFMailComposeViewControllerDelegate {
    std::vector<MFMailComposeResult> results;
    // Set to false to see that the composer stays presented without its delegate's dismissal.
    bool dismisses = true;
    void mailComposeControllerDidFinishWithResultError(MFMailComposeViewController* composer,
                                                       MFMailComposeResult result,
                                                       const std::shared_ptr<NSError>& error) override
    {
        EXPECT_FALSE(error);
        results.push_back(result);
        if (dismisses) composer->dismissViewControllerAnimated(true);
    }
};

// A PATH holding only a folder of our own, with a stand-in xdg-email that writes its arguments,
// one a line, to a file and then renames it into place; or with none.
struct DesktopMailProgram {
    explicit DesktopMailProgram(bool present)
    {
        char pattern[] = "/tmp/mf_mail_test.XXXXXX";
        dir = mkdtemp(pattern);
        if (present) {
            // The script writes each argument on its own line to args.part and then moves it to
            // args, so arguments() never reads a half-written file.
            std::ofstream(dir + "/xdg-email")
                << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << dir << "/args.part' && /bin/mv '" << dir << "/args.part' '"
                << dir << "/args'\n";
            // owner_all includes execute, which desktopMailProgram's access(X_OK) check needs.
            std::filesystem::permissions(dir + "/xdg-email", std::filesystem::perms::owner_all);
        }
        const char* was = std::getenv("PATH");
        previousPath = was ? was : "";
        // PATH holds only this folder, so no other xdg-email can be found; the destructor restores
        // it, and an unset PATH comes back set but empty.
        setenv("PATH", dir.c_str(), 1);
    }
    ~DesktopMailProgram()
    {
        setenv("PATH", previousPath.c_str(), 1);
        std::filesystem::remove_all(dir);
    }
    // What the program was given, once it has run (at most 30 s).
    std::vector<std::string> arguments() const
    {
        const std::string path = dir + "/args";
        // 3000 waits of 10 ms make the 30 s limit; if the file never appears, the result is empty.
        for (int i = 0; i < 3000 && !std::filesystem::exists(path); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string dir;
    std::string previousPath;
};

class MFMailComposeViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The outbox is shared by the whole process, so each test starts with it empty.
        MFMailComposeViewController::clearOutbox();
        // Nothing leaves the process unless a test asks for the desktop's mail program.
        PlatformSettings::setCanSendMail(true);
        window_->setRootViewController(host_);
        window_->makeKeyAndVisible();
    }
    // Clears the setting so the next test starts without one.
    void TearDown() override { PlatformSettings::reset(); }

    std::shared_ptr<MFMailComposeViewController> present()
    {
        auto composer = UIViewController::make<MFMailComposeViewController>();
        composer->setMailComposeDelegate(delegate_);
        composer->setSubject("Photo Editor Feedback");
        composer->setToRecipients({"feedback@example.com", "second@example.com"});
        // The br tags make the shown body "\n\nPlease type above the line.\nSDK Version: 3.3.11".
        composer->setMessageBody("<br/><br/>Please type above the line.<br/>SDK Version: 3.3.11", true);
        host_->presentViewController(composer, true);
        // Advances time past the presentation's animation.
        driver_.advance(0.4);
        return composer;
    }

    UITestDriver driver_;
    std::shared_ptr<UIWindow> window_ = UIWindow::window();
    std::shared_ptr<UIViewController> host_ = UIViewController::make();
    std::shared_ptr<RecordingMailDelegate> delegate_ = std::make_shared<RecordingMailDelegate>();
};

TEST_F(MFMailComposeViewControllerTest, MailCanBeSentOnlyWhereAnAccountIsSetUp)
{
    // No mail program on the PATH: none, unless the setting says so.
    PlatformSettings::reset();
    // PATH now holds only an empty folder, so canSendMail depends on the setting alone.
    const DesktopMailProgram none(false);
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
    PlatformSettings::setCanSendMail(true);
    EXPECT_TRUE(MFMailComposeViewController::canSendMail());
    PlatformSettings::reset();
    // With the setting cleared, the answer comes from the PATH lookup again.
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
}

// On a desktop with xdg-email, Send hands it the message as text; the setting, when a test sets
// it, keeps the message in the process.
TEST_F(MFMailComposeViewControllerTest, SendHandsTheMessageToTheDesktopMailProgram)
{
    PlatformSettings::reset();
    const DesktopMailProgram program(true);
    EXPECT_TRUE(MFMailComposeViewController::canSendMail());
    EXPECT_EQ(MFMailComposeViewController::desktopMailProgram(), program.dir + "/xdg-email");
    present();
    ASSERT_TRUE(driver_.tapViewWithLabel("Send"));
    EXPECT_EQ(delegate_->results, std::vector<MFMailComposeResult>{MFMailComposeResultSent});
    // The script prints one argument a line, so the body's newlines split it into "", "" and its
    // two text lines; "--" comes before the recipients.
    EXPECT_EQ(program.arguments(),
              (std::vector<std::string>{"--utf8", "--subject", "Photo Editor Feedback", "--body", "", "",
                                        "Please type above the line.", "SDK Version: 3.3.11", "--",
                                        "feedback@example.com", "second@example.com"}));
}

TEST_F(MFMailComposeViewControllerTest, ShowsTheComposedMessageAndSendsItToTheOutbox)
{
    auto composer = present();
    EXPECT_EQ(host_->presentedViewController(), composer);
    const MFMailMessage& message = composer->message();
    EXPECT_EQ(message.subject, "Photo Editor Feedback");
    EXPECT_EQ(message.toRecipients, (std::vector<std::string>{"feedback@example.com", "second@example.com"}));
    EXPECT_TRUE(message.isHTML);
    EXPECT_EQ(composer->bodyLabel()->text(), "\n\nPlease type above the line.\nSDK Version: 3.3.11");
    EXPECT_TRUE(UITestDriver::visibleViewWithLabel("To: feedback@example.com, second@example.com"));
    EXPECT_TRUE(UITestDriver::visibleViewWithLabel("Subject: Photo Editor Feedback"));

    ASSERT_TRUE(driver_.tapViewWithLabel("Send"));
    EXPECT_EQ(delegate_->results, std::vector<MFMailComposeResult>{MFMailComposeResultSent});
    auto outbox = MFMailComposeViewController::outbox();
    ASSERT_EQ(outbox.size(), 1u);
    EXPECT_EQ(outbox[0].subject, "Photo Editor Feedback");
    // The outbox keeps the HTML body exactly as set, not the text the label shows.
    EXPECT_EQ(outbox[0].body, message.body) << "as composed, not as shown";
    // Lets the delegate's animated dismissal finish.
    driver_.advance(0.4);
    EXPECT_FALSE(host_->presentedViewController()) << "dismissed by its delegate";
}

TEST_F(MFMailComposeViewControllerTest, CancelSendsNothingAndTheComposerWaitsForItsDelegate)
{
    delegate_->dismisses = false;
    auto composer = present();
    ASSERT_TRUE(driver_.tapViewWithLabel("Cancel"));
    EXPECT_EQ(delegate_->results, std::vector<MFMailComposeResult>{MFMailComposeResultCancelled});
    // Cancel reaches finish without sendWithDesktopMailProgram, so nothing is added.
    EXPECT_TRUE(MFMailComposeViewController::outbox().empty());
    driver_.advance(0.4);
    EXPECT_EQ(host_->presentedViewController(), composer) << "it never dismisses itself";

    // The delegate is held weakly: once it is gone, a tap tells nobody and fails nothing.
    delegate_.reset();
    ASSERT_TRUE(driver_.tapViewWithLabel("Cancel"));
    EXPECT_EQ(host_->presentedViewController(), composer);
}

TEST(MFMailComposeViewControllerBodyTest, AnHTMLBodyIsShownAsTextWithItsLineBreaks)
{
    struct Case {
        const char* body;
        bool html;
        const char* shown;
    };
    // These cases cover a br in either case and p tags, tags dropped, a body that is not HTML left
    // as it is, and a '<' with no '>' after it kept.
    const Case cases[] = {{"a<br/>b<BR>c<p>d</p>", true, "a\nb\nc\nd\n"},
                          {"<b>bold</b> & plain", true, "bold & plain"},
                          {"a <br/> b", false, "a <br/> b"},
                          {"2 < 3", true, "2 < 3"}};
    for (const auto& c : cases)
        EXPECT_EQ(MFMailComposeViewController::plainTextOfBody(c.body, c.html), c.shown) << c.body;
}

}  // namespace

}  // namespace tessel
