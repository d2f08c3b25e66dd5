// The baseline for the start-up benchmark: a bare Qt Widgets window of the player's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(537, 344);
    window.show();
    return QApplication::exec();
}
