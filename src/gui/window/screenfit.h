#pragma once

class QScrollArea;
class QWidget;

// A window whose form is larger than its screen (a small laptop screen, or a large scale factor)
// still reaches every control: its contents scroll.
namespace screenfit {

// Moves the window's layout, with every widget in it, into a frameless scroll area that fills
// the window. While the window is at least as large as the form's minimum the scroll area shows
// the form as the window did, with no scroll bar; below that it scrolls.
QScrollArea *scrollContents(QWidget *window);

// Makes the window no larger than the room its screen has for windows.
void fitToScreen(QWidget *window);

} // namespace screenfit
