#include "FormWindow.h"

#include "ControlViews.h"
#include "QtHost.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QScrollArea>

namespace qtui {

namespace {

// Scrolls the form's content but takes no part in the tab order: Tab moves between controls.
class FormScrollArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

// A form's window is a window to assistive technology too, not a plain filler.
QAccessibleInterface* AccessibleForm(const QString&, QObject* object) {
    if (auto* window = dynamic_cast<FormWindow*>(object))
        return new QAccessibleWidget(window, QAccessible::Window, window->windowTitle());
    return nullptr;
}

} // namespace

FormWindow::FormWindow(TForm& form, TApplication& application)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      form_(form), scroll_(new FormScrollArea(this)) {
    static const bool factoryInstalled = (QAccessible::installFactory(AccessibleForm), true);
    (void)factoryInstalled;
    setWindowTitle(QString::fromStdString(form.Caption));
    setObjectName(QString::fromStdString(form.Name));
    setFont(FontFor(form.Font));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    setFixedSize(form.ClientWidth, form.ClientHeight);

    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setGeometry(0, 0, form.ClientWidth, form.ClientHeight);
    const auto policy = form.AutoScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    scroll_->setHorizontalScrollBarPolicy(policy);
    scroll_->setVerticalScrollBarPolicy(policy);
    auto* content = new QWidget;
    content->setFixedSize(form.ContentWidth(), form.ContentHeight());
    content->setAutoFillBackground(false);
    scroll_->setWidget(content);
    scroll_->viewport()->setAutoFillBackground(false);

    // Stored order: each widget created later lies above the earlier ones.
    for (TControl* control : form.Controls()) {
        QWidget* widget = CreateControlWidget(*control, application, content);
        widgets_.emplace_back(control, widget);
        control->CreateWnd();
    }
    const auto tabOrder = form.TabOrderList();
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(WidgetOf(tabOrder[i - 1]), WidgetOf(tabOrder[i]));
}

FormWindow::~FormWindow() {
    for (auto& [control, widget] : widgets_)
        control->SetView(nullptr);
}

QWidget* FormWindow::WidgetOf(const TControl* control) const {
    for (const auto& [c, widget] : widgets_)
        if (c == control) return widget;
    return nullptr;
}

void FormWindow::ShowAtDesignedPlace() {
    move(form_.Left, form_.Top);
    show();
    activateWindow();
}

bool FormWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !activated_) {
        // The first activation gives the focus to the first control in tab order.
        activated_ = true;
        const auto tabOrder = form_.TabOrderList();
        if (!tabOrder.empty()) WidgetOf(tabOrder.front())->setFocus(Qt::ActiveWindowFocusReason);
    }
    return QWidget::event(e);
}

} // namespace qtui
