#include "GTK/QZStoreInUse.h"

#include <gtkmm.h>

#include "Model/QZStoreLock.h"
#include "Render/NSLog.h"

namespace customizer {

std::unique_ptr<Gtk::Window> QZShowStoreInUse(Gtk::Application& application, const std::string& storePath,
                                              pid_t holder)
{
    std::string reason = QZStoreInUseReason(storePath, holder);
    NSLogWarning("%s", reason.c_str());
    reason[0] = 'T';
    // A window of its own (an alert needs a parent it does not have), the application's only one:
    // closed, by its OK or the window manager, it leaves the application, whose run then returns.
    auto window = std::make_unique<Gtk::Window>();
    window->set_title(kQZStoreInUseTitle);
    window->set_resizable(false);
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 12);
    for (auto margin : {&Gtk::Widget::set_margin_top, &Gtk::Widget::set_margin_bottom, &Gtk::Widget::set_margin_start,
                        &Gtk::Widget::set_margin_end})
        (box->*margin)(18);
    auto* heading = Gtk::make_managed<Gtk::Label>();
    heading->set_markup("<b>" + Glib::Markup::escape_text(kQZStoreInUseTitle) + "</b>");
    heading->set_xalign(0);
    auto* text = Gtk::make_managed<Gtk::Label>(reason + ".");
    text->set_wrap(true);
    text->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    text->set_max_width_chars(60);
    text->set_xalign(0);
    auto* ok = Gtk::make_managed<Gtk::Button>("OK");
    ok->set_halign(Gtk::Align::END);
    ok->signal_clicked().connect([shown = window.get()] { shown->close(); });
    box->append(*heading);
    box->append(*text);
    box->append(*ok);
    window->set_child(*box);
    window->set_default_widget(*ok);
    application.add_window(*window);
    window->present();
    return window;
}

}  // namespace customizer
