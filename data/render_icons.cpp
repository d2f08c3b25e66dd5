// Writes the program's icon, the very picture its window shows, as the icon theme's PNG files:
// render_icons DIR SIZE... writes DIR/SIZExSIZE/apps/project1.png for each size.
#include "ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The picture is drawn pixel by pixel. It grows by whole pixels, so its edges stay sharp, to the
// next multiple of its size, and then shrinks smoothly to the size asked for.
QImage Rendered(const QImage& picture, int size) {
    const int factor = (size + picture.width() - 1) / picture.width();
    QImage grown =
        picture.scaled(picture.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (grown.width() == size) return grown;
    return grown.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_icons DIR SIZE...\n");
        return 2;
    }
    // Nothing is shown: the offscreen platform is enough to draw.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    const QIcon icon = qtui::ProgramIcon();
    const QImage picture = icon.pixmap(icon.availableSizes().value(0))
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull()) {
        std::fprintf(stderr, "render_icons: the program's icon is empty\n");
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(argv[1]).arg(size);
        if (size <= 0 || !QDir().mkpath(folder) ||
            !Rendered(picture, size).save(folder + QStringLiteral("/project1.png"), "PNG")) {
            std::fprintf(stderr, "render_icons: cannot write the %s pixel icon\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
