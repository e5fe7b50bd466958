#pragma once
// What every window of the program does with Enter and the mouse wheel, set in one place:
//
// - Enter presses no button. Typing a name or a number and pressing Enter must never store,
//   query or tick anything behind the user's back; buttons answer clicks and the space bar.
// - A drop-down box, date picker or spin box changes under the wheel only while it has the
//   focus. Without focus the wheel goes on to the widgets around it, so a list scrolls
//   instead of a borehole, instrument or date changing under the pointer.
//
// Each window calls apply(this) at the end of its constructor. The wheel rule covers boxes
// made later too (the per-row boxes of a list), since it watches the whole application.
class QWidget;

namespace WindowBehaviour {

void apply(QWidget* window);

} // namespace WindowBehaviour
