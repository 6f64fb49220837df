/*
 * Gives the presenters' collaborators behaviour that only the test moves on: posted blocks run
 * when the test drains the loop, animations step when it advances the fake clock, and dialog
 * answers come from queues it filled or from calls it makes later. Each fake records what it was
 * asked for in public fields that the test then inspects. A scripted answer that is missing throws
 * std::logic_error, so a test that asks for more than it scripted fails at once.
 */
#include "support/QZAppFakes.h"

#include <algorithm>
#include <stdexcept>

namespace customizer::testing {

void QZQueuedMainLoop::post(std::function<void()> block)
{
    // post may be called from other threads, so the queue is only touched under the mutex.
    std::lock_guard lock(mutex_);
    blocks_.push_back(std::move(block));
}

size_t QZQueuedMainLoop::drain()
{
    size_t ran = 0;
    for (;;) {
        std::function<void()> block;
        {
            std::lock_guard lock(mutex_);
            if (blocks_.empty()) return ran;
            block = std::move(blocks_.front());
            blocks_.pop_front();
        }
        // Run with the lock released: std::mutex is not recursive, so a block that posts again
        // would otherwise deadlock, and whatever it posts is picked up by this same drain.
        block();
        ++ran;
    }
}

void QZFakeClockAnimator::animate(double seconds, std::function<void(double)> step, std::function<void()> completion)
{
    durationsStarted.push_back(seconds);
    running.push_back({seconds, 0, std::move(step), std::move(completion)});
}

void QZFakeClockAnimator::advance(double seconds)
{
    // Running animations are taken out first, so one started by a completion during this pass is
    // not advanced in the same call.
    std::vector<Animation> now = std::move(running);
    running.clear();
    for (Animation& animation : now) {
        // Elapsed time is clamped to the duration. With 0.3 s total, 0.2 s elapsed and an advance
        // of 0.25 s, elapsed becomes 0.3, step gets 1.0, and the animation completes.
        animation.elapsed = std::min(animation.seconds, animation.elapsed + seconds);
        if (animation.step) animation.step(animation.elapsed / animation.seconds);
        if (animation.elapsed >= animation.seconds) {
            if (animation.completion) animation.completion();
        } else {
            // Unfinished animations go back after any that completions started earlier in this
            // pass.
            running.push_back(std::move(animation));
        }
    }
}

QZCountingPanel::QZCountingPanel(QZCustomizationDataManager& manager, size_t row, std::vector<QZCountingPanel*>& live)
    : QZCustomizationParentViewController(manager), row(row), live_(live)
{
    // The caller's list always holds the panels alive at that moment; the destructor removes this
    // one again.
    live_.push_back(this);
}

QZCountingPanel::~QZCountingPanel() { live_.erase(std::find(live_.begin(), live_.end(), this)); }

void QZRecordingMasterView::removePanelView(const std::shared_ptr<QZPanelView>& view)
{
    const auto found = std::find(panelViews.begin(), panelViews.end(), view);
    // Removing an unknown view throws, so a presenter that removes a view twice fails the test.
    if (found == panelViews.end()) throw std::logic_error("removing a view that is not in the container");
    panelViews.erase(found);
}

void QZRecordingMasterView::setCellSelected(size_t row, bool selected)
{
    if (selected)
        selectedCells.insert(row);
    else
        selectedCells.erase(row);
}

QZExportView& QZRecordingMasterView::addExportView()
{
    // Each call replaces the earlier export view and adds one to the count.
    ++exportViewsMade;
    exportView = std::make_unique<QZRecordingExportView>();
    return *exportView;
}

QZDialogs::Withdrawal QZScriptedDialogs::showConfirmation(const std::string& title, const std::string& text,
                                                          std::function<void(bool)> answer)
{
    // The question's position in confirmations is its key in openConfirmations and in
    // withdrawnConfirmations.
    const size_t index = confirmations.size();
    confirmations.push_back({title, text});
    if (confirmationsWaitForAnswer) {
        openConfirmations[index] = std::move(answer);
        // Withdrawing records anything only if the question is still open, so withdrawing after an
        // answer leaves no trace.
        return [this, index] {
            if (openConfirmations.erase(index)) withdrawnConfirmations.push_back(index);
        };
    }
    if (confirmationAnswers.empty()) throw std::logic_error("no scripted answer for " + title);
    const bool ok = confirmationAnswers.front();
    confirmationAnswers.pop_front();
    answer(ok);
    // Already answered, so there is nothing left to withdraw.
    return [] {};
}

bool QZScriptedDialogs::answerConfirmation(bool ok)
{
    if (openConfirmations.empty()) return false;
    // The map is ordered by index, so begin() is the oldest question. Its answer is taken out
    // before it is called, so the answer can open a new question.
    std::function<void(bool)> answer = std::move(openConfirmations.begin()->second);
    openConfirmations.erase(openConfirmations.begin());
    answer(ok);
    return true;
}

void QZScriptedDialogs::runChooser(const Chooser& chooser, ChooserAnswer answer)
{
    choosers.push_back(chooser);
    // Records how many alerts were still waiting for OK when this chooser appeared.
    alertsOpenAtChoosers.push_back(openAlerts.size());
    if (chooserAnswers.empty()) throw std::logic_error("no scripted answer for chooser " + chooser.title);
    std::optional<std::string> path = chooserAnswers.front();
    chooserAnswers.pop_front();
    answer(std::move(path));
}

}  // namespace customizer::testing
