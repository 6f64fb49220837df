#include "GTK/QZGtkDialogs.h"

#include <memory>
#include <utility>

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

QZDialogs::Withdrawal QZGtkDialogs::showConfirmation(const std::string& title, const std::string& text,
                                                     std::function<void(bool)> answer)
{
    auto* dialog = makeMessageDialog(window_, title, Gtk::MessageType::QUESTION, Gtk::ButtonsType::NONE);
    dialog->set_secondary_text(text);
    wrapTexts(*dialog);
    dialog->add_button("Cancel", Gtk::ResponseType::CANCEL);
    dialog->add_button("OK", Gtk::ResponseType::OK);
    // Null once answered or withdrawn: whichever comes first closes it, the other does nothing.
    auto open = std::make_shared<Gtk::MessageDialog*>(dialog);
    dialog->signal_response().connect([open, answer](int response) {
        Gtk::MessageDialog* answered = std::exchange(*open, nullptr);
        if (!answered) return;
        delete answered;
        answer(response == Gtk::ResponseType::OK);
    });
    dialog->show();
    return [open] { delete std::exchange(*open, nullptr); };
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void QZGtkDialogs::runChooser(const Chooser& chooser, ChooserAnswer answer)
{
    const GtkFileChooserAction action = chooser.saves            ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : chooser.selectsFolders ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                 : GTK_FILE_CHOOSER_ACTION_OPEN;
    // GTK's own chooser dialog (what a native chooser shows without a desktop portal), so that the
    // instruction sits inside it, whole, above the files. Made through C: gtkmm's wrapper type of
    // this dialog loses its template when destroyed, which GTK reports on stderr.
    GtkWidget* dialog = gtk_file_chooser_dialog_new(chooser.title.c_str(), window_ ? window_->gobj() : nullptr, action,
                                                    "Cancel", GTK_RESPONSE_CANCEL, chooser.prompt.c_str(),
                                                    GTK_RESPONSE_ACCEPT, nullptr);
    gtk_window_set_modal(GTK_WINDOW(dialog), true);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    if (!chooser.instruction.empty()) {
        GtkWidget* instruction = gtk_label_new(chooser.instruction.c_str());
        gtk_label_set_wrap(GTK_LABEL(instruction), true);
        gtk_label_set_wrap_mode(GTK_LABEL(instruction), PANGO_WRAP_WORD_CHAR);
        gtk_label_set_max_width_chars(GTK_LABEL(instruction), 70);
        gtk_label_set_xalign(GTK_LABEL(instruction), 0);
        for (auto margin : {gtk_widget_set_margin_top, gtk_widget_set_margin_bottom, gtk_widget_set_margin_start,
                            gtk_widget_set_margin_end})
            margin(instruction, 12);
        gtk_box_prepend(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), instruction);
    }
    if (!chooser.selectsFolders) {
        GtkFileFilter* filter = gtk_file_filter_new();
        for (const std::string& type : chooser.allowedTypes) gtk_file_filter_add_pattern(filter, ("*." + type).c_str());
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
        g_object_unref(filter);
    }
    auto* answered = new ChooserAnswer(std::move(answer));
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* self, int response, gpointer data) {
            std::optional<std::string> path;
            if (response == GTK_RESPONSE_ACCEPT)
                if (GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(self))) {
                    if (char* chosen = g_file_get_path(file)) {
                        path = chosen;
                        g_free(chosen);
                    }
                    g_object_unref(file);
                }
            // Copied first: the answer may run another chooser, and the destroyed dialog frees this one.
            ChooserAnswer reply = *static_cast<ChooserAnswer*>(data);
            gtk_window_destroy(GTK_WINDOW(self));
            reply(path);
        }),
        answered, +[](gpointer data, GClosure*) { delete static_cast<ChooserAnswer*>(data); }, GConnectFlags(0));
    gtk_widget_show(dialog);
}
G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace customizer
