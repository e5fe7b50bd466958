#pragma once
// The serial port component: owns one port while open, reads it on a read thread,
// writes it on a write thread, and raises its events on the UI thread.
#include "link/CommSettings.h"

#include <QObject>
#include <QString>
#include <memory>
#include <stdexcept>

struct CommShared;
class TReadThread;
class TWriteThread;

// An open failure; what() is one of the fixed texts of OpenPort.
class ECommsError : public std::runtime_error {
public:
    explicit ECommsError(const char* text) : std::runtime_error(text) {}
};

// Create, use and destroy on the UI thread. Port names are device paths
// ("/dev/ttyUSB0") or names under /dev ("ttyS0").
class TComm : public QObject {
    Q_OBJECT
public:
    explicit TComm(QObject* parent = nullptr);
    ~TComm() override; // closes the port first

    // Opens CommName exclusively and starts both threads. Throws ECommsError with
    // "This serial port already opened", "Error opening serial port", "File handle is
    // not a comm handle ", "Cannot setup comm buffer", "Unable to create event",
    // "Unable to create read thread" or "Unable to create write thread"; after a
    // failure the port is closed and nothing stays allocated.
    void openPort();
    // Stops both threads, abandoning queued writes, and closes the device. Notices
    // not yet delivered are dropped: no event of the closed session follows.
    void closePort();
    // Queues a copy of the bytes; the caller's buffer may be reused at once. False
    // when the port is closed, the count is 0 or the request could not be queued.
    bool sendBytes(const void* bytes, quint16 count);
    bool isOpen() const { return handle_ >= 0; }

    // Properties. Line settings and timeouts take effect at once while open, except
    // CommName and Parity, which take effect at the next open.
    QString portName() const { return commName_; }
    void setPortName(const QString& v) { commName_ = v; }
    quint32 baudRate() const { return line_.baudRate; }
    void setBaudRate(quint32 v);
    bool parityCheck() const { return line_.parityCheck; }
    void setParityCheck(bool v);
    bool outxCtsFlow() const { return line_.outxCtsFlow; }
    void setOutxCtsFlow(bool v);
    bool outxDsrFlow() const { return line_.outxDsrFlow; }
    void setOutxDsrFlow(bool v);
    TDtrControl dtrControl() const { return line_.dtrControl; }
    void setDtrControl(TDtrControl v);
    bool dsrSensitivity() const { return line_.dsrSensitivity; }
    void setDsrSensitivity(bool v);
    bool txContinueOnXoff() const { return line_.txContinueOnXoff; }
    void setTxContinueOnXoff(bool v);
    bool outxXonXoffFlow() const { return line_.outxXonXoffFlow; }
    void setOutxXonXoffFlow(bool v);
    bool inxXonXoffFlow() const { return line_.inxXonXoffFlow; }
    void setInxXonXoffFlow(bool v);
    bool replaceWhenParityError() const { return line_.replaceWhenParityError; }
    void setReplaceWhenParityError(bool v);
    bool ignoreNullChar() const { return line_.ignoreNullChar; }
    void setIgnoreNullChar(bool v);
    TRtsControl rtsControl() const { return line_.rtsControl; }
    void setRtsControl(TRtsControl v);
    quint16 xonLimit() const { return line_.xonLimit; }
    void setXonLimit(quint16 v);
    quint16 xoffLimit() const { return line_.xoffLimit; }
    void setXoffLimit(quint16 v);
    TByteSize byteSize() const { return line_.byteSize; }
    void setByteSize(TByteSize v);
    TParity parity() const { return line_.parity; }
    void setParity(TParity v) { line_.parity = v; }
    TStopBits stopBits() const { return line_.stopBits; }
    void setStopBits(TStopBits v);
    char xonChar() const { return line_.xonChar; }
    void setXonChar(char v);
    char xoffChar() const { return line_.xoffChar; }
    void setXoffChar(char v);
    char replacedChar() const { return line_.replacedChar; }
    void setReplacedChar(char v);

    // Timeouts in ms. With the defaults a read waits for ever for its first byte and
    // then ends ReadIntervalTimeout ms after the last one, or at 2048 bytes.
    quint32 readIntervalTimeout() const;
    void setReadIntervalTimeout(quint32 v);
    quint32 readTotalTimeoutMultiplier() const;
    void setReadTotalTimeoutMultiplier(quint32 v);
    quint32 readTotalTimeoutConstant() const;
    void setReadTotalTimeoutConstant(quint32 v);
    quint32 writeTotalTimeoutMultiplier() const;
    void setWriteTotalTimeoutMultiplier(quint32 v);
    quint32 writeTotalTimeoutConstant() const;
    void setWriteTotalTimeoutConstant(quint32 v);

signals:
    // Raised on the UI thread. A chunk is the bytes one read delivered (at most 2048).
    void dataReceived(const QByteArray& chunk);
    void receiveError(quint32 eventMask);
    void modemStateChanged(quint32 modemEvent);
    void hangupRequested();
    void sendQueueEmpty();

protected:
    bool event(QEvent* e) override;

private:
    template <class T> void setLine(T CommLineSettings::*field, T v);
    void applyLine();
    void signalClose();
    void releaseDevice();

    QString commName_ = QStringLiteral("ttyS1");
    CommLineSettings line_;
    std::unique_ptr<CommShared> shared_;
    int handle_ = -1;     // the open device, -1 when closed
    int closeEvent_ = -1; // eventfd: readable once the threads are to end
    std::unique_ptr<TReadThread> reader_;
    std::unique_ptr<TWriteThread> writer_;
};
