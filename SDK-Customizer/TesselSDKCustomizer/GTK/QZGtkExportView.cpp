/*
 * Builds the export progress view: a dimming layer with a centred grid over it, two rows of a
 * title, a spinner and a drawn check mark that share one cell, and a status label. Each widget is
 * stored by outlet name, and the three setters reach widgets only through those names. The backing
 * style is installed once for the default display, however many views are made.
 */
#include "GTK/QZGtkExportView.h"

namespace customizer {

namespace {

Gtk::DrawingArea* checkMark()
{
    auto* mark = Gtk::make_managed<Gtk::DrawingArea>();
    mark->set_content_width(20);
    mark->set_content_height(20);
    // The stroke is scaled to the area, so at 20 by 20 it runs from (3, 11) down to (8, 16) and up
    // to (17, 4).
    mark->set_draw_func([](const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
        cr->set_source_rgb(0.2, 0.7, 0.3);
        cr->set_line_width(3);
        cr->move_to(width * 0.15, height * 0.55);
        cr->line_to(width * 0.4, height * 0.8);
        cr->line_to(width * 0.85, height * 0.2);
        cr->stroke();
    });
    return mark;
}

// The progress lines' own backing, opaque: whatever preview lies under the dimming, the lines read
// on a plain dark panel of their own.
void addBackingStyle()
{
    // The lambda runs only on the first call, so the provider is added to the display once even
    // when several export views are built.
    static const bool added = [] {
        auto css = Gtk::CssProvider::create();
        css->load_from_data(".tessel-export-progress { background-color: rgb(38, 41, 44); color: white; "
                            "border-radius: 10px; padding: 18px 24px; }");
        Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), css,
                                                    GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return true;
    }();
    (void)added;
}

}  // namespace

QZGtkExportView::QZGtkExportView()
{
    addBackingStyle();
    overlay_.set_child(dim_);
    grid_.add_css_class("tessel-export-progress");
    grid_.set_row_spacing(12);
    grid_.set_column_spacing(12);
    grid_.set_halign(Gtk::Align::CENTER);
    // Low in the window, below the previews, which sit at the top of each panel.
    grid_.set_valign(Gtk::Align::END);
    grid_.set_margin_bottom(72);
    overlay_.add_overlay(grid_);
    // Each row's names are in the order title, spinner, status, check, matching the indexes 0 to 3
    // used in the loop below.
    const char* lines[2][4] = {{"savingImagesLabel", "savingProgressIndicator", "savingStatusLabel", "savingCompleteCheck"},
                               {"compressingPNGSLabel", "compressingProgressIndicator", "compressingStatusLabel",
                                "compressingCompleteCheck"}};
    const char* titles[2] = {"Saving Images", "Compressing PNGs"};
    for (int row = 0; row < 2; ++row) {
        auto* title = Gtk::make_managed<Gtk::Label>(titles[row]);
        auto* spinner = Gtk::make_managed<Gtk::Spinner>();
        auto* status = Gtk::make_managed<Gtk::Label>("");
        auto* check = checkMark();
        grid_.attach(*title, 0, row);
        grid_.attach(*spinner, 1, row);
        // Spinner and check occupy the same cell, column 1, so callers pick which one shows
        // through setHidden.
        grid_.attach(*check, 1, row);
        grid_.attach(*status, 2, row);
        widgets_[lines[row][0]] = title;
        widgets_[lines[row][1]] = spinner;
        widgets_[lines[row][2]] = status;
        widgets_[lines[row][3]] = check;
    }
}

void QZGtkExportView::setHidden(const std::string& outlet, bool hidden)
{
    // A name that was never registered changes nothing.
    if (auto found = widgets_.find(outlet); found != widgets_.end()) found->second->set_visible(!hidden);
}

void QZGtkExportView::setText(const std::string& outlet, const std::string& text)
{
    // Only labels take text; for a spinner or check mark the cast gives null and nothing changes.
    if (auto* label = dynamic_cast<Gtk::Label*>(widgets_[outlet])) label->set_text(text);
}

void QZGtkExportView::setSpinning(const std::string& outlet, bool spinning)
{
    if (auto* spinner = dynamic_cast<Gtk::Spinner*>(widgets_[outlet])) spinner->set_spinning(spinning);
}

}  // namespace customizer
