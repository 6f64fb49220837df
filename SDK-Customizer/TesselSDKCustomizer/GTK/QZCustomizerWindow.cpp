#include "GTK/QZCustomizerWindow.h"

namespace customizer {

QZCustomizerWindow::QZCustomizerWindow(QZCustomizationDataManager& dataManager, std::string resourcesFolder,
                                       QZAppDelegate::ExportRunner runExport, QZDialogs* dialogs)
    : dataManager_(dataManager), resourcesFolder_(std::move(resourcesFolder)),
      dialogs_(dialogs ? *dialogs : ownDialogs_)
{
    set_title("Tessel SDK Customizer");
    set_default_size(1180, 760);
    auto* header = Gtk::make_managed<Gtk::HeaderBar>();
    header->pack_start(open_);
    header->pack_start(save_);
    header->pack_end(export_);
    set_titlebar(*header);
    set_child(masterView_.widget());

    app_ = std::make_unique<QZAppDelegate>(dialogs_, mainLoop_, defaults_, dataManager_, std::move(runExport));
    app_->setActionsEnabledHandler([this](bool enabled) {
        for (Gtk::Button* button : {&open_, &save_, &export_}) button->set_sensitive(enabled);
    });
    open_.signal_clicked().connect([this] { app_->openConfiguration(); });
    save_.signal_clicked().connect([this] { app_->saveConfiguration(); });
    export_.signal_clicked().connect([this] { app_->exportBundle(); });
    addShortcuts();
    // Closed during an export, the window asks first: the export is stopped (the bundle left as it
    // was) or kept running with the window open; never carried on out of sight.
    signal_close_request().connect(
        [this] {
            if (closing_ || !app_->isExporting()) return false;
            // Hidden, the window leaves its application, whose run then returns.
            app_->closeRequested([this] {
                closing_ = true;
                hide();
            });
            return true;
        },
        false);

    master_ = std::make_unique<QZMasterViewController>(QZMasterViewController::Collaborators{
        masterView_, dialogs_, animator_, mainLoop_, defaults_, dataManager_,
        [this](size_t row) {
            QZGtkPanel made = QZMakeGtkPanel(row, dataManager_, defaults_, resourcesFolder_);
            currentControls_ = made.controls;
            return std::move(made.controller);
        },
        [this] { app_->exportBundle(); }});
    app_->setMasterViewController(master_.get());
    masterView_.setActions({[this](std::optional<size_t> row) { master_->tableViewSelectionDidChange(row); },
                            [this] { master_->applyButtonPressed(); }, [this] { master_->resetButtonPressed(); },
                            [this] { master_->compressedHelpButtonPressed(); },
                            [this](bool on) { master_->compressPNGsValueChanged(on); }});
    master_->loadView();
    masterView_.selectRow(0);
}

// Ctrl+S and Ctrl+O do what their buttons do, and only while those can be pressed; Ctrl+Q closes
// the window as its close button does, asking first during an export.
void QZCustomizerWindow::addShortcuts()
{
    auto controller = Gtk::ShortcutController::create();
    controller->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    auto add = [&](const char* trigger, std::function<void()> action) {
        controller->add_shortcut(Gtk::Shortcut::create(
            Gtk::ShortcutTrigger::parse_string(trigger),
            Gtk::CallbackAction::create([action = std::move(action)](Gtk::Widget&, const Glib::VariantBase&) {
                action();
                return true;
            })));
    };
    add("<Control>s", [this] {
        if (save_.is_sensitive()) app_->saveConfiguration();
    });
    add("<Control>o", [this] {
        if (open_.is_sensitive()) app_->openConfiguration();
    });
    add("<Control>q", [this] { close(); });
    add_controller(controller);
}

QZCustomizerWindow::~QZCustomizerWindow()
{
    app_->joinExport();
}

}  // namespace customizer
