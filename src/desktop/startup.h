// Opening the application on the desktop's display, and what the program
// says when it cannot: one line naming what failed, and status 1.
#pragma once

#include <QApplication>

#include <memory>

namespace desktop {

// Creates the application. Where no display can be opened (a school PC
// logged in remotely, a broken session, an unknown -platform), Qt would
// print a screenful ending in advice to reinstall, and abort with a core
// dump; this prints one line naming what failed (the display, the
// platform) and ends the process with status 1. The same holds when the
// display goes away, while the program opens or later.
std::unique_ptr<QApplication> openApplication(int& argc, char** argv);

// Called once the window is shown: from here on, Qt's messages are printed
// as they come, and a crash is a crash.
void opened();

}  // namespace desktop
