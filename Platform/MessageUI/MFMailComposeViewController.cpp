/*
 * Shows a composed mail message and sends it. Each setter stores into message_ and calls
 * showMessage, which does nothing until loadView has built the bar and the three labels; loadView
 * then calls showMessage itself, so values set before or after loading both appear. Send always
 * appends the message to a process-wide outbox guarded by a mutex. When PlatformSettings holds no
 * canSendMail value, Send also spawns xdg-email found on PATH, and a DispatchShutdown thread reaps
 * the child. Both buttons end in finish, which tells the delegate only while it is still alive.
 */
#include "MessageUI/MFMailComposeViewController.h"

#include "Dispatch/DispatchShutdown.h"
#include "Foundation/PlatformSettings.h"
#include "UIKit/UIScreen.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessel {


namespace {

// The buttons sit at y = 20 with a height of 44, under the status band.
constexpr CGFloat kBarHeight = 64;  // the status band and a 44-point bar
constexpr CGFloat kMargin = 10;

std::mutex& outboxMutex()
{
    // A function-local static, created on first use, that guards the outbox.
    static std::mutex m;
    return m;
}

std::vector<MFMailMessage>& sentMessages()
{
    static auto& messages =
        *DispatchShutdown::freedAtUnload(new std::vector<MFMailMessage>);  // a plugin unloaded frees it
    return messages;
}

std::string joined(const std::vector<std::string>& parts)
{
    std::string out;
    // Puts ", " between parts but not before the first: {"a", "b"} gives "a, b", and an empty list
    // gives "".
    for (const auto& part : parts) out += (out.empty() ? "" : ", ") + part;
    return out;
}

std::shared_ptr<UILabel> rowLabel(CGFloat width)
{
    // Starts with a height of 0; showMessage sets each label's frame from its fitted size.
    auto label = UIView::viewWithFrame<UILabel>(CGRectMake(kMargin, 0, width - 2 * kMargin, 0));
    label->setFont(UIFont::systemFontOfSize(15));
    label->setTextColor(UIColor::blackColor());
    label->setBackgroundColor(UIColor::clearColor());
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    return label;
}

std::shared_ptr<UIButton> barButton(const std::string& title, CGRect frame)
{
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(UIColor::colorWithRed(0, 0.48f, 1, 1), UIControlStateNormal);
    button->setTitleColor(UIColor::colorWithRed(0.6f, 0.78f, 1, 1), UIControlStateHighlighted);
    return button;
}

}  // namespace

std::string MFMailComposeViewController::desktopMailProgram()
{
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    // Splits PATH at each ':' and the first folder with an executable xdg-email wins:
    // "/usr/bin::/bin" tries /usr/bin, skips the empty entry, then tries /bin. An unset PATH gives
    // "".
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // With no colon left, this entry is the last one.
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (folder.empty()) continue;
        const std::string candidate = std::string(folder) + "/xdg-email";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

bool MFMailComposeViewController::canSendMail()
{
    // A set value wins even when it is false, without looking at PATH.
    if (const std::optional<bool> setting = PlatformSettings::canSendMail()) return *setting;
    return !desktopMailProgram().empty();
}

void MFMailComposeViewController::setSubject(std::string subject)
{
    message_.subject = std::move(subject);
    // Called so that the shown labels follow changes made while the composer is on screen.
    showMessage();
}

void MFMailComposeViewController::setToRecipients(std::vector<std::string> recipients)
{
    message_.toRecipients = std::move(recipients);
    showMessage();
}

void MFMailComposeViewController::setMessageBody(std::string body, bool isHTML)
{
    message_.body = std::move(body);
    message_.isHTML = isHTML;
    showMessage();
}

std::vector<MFMailMessage> MFMailComposeViewController::outbox()
{
    std::lock_guard lock(outboxMutex());
    // Returns a copy, so the caller reads it after the lock is released.
    return sentMessages();
}

void MFMailComposeViewController::clearOutbox()
{
    std::lock_guard lock(outboxMutex());
    sentMessages().clear();
}

std::string MFMailComposeViewController::plainTextOfBody(const std::string& body, bool isHTML)
{
    // An HTML body loses everything from each '<' to the next '>'. Tags starting with "br", and
    // exactly "p" or "/p", become a newline, so "a<br/>b" gives "a\nb". Entities are not decoded,
    // and a tag with attributes such as "<p class=x>" gives no newline.
    if (!isHTML) return body;
    std::string out;
    for (size_t i = 0; i < body.size();) {
        if (body[i] != '<') {
            out += body[i++];
            continue;
        }
        size_t end = body.find('>', i);
        if (end == std::string::npos) {  // not a tag: shown as it is
            out += body.substr(i);
            break;
        }
        std::string tag = body.substr(i + 1, end - i - 1);
        // Lowercased so that <BR> and <P> match as well.
        for (auto& c : tag) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (tag.rfind("br", 0) == 0 || tag == "p" || tag == "/p") out += '\n';
        i = end + 1;
    }
    return out;
}

void MFMailComposeViewController::loadView()
{
    CGRect screen = UIScreen::mainScreen()->bounds();
    auto view = UIView::viewWithFrame(screen);
    view->setBackgroundColor(UIColor::whiteColor());
    CGFloat width = screen.size.width;

    auto bar = UIView::viewWithFrame(CGRectMake(0, 0, width, kBarHeight));
    bar->setBackgroundColor(UIColor::colorWithRed(0.97f, 0.97f, 0.97f, 1));
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    view->addSubview(bar);
    // A shared pointer to this controller, used as the buttons' target.
    auto me = self<MFMailComposeViewController>();
    auto cancel = barButton("Cancel", CGRectMake(0, 20, 80, 44));
    cancel->addTarget(me, &MFMailComposeViewController::cancelPressed, UIControlEventTouchUpInside);
    bar->addSubview(cancel);
    auto send = barButton("Send", CGRectMake(width - 80, 20, 80, 44));
    // A flexible left margin keeps Send at the right edge when the width grows.
    send->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
    send->addTarget(me, &MFMailComposeViewController::sendPressed, UIControlEventTouchUpInside);
    bar->addSubview(send);

    recipientsLabel_ = rowLabel(width);
    subjectLabel_ = rowLabel(width);
    bodyLabel_ = rowLabel(width);
    // No line limit: the body wraps over as many lines as it needs.
    bodyLabel_->setNumberOfLines(0);
    bodyLabel_->setLineBreakMode(NSLineBreakByWordWrapping);
    for (const auto& label : {recipientsLabel_, subjectLabel_, bodyLabel_}) view->addSubview(label);
    setView(view);
    // After setView, so values set before the view loaded are shown now.
    showMessage();
}

void MFMailComposeViewController::showMessage()
{
    // The labels are null until loadView, so setters called earlier only store the message.
    if (!isViewLoaded() || !bodyLabel_) return;
    CGFloat width = view()->bounds().size.width - 2 * kMargin;
    recipientsLabel_->setText("To: " + joined(message_.toRecipients));
    subjectLabel_->setText("Subject: " + message_.subject);
    bodyLabel_->setText(plainTextOfBody(message_.body, message_.isHTML));
    // Stacks the labels below the bar, each at its fitted height: heights of 18, 18 and 54 put
    // them at y = 74, 102 and 130.
    CGFloat y = kBarHeight + kMargin;
    for (const auto& label : {recipientsLabel_, subjectLabel_, bodyLabel_}) {
        CGSize size = label->sizeThatFits(CGSizeMake(width, 0));
        label->setFrame(CGRectMake(kMargin, y, width, size.height));
        y += size.height + kMargin;
    }
}

void MFMailComposeViewController::cancelPressed()
{
    finish(MFMailComposeResultCancelled);
}

void MFMailComposeViewController::sendPressed()
{
    // A returned error finishes as Failed with that error; null finishes as Sent.
    if (std::shared_ptr<NSError> error = sendWithDesktopMailProgram(message_)) {
        finish(MFMailComposeResultFailed, error);
        return;
    }
    finish(MFMailComposeResultSent);
}

std::shared_ptr<NSError> MFMailComposeViewController::sendWithDesktopMailProgram(const MFMailMessage& message)
{
    {
        std::lock_guard lock(outboxMutex());
        // The message enters the outbox before the hand-off, so it stays there even when the
        // program cannot be started.
        sentMessages().push_back(message);
    }
    // A set value, true or false, keeps the message in the process.
    if (!PlatformSettings::canSendMail() && !handToDesktopMailProgram(message))
        return NSError::errorWithDescription("MFMailComposeErrorDomain", 1, "The mail program could not be started.");
    return nullptr;
}

bool MFMailComposeViewController::handToDesktopMailProgram(const MFMailMessage& message)
{
    const std::string program = desktopMailProgram();
    if (program.empty()) return false;
    std::vector<std::string> arguments{program,         "--utf8", "--subject",
                                       message.subject, "--body", plainTextOfBody(message.body, message.isHTML)};
    // An address that looks like an option would be taken for one.
    arguments.push_back("--");
    for (const auto& recipient : message.toRecipients) arguments.push_back(recipient);
    std::vector<char*> argv;
    // argv points into the strings in arguments, which stay alive until the spawn returns.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    // A nonzero result from posix_spawn means no child, and the caller reports an error.
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    // It hands the message over and ends; nobody waits on the main thread for that. The waiter is a
    // thread of ours, which the stop ends (a plugin unloaded must leave no thread in its code).
    DispatchShutdown::startThread([child] {
        // Polls every 50 ms. waitpid returns 0 while the child runs; its pid once it has exited
        // and been reaped, or -1 on error, ends the loop, and so does a stop.
        while (waitpid(child, nullptr, WNOHANG) == 0 && !DispatchShutdown::isStopping())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    return true;
}

void MFMailComposeViewController::finish(MFMailComposeResult result, const std::shared_ptr<NSError>& error)
{
    // The delegate is held weakly; once it is gone, finishing tells nobody.
    if (auto delegate = mailComposeDelegate_.lock())
        delegate->mailComposeControllerDidFinishWithResultError(this, result, error);
}

}  // namespace tessel
