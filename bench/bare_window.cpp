// Baselines for the start-up benchmark: a bare Qt Widgets window of the player's size, and with
// "text" as argument the same window holding one line edit, which loads the font database before
// the window is mapped, as any window showing text in an edit box must.
#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(537, 344);
    if (argc > 1 && std::strcmp(argv[1], "text") == 0) new QLineEdit("*.wav", &window);
    window.show();
    return QApplication::exec();
}
