#include "Frames.h"

#include <QString>

namespace {
const QByteArray kDownloadHead("\x23\x1D\x1D\x1E", 4);

// "#", eight zeros and the command letter; the check covers the zeros and the
// letter only, so parameters never change it.
QByteArray boxFrame(char letter, const QByteArray& parameters = {}) {
    const QByteArray checked = QByteArray("00000000") + letter;
    return '#' + checked + parameters + char(Frames::checkValue(checked)) + '!';
}
} // namespace

int Frames::checkValue(const QByteArray& text) {
    unsigned sum = 0;
    for (char c : text)
        sum += static_cast<unsigned char>(c);
    return int(sum % 128 + 128);
}

QByteArray Frames::downloadFrame(int kind, const QString& count) {
    switch (kind) {
    case 1:
        return kDownloadHead + '\x23' + count.toLatin1() + '!';
    case 2:
        return kDownloadHead + '\x21' + count.toLatin1() + '!';
    case 3: {
        // Only 0..65535 has a meaning; beyond it the two bytes wrap like any
        // 16-bit count would.
        const unsigned n = unsigned(count.trimmed().toInt());
        return kDownloadHead + QByteArray("\x21\x0D", 2) + char((n >> 8) & 0xFF) + char(n & 0xFF);
    }
    case 4:
        return boxFrame('B');
    default:
        return {};
    }
}

QByteArray Frames::clearFrame() {
    return boxFrame('G');
}
QByteArray Frames::readClockFrame() {
    return boxFrame('D');
}
QByteArray Frames::setClockFrame(const QDateTime& time) {
    return boxFrame('Z', time.toString("yyyyMMddhhmmss").toLatin1());
}
