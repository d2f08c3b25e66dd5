/*
 * Turns a control's kind into the view class that draws it, then sets the new widget's focus
 * policy from the control's TabStop.
 */
#include "ControlFactory.h"

#include "ControlViews.h"

#include <stdexcept>

namespace qtui {

namespace {

QWidget* Widget(TControl& control, TApplication& app, QWidget* parent) {
    // The kind alone decides the static_cast, so a control must report the kind its real class
    // has. There is no default label: a value outside these cases falls through to the throw.
    switch (control.Kind()) {
    case TControlKind::Button:
        return new ButtonView(static_cast<TButton&>(control), app, parent);
    case TControlKind::CheckBox:
        return new CheckBoxView(static_cast<TCheckBox&>(control), app, parent);
    case TControlKind::Edit:
        return new EditView(static_cast<TEdit&>(control), app, parent);
    case TControlKind::ListBox:
        return new ListBoxView(static_cast<TCustomListBox&>(control), app, parent);
    case TControlKind::DropDownList:
        return new ComboBoxView(static_cast<TCustomListControl&>(control), app, parent);
    }
    throw std::logic_error("no view draws the control " + control.Name);
}

} // namespace

QWidget* CreateControlWidget(TControl& control, TApplication& app, QWidget* parent) {
    QWidget* widget = Widget(control, app, parent);
    widget->setFocusPolicy(control.TabStop ? Qt::StrongFocus : Qt::NoFocus);
    return widget;
}

} // namespace qtui
