// Opening the application on the desktop's display.
#pragma once

#include <QApplication>

#include <memory>

namespace desktop {

// Creates the application. Where no display can be opened (a school PC
// logged in remotely, a broken session), Qt would print a screenful and
// abort with a core dump; this prints one line naming the display instead
// and ends the process with status 1.
std::unique_ptr<QApplication> openApplication(int& argc, char** argv);

}  // namespace desktop
