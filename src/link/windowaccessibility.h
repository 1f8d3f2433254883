#pragma once

// Makes the main window known to assistive technology as a window (a "frame"
// on AT-SPI) named by its caption. Qt describes a plain top-level QWidget as
// a client area, which a screen reader lists as no window at all. Safe to
// call more than once; it must run before the window's interface is first
// asked for.
void exposeMainWindowAsWindow();
