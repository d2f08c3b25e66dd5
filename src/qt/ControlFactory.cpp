#include "ControlFactory.h"

#include "ControlViews.h"
#include "FileCtrl.h"

#include <stdexcept>

namespace qtui {

QWidget* CreateControlWidget(TControl& control, TApplication& app, QWidget* parent) {
    QWidget* widget = nullptr;
    if (auto* button = dynamic_cast<TButton*>(&control))
        widget = new ButtonView(*button, app, parent);
    else if (auto* box = dynamic_cast<TCheckBox*>(&control))
        widget = new CheckBoxView(*box, app, parent);
    else if (auto* edit = dynamic_cast<TEdit*>(&control))
        widget = new EditView(*edit, app, parent);
    else if (auto* drives = dynamic_cast<TDriveComboBox*>(&control))
        widget = new ComboBoxView(*drives, app, parent);
    else if (auto* list = dynamic_cast<TCustomListBox*>(&control))
        widget = new ListBoxView(*list, app, parent);
    else
        throw std::logic_error("no view draws the control " + control.Name);
    widget->setFocusPolicy(control.TabStop ? Qt::StrongFocus : Qt::NoFocus);
    return widget;
}

} // namespace qtui
