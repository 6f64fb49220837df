#include "GTK/QZGtkDialogs.h"

namespace customizer {

namespace {

// Long paths and reasons wrap, anywhere in a word if they must: an alert stays narrower than the
// screen however long the folder a person chose.
void wrapTexts(Gtk::MessageDialog& dialog)
{
    for (Gtk::Widget* child = dialog.get_message_area()->get_first_child(); child; child = child->get_next_sibling())
        if (auto* label = dynamic_cast<Gtk::Label*>(child)) {
            label->set_wrap(true);
            label->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
            label->set_max_width_chars(60);
        }
}

Gtk::MessageDialog* makeMessageDialog(Gtk::Window* window, const std::string& title, Gtk::MessageType type,
                                      Gtk::ButtonsType buttons)
{
    auto* dialog = window ? new Gtk::MessageDialog(*window, title, false, type, buttons, true)
                          : new Gtk::MessageDialog(title, false, type, buttons, true);
    wrapTexts(*dialog);
    return dialog;
}

}  // namespace

void QZGtkDialogs::showAlert(const std::string& title, const std::string& text, std::function<void()> dismissed)
{
    auto* dialog = makeMessageDialog(window_, title, Gtk::MessageType::WARNING, Gtk::ButtonsType::OK);
    if (!text.empty()) dialog->set_secondary_text(text);
    wrapTexts(*dialog);
    dialog->signal_response().connect([dialog, dismissed](int) {
        delete dialog;
        if (dismissed) dismissed();
    });
    dialog->show();
}

void QZGtkDialogs::showConfirmation(const std::string& title, const std::string& text, std::function<void(bool)> answer)
{
    auto* dialog = makeMessageDialog(window_, title, Gtk::MessageType::QUESTION, Gtk::ButtonsType::NONE);
    dialog->set_secondary_text(text);
    wrapTexts(*dialog);
    dialog->add_button("Cancel", Gtk::ResponseType::CANCEL);
    dialog->add_button("OK", Gtk::ResponseType::OK);
    dialog->signal_response().connect([dialog, answer](int response) {
        delete dialog;
        answer(response == Gtk::ResponseType::OK);
    });
    dialog->show();
}

void QZGtkDialogs::runChooser(const Chooser& chooser, ChooserAnswer answer)
{
    const auto action = chooser.saves ? Gtk::FileChooser::Action::SAVE
                        : chooser.selectsFolders ? Gtk::FileChooser::Action::SELECT_FOLDER
                                                 : Gtk::FileChooser::Action::OPEN;
    auto native = window_ ? Gtk::FileChooserNative::create(chooser.title, *window_, action, chooser.prompt, "Cancel")
                          : Gtk::FileChooserNative::create(chooser.title, action, chooser.prompt, "Cancel");
    if (!chooser.selectsFolders) {
        auto filter = Gtk::FileFilter::create();
        for (const std::string& type : chooser.allowedTypes) filter->add_pattern("*." + type);
        native->add_filter(filter);
    }
    native->set_modal(true);
    native->signal_response().connect([native, answer](int response) {
        std::optional<std::string> path;
        if (response == int(Gtk::ResponseType::ACCEPT))
            if (auto file = native->get_file()) path = file->get_path();
        answer(path);
    });
    native->show();
}

}  // namespace customizer
