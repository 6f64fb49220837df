/*
 * Shows one section panel at a time: each row chosen in the list gets a fresh panel from the
 * factory, faded in over the old one, and the controller keeps that panel and its row. Reset
 * clears the data manager only on OK, then sets up the panel's controls again. The checkbox shows
 * the opposite of the stored "compression disabled" flag. setExporting greys out the window and
 * owns the progress presenter only while an export runs.
 */
#include "App/QZMasterViewController.h"

#include <stdexcept>

namespace customizer {

namespace {

constexpr const char* kControls[] = {"applyButton", "resetButton", "compressPNGsButton", "compressHelpButton"};

}  // namespace

QZMasterViewController::QZMasterViewController(Collaborators collaborators) : c_(std::move(collaborators)) {}

void QZMasterViewController::loadView()
{
    loadViewControllerAtIndex(0);
    if (!cellSelected_) {
        c_.view.setCellSelected(0, true);
        cellSelected_ = true;
    }
    // The key stores "disabled", so an absent key leaves the box checked.
    c_.view.setChecked("compressPNGsButton", !c_.defaults.boolForKey(COMPRESS_PNGS_DISABLED_KEY));
}

void QZMasterViewController::loadViewControllerAtIndex(size_t row)
{
    // The row is checked before the factory runs, so a bad row leaves the panel and selectedRow_
    // as they were.
    if (row >= kQZConfigSections.size()) throw std::out_of_range("no section at row " + std::to_string(row));
    std::unique_ptr<QZCustomizationParentViewController> panel = c_.makePanel(row);
    panel->loadView();
    std::shared_ptr<QZPanelView> newView = panel->view();
    // The new view is added transparent, the old one fades out over 0.1 s and is removed, then the
    // new one fades in over 0.4 s. The closures hold both views by shared pointer, so the old view
    // outlives its released panel until the fade ends.
    if (currentViewController_) {
        std::shared_ptr<QZPanelView> oldView = currentViewController_->view();
        newView->setAlpha(0);
        c_.view.addPanelView(newView);
        QZAnimator& animator = c_.animator;
        QZMasterView& view = c_.view;
        animator.animate(
            kQZFadeOutSeconds, [oldView](double fraction) { oldView->setAlpha(1.0 - fraction); },
            [&animator, &view, oldView, newView] {
                view.removePanelView(oldView);
                animator.animate(kQZFadeInSeconds, [newView](double fraction) { newView->setAlpha(fraction); }, {});
            });
    } else {
        c_.view.addPanelView(newView);
    }
    currentViewController_ = std::move(panel);
    selectedRow_ = row;
}

void QZMasterViewController::tableViewSelectionDidChange(std::optional<size_t> selectedRow)
{
    if (!selectedRow || *selectedRow >= kQZConfigSections.size()) {
        c_.view.selectRow(selectedRow_);
        return;
    }
    // The previous row is read before loading overwrites selectedRow_, so its cell can be drawn
    // unselected.
    const size_t previous = selectedRow_;
    loadViewControllerAtIndex(*selectedRow);
    c_.view.setCellSelected(previous, false);
    c_.view.setCellSelected(*selectedRow, true);
}

void QZMasterViewController::applyButtonPressed()
{
    if (c_.exportBundle) c_.exportBundle();
}

void QZMasterViewController::resetButtonPressed()
{
    c_.dialogs.showConfirmation(kQZResetTitle, kQZResetText, [this](bool ok) {
        if (!ok) return;
        c_.dataManager.resetAllKeys();
        if (currentViewController_) currentViewController_->setupControls();
    });
}

void QZMasterViewController::compressedHelpButtonPressed()
{
    c_.dialogs.showAlert(kQZCompressHelpTitle, kQZCompressHelpText);
}

void QZMasterViewController::compressPNGsValueChanged(bool checked)
{
    // If the save fails, the alert shows the file's path, and the value stays in memory.
    if (!c_.defaults.setBoolForKey(COMPRESS_PNGS_DISABLED_KEY, !checked))
        c_.dialogs.showAlert("The preferences could not be saved.", c_.defaults.path());
}

void QZMasterViewController::setExporting(bool exporting)
{
    // The list and the panel stay where they are, out of reach under the progress, so nothing in
    // the window moves as an export starts or ends.
    c_.view.setEnabled("configurationContainerView", !exporting);
    c_.view.setEnabled("tableView", !exporting);
    for (const char* control : kControls) c_.view.setEnabled(control, !exporting);
    if (exporting) {
        currentExportViewController_ = std::make_unique<QZExportViewController>(c_.view.addExportView(), c_.mainLoop);
        currentExportViewController_->loadView();
    } else if (currentExportViewController_) {
        c_.view.removeExportView();
        currentExportViewController_.reset();
    }
}

}  // namespace customizer
