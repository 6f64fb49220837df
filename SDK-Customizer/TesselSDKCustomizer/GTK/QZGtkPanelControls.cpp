/*
 * Builds one colour panel's widgets from a QZPanelLayout and serves the QZPanelControls setters
 * over them. The constructor fills maps keyed by outlet name (wells, pictures and their sizes,
 * title labels and their point sizes, checks, canvases), and every later call looks its outlet up
 * there. User actions leave through two handlers, colorSet_ for a chosen well colour and toggled_
 * for checks and radios, while filling_ keeps changes made by setChecked from being reported back.
 * Title colours live in Pango attribute lists that are rebuilt whole on each change.
 */
#include "GTK/QZGtkPanelControls.h"

#include <pango/pango.h>

#include <cctype>

#include "GTK/QZGtkImages.h"
#include "Model/QZApplicationResources.h"

namespace customizer {

namespace {

// "navBarBackgroundColorWell" reads "Nav Bar Background".
std::string wellTitle(const std::string& outlet)
{
    // At most one suffix is cut, "ColorWell" tried before "Well"; a name no longer than the suffix
    // is kept whole, so "tintColorWell" becomes "tint", not "tintColor".
    std::string name = outlet;
    for (const char* suffix : {"ColorWell", "Well"}) {
        const std::string s = suffix;
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
            name.resize(name.size() - s.size());
            break;
        }
    }
    std::string title;
    // The first letter is upper-cased and each later capital gets a space before it, so
    // "navBarBackground" reads "Nav Bar Background"; runs of capitals split letter by letter,
    // "URL" giving "U R L".
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (i == 0)
            title += char(std::toupper(static_cast<unsigned char>(c)));
        else if (std::isupper(static_cast<unsigned char>(c)))
            title += std::string(" ") + c;
        else
            title += c;
    }
    return title;
}

// The caller owns the returned list and must unref it. Without a colour only size and weight are
// set, and the label keeps its style's colour.
PangoAttrList* titleAttributes(int points, const NSColorPtr& color)
{
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_size_new_absolute(points * PANGO_SCALE));
    pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    if (color) {
        // Components in 0 to 1 scale to Pango's 16-bit range, so 0.5 becomes 32767.
        pango_attr_list_insert(attributes, pango_attr_foreground_new(guint16(color->redComponent() * 65535),
                                                                     guint16(color->greenComponent() * 65535),
                                                                     guint16(color->blueComponent() * 65535)));
        pango_attr_list_insert(attributes, pango_attr_foreground_alpha_new(guint16(color->alphaComponent() * 65535)));
    }
    return attributes;
}

}  // namespace

QZGtkPanelControls::QZGtkPanelControls(const QZPanelLayout& layout, std::string resourcesFolder)
    : resourcesFolder_(std::move(resourcesFolder))
{
    root_.set_margin(16);

    // The stage: the backdrop, the canvas, the previews, then the titles over them.
    auto* frame = Gtk::make_managed<Gtk::Frame>();
    frame->set_child(stage_);
    frame->set_halign(Gtk::Align::CENTER);
    frame->set_valign(Gtk::Align::START);
    frame->set_hexpand(true);
    backdrop_.set_size_request(layout.stageWidth, layout.stageHeight);
    // Put first, the backdrop lies under everything placed on the stage after it.
    stage_.put(backdrop_, 0, 0);
    if (layout.canvas) {
        const QZPlacedView& place = *layout.canvas;
        auto* canvas = Gtk::make_managed<QZCanvasView>();
        canvas->set_size_request(place.width, place.height);
        stage_.put(*canvas, place.x, place.y);
        canvases_[place.outlet] = canvas;
    }
    for (const QZPlacedView& place : layout.previews) {
        // Every texture is made at the view's size, so the picture asks for exactly that.
        auto* picture = Gtk::make_managed<Gtk::Picture>();
        picture->set_can_shrink(true);
        picture->set_size_request(place.width, place.height);
        stage_.put(*picture, place.x, place.y);
        pictures_[place.outlet] = picture;
        // The view size kept here is what setImage and setImageNamed draw at and what boundsSize
        // reports.
        sizes_[place.outlet] = {CGFloat(place.width), CGFloat(place.height)};
    }
    for (const QZPlacedTitle& title : layout.titles) {
        // The shadow is placed before its title so the title lies over it, one pixel higher.
        if (title.shadowOutlet)
            addTitleLabel(title.shadowOutlet, title.text, title.x, title.y + 1, title.width, title.height,
                          title.points);
        addTitleLabel(title.outlet, title.text, title.x, title.y, title.width, title.height, title.points);
    }
    root_.append(*frame);

    // The inspector.
    auto* side = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 12);
    side->set_size_request(300, -1);
    inspector_.set_row_spacing(6);
    inspector_.set_column_spacing(12);
    // Shared with addCheck, so the check boxes and radios continue in the grid below the wells.
    int row = 0;
    for (const QZWellBinding& well : layout.wells) {
        auto* name = Gtk::make_managed<Gtk::Label>(wellTitle(well.outlet));
        name->set_halign(Gtk::Align::START);
        name->set_hexpand(true);
        auto* button = Gtk::make_managed<Gtk::ColorButton>();
        button->set_use_alpha(true);
        button->set_title(wellTitle(well.outlet));
        const std::string outlet = well.outlet;
        // Only "color-set" is connected, which set_rgba does not emit, so setWellColor never
        // echoes back through colorSet_.
        button->signal_color_set().connect([this, outlet] {
            if (colorSet_) colorSet_(outlet);
        });
        inspector_.attach(*name, 0, row);
        inspector_.attach(*button, 1, row++);
        wells_[outlet] = button;
    }
    // The first radio becomes the group that every later radio joins; check boxes, added first
    // with radio false, never touch it.
    Gtk::CheckButton* group = nullptr;
    auto addCheck = [&](const char* outlet, const char* text, bool radio) {
        auto* check = Gtk::make_managed<Gtk::CheckButton>(text);
        if (radio) {
            if (group)
                check->set_group(*group);
            else
                group = check;
        }
        const std::string name = outlet;
        // A radio group turns the old choice off as it turns the new one on: only the new one is
        // the person's choice, and answering the "off" would set the group back against it.
        check->signal_toggled().connect([this, name, check, radio] {
            if (radio && !check->get_active()) return;
            // filling_ is true only inside setChecked, so programmatic changes stay silent and
            // only a person's toggles reach toggled_.
            if (!filling_ && toggled_) toggled_(name, check->get_active());
        });
        if (radio) radios_.insert(outlet);
        // Each check spans both inspector columns.
        inspector_.attach(*check, 0, row++, 2, 1);
        checks_[outlet] = check;
    };
    for (const auto& [outlet, text] : layout.checkboxes) addCheck(outlet, text, false);
    for (const auto& [outlet, text] : layout.radios) addCheck(outlet, text, true);
    side->append(inspector_);
    side->append(buttons_);
    root_.append(*side);
}

void QZGtkPanelControls::addTitleLabel(const char* outlet, const char* text, int x, int y, int width, int height,
                                       int points)
{
    auto* label = Gtk::make_managed<Gtk::Label>(text);
    label->set_size_request(width, height);
    label->set_xalign(0.5);
    label->set_yalign(0.5);
    PangoAttrList* attributes = titleAttributes(points, nullptr);
    gtk_label_set_attributes(label->gobj(), attributes);
    // The label holds its own reference, so the local one is released here.
    pango_attr_list_unref(attributes);
    stage_.put(*label, x, y);
    labels_[outlet] = label;
    labelPoints_[outlet] = points;
}

void QZGtkPanelControls::addButton(const std::string& text, std::function<void()> action)
{
    auto* button = Gtk::make_managed<Gtk::Button>(text);
    button->signal_clicked().connect(std::move(action));
    buttons_.append(*button);
    // Kept so buttonLabelled can find a button by its exact label.
    resetButtons_.push_back(button);
}

Gtk::Button* QZGtkPanelControls::buttonLabelled(const std::string& text)
{
    for (Gtk::Button* button : resetButtons_)
        if (button->get_label().raw() == text) return button;
    return nullptr;
}

void QZGtkPanelControls::chooseColor(const std::string& outlet, const NSColorPtr& color)
{
    Gtk::ColorButton* button = wells_.at(outlet);
    button->set_rgba(QZRGBAFromColor(color));
    // set_rgba alone is silent, so the signal is emitted by hand to run the same path a person's
    // choice does.
    g_signal_emit_by_name(button->gobj(), "color-set");
}

Glib::RefPtr<Gdk::Paintable> QZGtkPanelControls::paintable(const std::string& outlet)
{
    // An outlet without a picture gives an empty pointer.
    return pictures_.count(outlet) ? pictures_.at(outlet)->get_paintable() : Glib::RefPtr<Gdk::Paintable>();
}

void QZGtkPanelControls::setWellColor(const std::string& outlet, const NSColorPtr& color)
{
    if (auto found = wells_.find(outlet); found != wells_.end()) found->second->set_rgba(QZRGBAFromColor(color));
}

NSColorPtr QZGtkPanelControls::wellColor(const std::string& outlet) const
{
    const auto found = wells_.find(outlet);
    // An unknown well gives a null colour.
    return found == wells_.end() ? nullptr : QZColorFromRGBA(found->second->get_rgba());
}

void QZGtkPanelControls::setImage(const std::string& outlet, const NSImagePtr& image)
{
    const auto found = pictures_.find(outlet);
    if (found == pictures_.end()) return;
    // Images of the generators' own size are shown whole inside the view.
    const CGSize size = sizes_.at(outlet);
    found->second->set_paintable(QZTextureFromImageFittingSize(image, int(size.width), int(size.height)));
}

void QZGtkPanelControls::setImageNamed(const std::string& outlet, const std::string& name)
{
    const auto found = pictures_.find(outlet);
    if (found == pictures_.end()) return;
    // The named image is read from the resources folder and stretched to the view's size, where
    // setImage fits the image inside it.
    const std::string path = QZApplicationResourcePath(resourcesFolder_, name);
    const CGSize size = sizes_.at(outlet);
    found->second->set_paintable(QZTextureFromFileStretched(path, int(size.width), int(size.height)));
}

CGSize QZGtkPanelControls::boundsSize(const std::string& outlet) const
{
    const auto found = sizes_.find(outlet);
    // Only previews have sizes; every other outlet, canvases and labels included, reports 0 by 0.
    return found == sizes_.end() ? CGSize{0, 0} : found->second;
}

void QZGtkPanelControls::setTextColor(const std::string& outlet, const NSColorPtr& color)
{
    const auto found = labels_.find(outlet);
    if (found == labels_.end()) return;
    // The whole list is rebuilt with the stored point size, so size and bold survive the colour
    // change.
    PangoAttrList* attributes = titleAttributes(labelPoints_.at(outlet), color);
    gtk_label_set_attributes(found->second->gobj(), attributes);
    pango_attr_list_unref(attributes);
}

void QZGtkPanelControls::setChecked(const std::string& outlet, bool checked)
{
    const auto found = checks_.find(outlet);
    if (found == checks_.end()) return;
    // A grouped radio goes off when another of its group goes on; turned off by itself, it would
    // leave the group with no choice shown.
    if (!checked && radios_.count(outlet)) return;
    // The toggled handler runs during set_active, so the flag has to bracket that call.
    filling_ = true;
    found->second->set_active(checked);
    filling_ = false;
}

Gtk::CheckButton* QZGtkPanelControls::checkNamed(const std::string& outlet) const
{
    const auto found = checks_.find(outlet);
    return found == checks_.end() ? nullptr : found->second;
}

Gtk::Widget* QZGtkPanelControls::widgetNamed(const std::string& outlet) const
{
    // Looked up in pictures, then labels, then checks; wells and canvases are never found, so
    // setHidden leaves them shown.
    if (auto found = pictures_.find(outlet); found != pictures_.end()) return found->second;
    if (auto found = labels_.find(outlet); found != labels_.end()) return found->second;
    if (auto found = checks_.find(outlet); found != checks_.end()) return found->second;
    return nullptr;
}

void QZGtkPanelControls::setHidden(const std::string& outlet, bool hidden)
{
    if (Gtk::Widget* widget = widgetNamed(outlet)) widget->set_visible(!hidden);
}

void QZGtkPanelControls::setBackgroundColor(const std::string& outlet, const NSColorPtr& color)
{
    // Only the layout's canvas answers; any other outlet is ignored.
    if (auto found = canvases_.find(outlet); found != canvases_.end()) found->second->setBackgroundColor(color);
}

}  // namespace customizer
