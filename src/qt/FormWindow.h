// The window of a form: a top-level window framed as the form's border says, whose controls sit on
// a scrolled content.
#pragma once

#include "Forms.h"

#include <QWidget>
#include <vector>

class QScrollArea;

namespace qtui {

class FormWindow final : public QWidget {
public:
    // The widgets of the form's controls; the controls' windows are made by the form's
    // CreateHandles, which reads the lists.
    FormWindow(TForm& form, TApplication& application);
    ~FormWindow() override;

    // Shows the window with its outer top-left corner where the form was designed to stand.
    void ShowAtDesignedPlace();
    // The widget that draws a control of the form.
    QWidget* WidgetOf(const TControl* control) const;
    QScrollArea* ScrollArea() const { return scroll_; }

protected:
    bool event(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    TForm& form_;
    QScrollArea* scroll_;
    std::vector<std::pair<TControl*, QWidget*>> widgets_;
};

} // namespace qtui
