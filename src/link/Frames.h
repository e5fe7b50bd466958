#pragma once
// Command frames sent to the instruments and their check value.
#include <QByteArray>
#include <QDateTime>

namespace Frames {
// 128 + (sum of the bytes modulo 128): always 0x80..0xFF, so it never collides
// with the ASCII characters of a frame.
int checkValue(const QByteArray& text);

// Download commands by exchange kind (1 surveys, 2 inclinometer sensor readings,
// 3 tester readings, 4 recording-box readings). `count` is the record count as
// typed; kinds 1 and 2 send it as typed, kind 3 as two bytes. Any other kind has
// no frame (empty).
QByteArray downloadFrame(int kind, const QString& count);

// Recording-box commands: clear memory (5), read clock (6), set clock (7).
QByteArray clearFrame();
QByteArray readClockFrame();
QByteArray setClockFrame(const QDateTime& time);
} // namespace Frames
