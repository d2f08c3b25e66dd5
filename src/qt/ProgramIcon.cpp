// The program's icon: two beamed notes on a blue disc, 32 x 32 pixels in 16 colours.
#include "ProgramIcon.h"

#include <QPixmap>

namespace qtui {

namespace {

// Image data in XPM form, which QPixmap parses at run time. The first string gives width, height,
// number of colours and characters per pixel; five colour strings and 32 rows of 32 characters
// follow, 38 strings in all. The array carries no length, so a changed row or colour must stay in
// step with that header. The dot is transparent, which leaves the corners outside the disc clear.
const char* const IconXpm[] = {
    "32 32 5 1",
    ". c None",
    "b c #0000FF",
    "l c #00FFFF",
    "d c #000080",
    "k c #000000",
    "................................",
    "...........dddddddddd...........",
    "........ddddbbbbbbbbdddd........",
    ".......ddbbbbbbbbbbbbbbdd.......",
    "......ddlllllllbbbbbbbbbdd......",
    ".....dblllllllllbbbbbbbbbbd.....",
    "....dblllllllllllbbbbbkkkkbd....",
    "...ddbllllllllllkkkkkkkkkkbdd...",
    "..ddbblllllllkkkkkkkkkkkkkbbdd..",
    "..dbbblllllllkkkkkkkkkkbkkbbbd..",
    "..dbbblllllllkkkkbbbbbbbkkbbbd..",
    ".ddbbblllllllkkllbbbbbbbkkbbbdd.",
    ".dbbbblllllllkkllbbbbbbbkkbbbbd.",
    ".dbbbbbllllllkklbbbbbbbbkkbbbbd.",
    ".dbbbbbblllllkkbbbbbbbbbkkbbbbd.",
    ".dbbbbbbbbbbbkkbbbbbbbbbkkbbbbd.",
    ".dbbbbbbbbbbbkkbbbbbbbbbkkbbbbd.",
    ".dbbbbbbbbbbbkkbbbbbbbbbkkbbbbd.",
    ".dbbbbbbbbbbbkkbbbbkkkkkkkbbbbd.",
    ".dbbbbbbbbbbbkkbbbkkkkkkkkbbbbd.",
    ".ddbbbbbkkkkkkkbbbkkkkkkkbbbbdd.",
    "..dbbbbkkkkkkkkbbbkkkkkkkbbbbd..",
    "..dbbbbkkkkkkkbbbbbkkkkkbbbbbd..",
    "..ddbbbkkkkkkkbbbbbbbbbbbbbbdd..",
    "...ddbbbkkkkkbbbbbbbbbbbbbbdd...",
    "....dbbbbbbbbbbbbbbbbbbbbbbd....",
    ".....dbbbbbbbbbbbbbbbbbbbbd.....",
    "......ddbbbbbbbbbbbbbbbbdd......",
    ".......ddbbbbbbbbbbbbbbdd.......",
    "........ddddbbbbbbbbdddd........",
    "...........dddddddddd...........",
    "................................",
};

} // namespace

// Needs the application object to exist, since a QPixmap cannot be made before it; MakeApplication
// therefore calls this just after constructing QApplication.
QIcon ProgramIcon() {
    return QIcon(QPixmap(IconXpm));
}

} // namespace qtui
