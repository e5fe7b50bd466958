#include "TComm.h"

#include "CommLine.h"
#include "CommThreads.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdint>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

TComm::TComm(QObject* parent) : QObject(parent), shared_(std::make_unique<CommShared>()) {}

// The threads post to this object and read its shared settings: they must be gone
// before it is.
TComm::~TComm() {
    closePort();
}

void TComm::openPort() {
    if (handle_ >= 0)
        throw ECommsError("This serial port already opened");

    const QByteArray path = QFile::encodeName(commDevicePath(commName_));
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw ECommsError("Error opening serial port");
    // A port held by another program counts as in use. The lock covers programs
    // that ask for it, including privileged ones, which TIOCEXCL does not stop.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw ECommsError("Error opening serial port");
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        throw ECommsError("File handle is not a comm handle ");
    }
    // A character device that is no terminal (/dev/null) has no line to set up.
    // The terminal driver's buffers have a fixed size; refusing further opens is
    // what is left to ask of it.
    termios probe{};
    if (::tcgetattr(fd, &probe) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        throw ECommsError("Cannot setup comm buffer");
    }

    handle_ = fd;
    ::tcflush(handle_, TCIOFLUSH);
    // The timeouts live in shared_, where the read thread takes them from.
    applyLine();

    closeEvent_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (closeEvent_ < 0) {
        releaseDevice();
        throw ECommsError("Unable to create event");
    }

    const CommThreadArgs args{handle_, closeEvent_, this, shared_.get()};
    reader_ = TReadThread::start(args);
    if (!reader_) {
        ::close(closeEvent_);
        closeEvent_ = -1;
        releaseDevice();
        throw ECommsError("Unable to create read thread");
    }
    writer_ = TWriteThread::start(args);
    if (!writer_) {
        signalClose();
        ::tcflush(handle_, TCIFLUSH);
        reader_.reset();
        ::close(closeEvent_);
        closeEvent_ = -1;
        releaseDevice();
        throw ECommsError("Unable to create write thread");
    }
}

void TComm::closePort() {
    if (handle_ < 0)
        return;
    if (reader_) {
        signalClose();
        ::tcflush(handle_, TCIFLUSH);
        reader_.reset();
    }
    if (writer_) {
        signalClose();
        ::tcflush(handle_, TCOFLUSH);
        writer_.reset(); // frees the requests still queued
    }
    if (closeEvent_ >= 0) {
        ::close(closeEvent_);
        closeEvent_ = -1;
    }
    releaseDevice();
    // A chunk or notice of the closed session must not reach the handlers of the
    // next one (the exchange closes the port before every open).
    QCoreApplication::removePostedEvents(this, CommNotice::eventType());
}

bool TComm::sendBytes(const void* bytes, quint16 count) {
    if (!writer_ || count == 0)
        return false;
    return writer_->post(std::make_unique<QByteArray>(static_cast<const char*>(bytes), count));
}

bool TComm::event(QEvent* e) {
    commTakeOver(this);
    if (e->type() != CommNotice::eventType())
        return QObject::event(e);
    auto* notice = static_cast<CommNotice*>(e);
    switch (notice->code) {
    case CommNotice::ReceiveData:
        emit dataReceived(notice->chunk);
        break;
    case CommNotice::ReceiveError:
        emit receiveError(notice->value);
        break;
    case CommNotice::RequestHangup:
        emit hangupRequested();
        break;
    case CommNotice::ModemStateChange:
        emit modemStateChanged(notice->value);
        break;
    case CommNotice::SendDataEmpty:
        emit sendQueueEmpty();
        break;
    }
    return true; // Qt deletes the notice, and the chunk with it
}

void TComm::applyLine() {
    shared_->ignoreNullChar.store(line_.ignoreNullChar, std::memory_order_relaxed);
    commApplyLine(handle_, line_);
}

void TComm::signalClose() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t put = ::write(closeEvent_, &one, sizeof one);
}

void TComm::releaseDevice() {
    ::ioctl(handle_, TIOCNXCL); // the terminal may outlive this descriptor
    ::close(handle_);
    handle_ = -1;
}

// --- properties ------------------------------------------------------------------

template <class T> void TComm::setLine(T CommLineSettings::*field, T v) {
    if (line_.*field == v)
        return;
    line_.*field = v;
    if (handle_ >= 0)
        applyLine();
}

void TComm::setBaudRate(quint32 v) {
    setLine(&CommLineSettings::baudRate, v);
}
void TComm::setParityCheck(bool v) {
    setLine(&CommLineSettings::parityCheck, v);
}
void TComm::setOutxCtsFlow(bool v) {
    setLine(&CommLineSettings::outxCtsFlow, v);
}
void TComm::setOutxDsrFlow(bool v) {
    setLine(&CommLineSettings::outxDsrFlow, v);
}
void TComm::setDtrControl(TDtrControl v) {
    setLine(&CommLineSettings::dtrControl, v);
}
void TComm::setDsrSensitivity(bool v) {
    setLine(&CommLineSettings::dsrSensitivity, v);
}
void TComm::setTxContinueOnXoff(bool v) {
    setLine(&CommLineSettings::txContinueOnXoff, v);
}
void TComm::setOutxXonXoffFlow(bool v) {
    setLine(&CommLineSettings::outxXonXoffFlow, v);
}
void TComm::setInxXonXoffFlow(bool v) {
    setLine(&CommLineSettings::inxXonXoffFlow, v);
}
void TComm::setReplaceWhenParityError(bool v) {
    setLine(&CommLineSettings::replaceWhenParityError, v);
}
void TComm::setIgnoreNullChar(bool v) {
    setLine(&CommLineSettings::ignoreNullChar, v);
}
void TComm::setRtsControl(TRtsControl v) {
    setLine(&CommLineSettings::rtsControl, v);
}
void TComm::setXonLimit(quint16 v) {
    setLine(&CommLineSettings::xonLimit, v);
}
void TComm::setXoffLimit(quint16 v) {
    setLine(&CommLineSettings::xoffLimit, v);
}
void TComm::setByteSize(TByteSize v) {
    setLine(&CommLineSettings::byteSize, v);
}
void TComm::setStopBits(TStopBits v) {
    setLine(&CommLineSettings::stopBits, v);
}
void TComm::setXonChar(char v) {
    setLine(&CommLineSettings::xonChar, v);
}
void TComm::setXoffChar(char v) {
    setLine(&CommLineSettings::xoffChar, v);
}
void TComm::setReplacedChar(char v) {
    setLine(&CommLineSettings::replacedChar, v);
}

// The threads read the timeouts afresh for every wait, so a new value applies at once.
quint32 TComm::readIntervalTimeout() const {
    return shared_->readIntervalTimeout;
}
void TComm::setReadIntervalTimeout(quint32 v) {
    shared_->readIntervalTimeout = v;
}
quint32 TComm::readTotalTimeoutMultiplier() const {
    return shared_->readTotalTimeoutMultiplier;
}
void TComm::setReadTotalTimeoutMultiplier(quint32 v) {
    shared_->readTotalTimeoutMultiplier = v;
}
quint32 TComm::readTotalTimeoutConstant() const {
    return shared_->readTotalTimeoutConstant;
}
void TComm::setReadTotalTimeoutConstant(quint32 v) {
    shared_->readTotalTimeoutConstant = v;
}
quint32 TComm::writeTotalTimeoutMultiplier() const {
    return shared_->writeTotalTimeoutMultiplier;
}
void TComm::setWriteTotalTimeoutMultiplier(quint32 v) {
    shared_->writeTotalTimeoutMultiplier = v;
}
quint32 TComm::writeTotalTimeoutConstant() const {
    return shared_->writeTotalTimeoutConstant;
}
void TComm::setWriteTotalTimeoutConstant(quint32 v) {
    shared_->writeTotalTimeoutConstant = v;
}
