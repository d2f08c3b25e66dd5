#include "FormWindow.h"

#include "ControlFactory.h"
#include "QtHost.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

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

// The window's title in the legacy properties too (WM_NAME, WM_ICON_NAME), as UTF-8 whatever the
// locale: Qt writes them in the locale's encoding, which under LANG=C mangles every letter that
// is not ASCII for the window managers, task switchers and tools that read them.
void SetLegacyTitle(const QWidget& window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window.windowHandle()) return;
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    };
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    if (utf8 == XCB_ATOM_NONE) return;
    const QByteArray title = window.windowTitle().toUtf8();
    for (const xcb_atom_t property : {xcb_atom_t(XCB_ATOM_WM_NAME),
                                      xcb_atom_t(XCB_ATOM_WM_ICON_NAME), atom("_NET_WM_ICON_NAME")})
        if (property != XCB_ATOM_NONE)
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                                static_cast<xcb_window_t>(window.winId()), property, utf8, 8,
                                static_cast<std::uint32_t>(title.size()), title.constData());
    xcb_flush(connection);
}

// The frame the form asks for: a title bar with the system menu and close, the minimise and
// maximise buttons as its border icons say.
Qt::WindowFlags FrameOf(const TForm& form) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (form.BorderIconMinimize) flags |= Qt::WindowMinimizeButtonHint;
    if (form.BorderIconMaximize) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

} // namespace

FormWindow::FormWindow(TForm& form, TApplication& application)
    : QWidget(nullptr, FrameOf(form)), form_(form), scroll_(new FormScrollArea(this)) {
    static const bool factoryInstalled = (QAccessible::installFactory(AccessibleForm), true);
    (void)factoryInstalled;
    setWindowTitle(QString::fromStdString(form.Caption));
    setObjectName(QString::fromStdString(form.Name));
    setFont(FontFor(form.Font));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    // A single border is of fixed size; a sizeable one starts at the designed client area.
    if (form.BorderStyle == TBorderStyle::bsSingle)
        setFixedSize(form.ClientWidth, form.ClientHeight);
    else
        resize(form.ClientWidth, form.ClientHeight);

    // The scrolled content fills the client area, whatever its size.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    const auto policy = form.AutoScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    scroll_->setHorizontalScrollBarPolicy(policy);
    scroll_->setVerticalScrollBarPolicy(policy);
    auto* content = new QWidget;
    content->setFixedSize(form.ContentWidth(), form.ContentHeight());
    content->setAutoFillBackground(false);
    scroll_->setWidget(content);
    scroll_->viewport()->setAutoFillBackground(false);

    // Stored order: each widget created later lies above the earlier ones.
    for (TControl* control : form.Controls())
        widgets_.emplace_back(control, CreateControlWidget(*control, application, content));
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
    SetLegacyTitle(*this);
    activateWindow();
}

bool FormWindow::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        if (const TControl* first = form_.FirstActivation())
            WidgetOf(first)->setFocus(Qt::ActiveWindowFocusReason);
    return QWidget::event(e);
}

bool FormWindow::focusNextPrevChild(bool next) {
    // Tab and Shift+Tab go round the form's tab order.
    const TControl* focused = nullptr;
    for (const auto& [control, widget] : widgets_)
        if (widget == focusWidget() || widget->isAncestorOf(focusWidget())) focused = control;
    const TControl* to = form_.NextInTabOrder(focused, next);
    if (!to) return false;
    WidgetOf(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace qtui
