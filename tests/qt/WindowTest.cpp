/*
 * Checks that a Qt window built from a form model shows what the model says: frame, control
 * geometry, stacking, tab order, error boxes and scaling. The fixture attaches the application to
 * the shared host, creates the global Form1 and builds the window from it, so its tests compare
 * the model's controls with the widgets that WidgetOf returns for them. The fixture's tests need a
 * 96 dpi screen, while the scaling test needs any other, so one run skips one side or the other.
 * Error boxes run modally, so the code that answers one has to be armed before the key press that
 * opens it.
 */
#include "FormWindow.h"
#include "ModelTesters.h"
#include "QtTestMain.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Processes events until the condition holds or a generous limit passes.
template <typename F> bool WaitFor(F condition) {
    // The condition runs at least twice, so it must be cheap and free of side effects. If it holds
    // at once, no events are processed here.
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QTest::qWait(5);
    // Asked again after the loop, so a condition that came true during the last wait still counts
    // although the time is up.
    return condition();
}

// The field order matters: AnswerNextBox fills this by position from a braced list.
struct ShownBox {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::WindowModality modality = Qt::NonModal;
    int buttons = 0;
    QString buttonText;
    Qt::TextFormat format = Qt::AutoText;
};

// Answers the next error box with OK once it is open, recording what it showed.
void AnswerNextBox(std::vector<ShownBox>& shown) {
    // Polls, because the box appears only later, inside an event loop that the caller of this
    // function has not entered yet. The timer owns itself and holds a reference to the vector,
    // which therefore has to outlive it.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Stopped before the click, since deleteLater takes effect only back in an event loop. A
        // further tick could otherwise answer a second box and record it too.
        timer->stop();
        timer->deleteLater();
        // Everything is copied before the click, which ends the box.
        shown.push_back({box->windowTitle(), box->text(), box->icon(), box->windowModality(),
                         static_cast<int>(box->buttons().size()), box->buttons().front()->text(),
                         box->textFormat()});
        box->button(QMessageBox::Ok)->click();
    });
    timer->start();
}

// The window is declared after the application and so would be destroyed before it; TearDown
// already releases it earlier. After a skip in SetUp the test body does not run but TearDown does,
// with the window pointer still null.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::primaryScreen()->logicalDotsPerInch() != 96)
            GTEST_SKIP() << "designed-resolution test";
        qttest::host->Attach(app);
        app.CreateForm(Form1);
        window = qttest::host->CreateWindow(*Form1);
        qttest::TestModels(*window);
        window->ShowAtDesignedPlace();
        // QApplication::focusWidget() gives null while no window of the program is active, so the
        // focus tests depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override { window.reset(); }

    QWidget* W(const TControl* control) const { return window->WidgetOf(control); }
    QWidget* content() const { return window->ScrollArea()->widget(); }
    // The control's widget that lies on top at a point of the content.
    QWidget* TopAt(int x, int y) const {
        // childAt returns the innermost widget, for instance a list's viewport, so the loop climbs
        // to the direct child of the content. Where no child lies at the point, the result is
        // null.
        QWidget* w = content()->childAt(x, y);
        while (w && w->parentWidget() != content())
            w = w->parentWidget();
        return w;
    }

    TApplication app{*qttest::host, "/usr/bin/Project1"};
    std::unique_ptr<qtui::FormWindow> window;
};

TEST_F(MainWindowTest, WindowIsFixedAtItsPlaceWithoutMaximise) {
    EXPECT_EQ(window->windowTitle(), "Мой музыкальный проигрователь");
    EXPECT_EQ(window->size(), QSize(537, 344));
    EXPECT_EQ(window->minimumSize(), QSize(537, 344));
    EXPECT_EQ(window->maximumSize(), QSize(537, 344));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(window->windowIcon().availableSizes().front(), QSize(32, 32));
    EXPECT_EQ(window->palette().color(QPalette::Window), window->palette().color(QPalette::Button));
}

TEST_F(MainWindowTest, ControlsStandAtTheirPlacesStackedInStoredOrder) {
    // Equal names collapse in the set, so its size matches the number of controls only if no two
    // share a name.
    QSet<QString> names;
    for (TControl* control : Form1->Controls()) {
        const TRect& r = control->BoundsRect();
        EXPECT_EQ(W(control)->geometry(), QRect(r.Left, r.Top, r.Width, r.Height)) << control->Name;
        EXPECT_EQ(W(control)->parentWidget(), content());
        EXPECT_EQ(W(control)->accessibleDescription().toStdString(), control->Name);
        names.insert(QAccessible::queryAccessibleInterface(W(control))->text(QAccessible::Name));
    }
    // A screen reader can tell every control apart.
    EXPECT_EQ(names.size(), Form1->Controls().size());
    EXPECT_FALSE(names.contains(QString()));
    // Where two controls share a strip, the later one in stored order is on top.
    EXPECT_EQ(TopAt(160, 120), W(Form1->Button2));
    EXPECT_EQ(TopAt(312, 120), W(Form1->ListBox1));
    EXPECT_EQ(TopAt(192, 200), W(Form1->Button5));
    // The boundary is tested to the pixel: column 344 still belongs to the button, column 345 to
    // the directory list.
    EXPECT_EQ(TopAt(344, 200), W(Form1->Button5));
    EXPECT_EQ(TopAt(345, 200), W(Form1->DirectoryListBox1));
    EXPECT_EQ(TopAt(192, 330), W(Form1->DriveComboBox1));
    EXPECT_EQ(TopAt(100, 30), nullptr); // the empty area above the buttons
    // List rows are as high as the list box says: 16 in the directory list.
    auto* directories = qobject_cast<QListView*>(W(Form1->DirectoryListBox1));
    ASSERT_TRUE(directories && directories->model()->rowCount() > 0);
    EXPECT_EQ(directories->visualRect(directories->model()->index(0, 0)).height(), 16);
    // Captions fit their buttons in the substituted font.
    for (TButton* b : {Form1->Button3, Form1->Button4, Form1->Button5}) {
        const QFontMetrics metrics(W(b)->font());
        EXPECT_LT(metrics.horizontalAdvance(QString::fromStdString(b->Caption())),
                  b->BoundsRect().Width - 2)
            << b->Name;
    }
}

TEST_F(MainWindowTest, LayoutOverrunsTheClientHeightByOnePixelSoAVerticalBarShows) {
    QScrollArea* scroll = window->ScrollArea();
    EXPECT_EQ(content()->size(), QSize(537, 345));
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    // Read rather than taken as 344, because a horizontal bar would take height from the viewport.
    // A viewport of 344 gives a maximum of 1, one of 330 gives 15.
    const int visible = scroll->viewport()->height();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 345 - visible);
    // If the scroll area accepted focus by Tab, it could become an extra stop in the cycle tested
    // below.
    EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus);
}

TEST_F(MainWindowTest, FocusStartsOnPlayAndTabCyclesByTabOrder) {
    EXPECT_EQ(QApplication::focusWidget(), W(Form1->Button1));
    const auto order = Form1->TabOrderList();
    ASSERT_EQ(order.size(), 11u);
    // Focus starts on order[0]. With 11 entries, step 11 gives index 0, so the last Tab must wrap
    // round to the start.
    for (std::size_t step = 1; step <= order.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), W(order[step % order.size()])) << step;
    }
    // The test comes before the decrement, so the unsigned counter runs from 10 down to 0 without
    // wrapping. The first Backtab goes from order[0] back to order[10].
    for (std::size_t step = order.size(); step-- > 0;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), W(order[step])) << step;
    }
    EXPECT_EQ(window->ScrollArea()->horizontalScrollBar()->value(), 0);
    // The cycle is the model's: a control moved in its tab order moves in the window's.
    Form1->Button2->TabOrder = 99;
    // 99 lies beyond the other controls, so Button2 is now last and Tab from Button1 goes straight
    // to Edit1.
    W(Form1->Button1)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), W(Form1->Edit1));
    // The first Backtab returns to Button1, the second wraps round to the end of the cycle, where
    // Button2 now is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), W(Form1->Button2));
}

// Right after start Play has the focus; Space and Enter click it, and with no file selected the
// click reports the list index error in a stop box, after which the window works on.
TEST_F(MainWindowTest, SpaceAndEnterClickTheFocusedButtonAndErrorsShowInAStopBox) {
    std::vector<ShownBox> shown;
    ASSERT_EQ(QApplication::focusWidget(), W(Form1->Button1));
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        // Focus comes back only once the closed box has handed activation to the window. Until
        // then focusWidget() may be null, and the next key would have no target.
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == W(Form1->Button1); }));
        // Armed before the key press, because the click may run the box's own event loop inside
        // keyClick, which then returns only after the box is answered.
        AnswerNextBox(shown);
        const std::size_t before = shown.size();
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_TRUE(WaitFor([&] { return shown.size() > before; })) << key;
    }
    ASSERT_EQ(shown.size(), 3u);
    for (const ShownBox& box : shown) {
        EXPECT_EQ(box.caption, "Project1");
        EXPECT_EQ(box.text, "List index out of bounds (-1)");
        EXPECT_EQ(box.icon, QMessageBox::Critical);
        EXPECT_EQ(box.modality, Qt::ApplicationModal);
        EXPECT_EQ(box.buttons, 1);
        EXPECT_EQ(box.format, Qt::PlainText); // a file name such as "<b>x.wav" shows as it is
    }
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == window.get(); }));
    EXPECT_EQ(QApplication::focusWidget(), W(Form1->Button1));
}

TEST_F(MainWindowTest, Button3AndTheCheckBoxChangeOnlyThemselves) {
    QTest::mouseClick(W(Form1->Button3), Qt::LeftButton);
    QTest::mouseClick(W(Form1->CheckBox1), Qt::LeftButton);
    EXPECT_TRUE(Form1->CheckBox1->Checked());
    EXPECT_EQ(Form1->Edit1->Text(), "*.wav");
    EXPECT_EQ(Form1->ListBox1->Items().Count(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Run with QT_FONT_DPI=144: the window scales by the text height of its scaled font.
// The frame follows the form's border: a single border fixes the size, a sizeable one lets the
// content follow the window; the border icons give the title bar's buttons.
TEST(FormFrame, FollowsTheFormsBorderStyleAndIcons) {
    struct Case {
        TBorderStyle style;
        bool minimize, maximize;
    };
    // Size and icons are varied independently: a single border with a maximise icon must still be
    // fixed, and a sizeable one without icons must still resize.
    const Case cases[] = {{TBorderStyle::bsSingle, true, false},
                          {TBorderStyle::bsSingle, false, false},
                          {TBorderStyle::bsSingle, true, true},
                          {TBorderStyle::bsSizeable, true, true},
                          {TBorderStyle::bsSizeable, false, false}};
    TApplication app(*qttest::host, "/bin/Project1");
    for (const auto& [style, minimize, maximize] : cases) {
        SCOPED_TRACE(testing::Message() << (style == TBorderStyle::bsSingle ? "single" : "sizeable")
                                        << minimize << maximize);
        TForm form(nullptr);
        form.BorderStyle = style;
        form.BorderIconMinimize = minimize;
        form.BorderIconMaximize = maximize;
        form.ClientWidth = 200;
        form.ClientHeight = 100;
        // Declared after the form and the application it is built on, so it is destroyed before
        // them in each round.
        qtui::FormWindow window(form, app);
        const Qt::WindowFlags flags = window.windowFlags();
        EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), minimize);
        EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), maximize);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_EQ(window.size(), QSize(200, 100));
        const bool fixed = style == TBorderStyle::bsSingle;
        EXPECT_EQ(window.minimumSize() == window.maximumSize(), fixed);
        window.show();
        // Qt clamps a resize to the minimum and maximum size, so a fixed window stays at 200 by
        // 100.
        window.resize(300, 150);
        QApplication::processEvents();
        EXPECT_EQ(window.ScrollArea()->size(), fixed ? QSize(200, 100) : QSize(300, 150));
    }
}

TEST(ScaledWindow, FollowsTheScreenResolution) {
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    if (dpi == 96) GTEST_SKIP() << "needs a screen that is not 96 pixels per inch";
    TApplication app(*qttest::host, "/usr/bin/Project1");
    qttest::host->Attach(app);
    app.CreateForm(Form1);
    // The cast drops a fractional part of the resolution, so 143.9 counts as 143. At 192 dpi the
    // result is 11 * 192 / 96 = 22.
    const int fontHeight = MulDiv(11, static_cast<int>(dpi), 96);
    TFont scaled;
    scaled.Height = -fontHeight;
    // Measured from the real font, because text height need not grow in exact step with the
    // resolution. Layout sizes scale by this height over 13: a height of 26 doubles the width from
    // 537 to 1074.
    const int textHeight = QFontMetrics(qtui::FontFor(scaled)).height();
    EXPECT_EQ(Form1->Font.Height, -fontHeight);
    EXPECT_EQ(Form1->ClientWidth, MulDiv(537, textHeight, 13));
    EXPECT_EQ(Form1->ClientHeight, MulDiv(344, textHeight, 13));
    const TRect& b = Form1->Button5->BoundsRect();
    EXPECT_EQ(b.Left, MulDiv(192, textHeight, 13));
    // Checks the scaled bottom edge itself, so a height rounded separately from the top could miss
    // it by a pixel.
    EXPECT_EQ(b.Bottom(), MulDiv(217, textHeight, 13));
    EXPECT_EQ(Form1->DirectoryListBox1->ItemHeight, MulDiv(16, textHeight, 13));
    // Built only after the model's numbers are checked, which shows that the form is scaled on
    // creation, before it has a window.
    auto window = qttest::host->CreateWindow(*Form1);
    qttest::TestModels(*window);
    EXPECT_EQ(window->size(), QSize(Form1->ClientWidth, Form1->ClientHeight));
    // The font follows the ratio of resolutions, unlike the layout, which follows the measured
    // text height.
    EXPECT_EQ(window->WidgetOf(Form1->Button5)->font().pixelSize(), fontHeight);
}

} // namespace
