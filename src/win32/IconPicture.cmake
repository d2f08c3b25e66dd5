# Writes the picture of the program's window icon, as its source holds it, to an XPM file:
# cmake -DSOURCE=ProgramIcon.cpp -DXPM=out.xpm -P IconPicture.cmake
file(READ ${SOURCE} source)
if(NOT source MATCHES "IconXpm\\[\\] = (\\{[^}]*\\});")
    message(FATAL_ERROR "no icon picture in ${SOURCE}")
endif()
file(WRITE ${XPM} "/* XPM */\nstatic const char* project1[] = ${CMAKE_MATCH_1}\n")
