#include "Exchange.h"

#include "link/Frames.h"

#include <QRegularExpression>
#include <cstdlib>

namespace {
const QString kNotice = QStringLiteral("提示");
const QString kTimeout = QStringLiteral("超时提示");
} // namespace

Exchange::Exchange(ExchangeHost& host, QObject* parent) : QObject(parent), host_(host) {
    quietTimer_.setSingleShot(true);
    noAnswerTimer_.setSingleShot(true);
    settleTimer_.setSingleShot(true);
    connect(&quietTimer_, &QTimer::timeout, this, &Exchange::onLineQuiet);
    connect(&noAnswerTimer_, &QTimer::timeout, this, &Exchange::onNoAnswer);
    connect(&settleTimer_, &QTimer::timeout, this, [this] {
        if (pendingDownload_)
            host_.downloadSending();
        send(pendingFrame_);
    });
    // The line settings of this system: 8N1, no hardware or XON/XOFF flow control
    // (the records are binary and carry 0x11 and 0x13 like any other byte), a
    // 10 ms inter-byte gap ends a chunk. Only the port name and the baud rate
    // change per exchange.
    port_.setBaudRate(9600);
    port_.setByteSize(TByteSize::_8);
    port_.setParity(TParity::None);
    port_.setStopBits(TStopBits::_1);
    port_.setOutxXonXoffFlow(false);
    port_.setInxXonXoffFlow(false);
    port_.setXonChar(0);
    port_.setXoffChar(0);
    port_.setReadIntervalTimeout(10);
    connect(&port_, &TComm::dataReceived, this, &Exchange::onDataReceived);
}

Exchange::~Exchange() {
    port_.closePort();
}

void Exchange::prepare(qsizetype bufferSize, qsizetype fieldCapacity, const QString& waitText,
                       int timeoutMs) {
    capacity_ = bufferSize;
    fieldCapacity_ = fieldCapacity;
    received_.clear();
    received_.reserve(bufferSize);
    answerErrorCount_ = 0;
    noAnswerTimer_.start(timeoutMs);
    host_.exchangeBusy(waitText);
}

void Exchange::openPort(const QString& port, quint32 baud) {
    port_.closePort();
    port_.setPortName(port.trimmed());
    port_.setBaudRate(baud);
    port_.openPort(); // throws ECommsError
}

void Exchange::sendAfterSettling(const QByteArray& frame, bool download) {
    pendingFrame_ = frame;
    pendingDownload_ = download;
    settleTimer_.start(intervals_.settle);
}

bool Exchange::startDownload(Kind kind, const QString& count, const QString& port) {
    kind_ = kind;
    prepare(Decode::kDownloadBufferCapacity, Decode::kDownloadFieldCapacity,
            QStringLiteral("正在下载数据..."), intervals_.download);
    try {
        openPort(port, kind == Tester ? 9600 : 19200);
    } catch (const ECommsError&) {
        // No limit may run out behind the message box.
        noAnswerTimer_.stop();
        end();
        host_.showMessage({QStringLiteral("不能打开串口") + port + QStringLiteral("！请检查串口") +
                               port + QStringLiteral("是否存在并且没有被占用！"),
                           kNotice});
        return false;
    }
    sendAfterSettling(Frames::downloadFrame(kind, count), true);
    return true;
}

void Exchange::runCommand(Kind kind, const QString& port, const QByteArray& frame,
                          const QString& waitText, int limitMs) {
    kind_ = kind;
    prepare(Decode::kCommandBufferCapacity, Decode::kCommandFieldCapacity, waitText, limitMs);
    try {
        openPort(port, 19200);
    } catch (const ECommsError& e) {
        // Nothing can answer a command that was never sent: give the window back
        // now rather than at the no-answer limit.
        noAnswerTimer_.stop();
        end();
        host_.reportError(QString::fromUtf8(e.what()));
        return;
    }
    sendAfterSettling(frame, false);
}

void Exchange::readClock(const QString& port) {
    runCommand(ReadClock, port, Frames::readClockFrame(), QStringLiteral("正在读取时间..."),
               intervals_.clock);
}

void Exchange::setClock(const QString& port, const QDateTime& time) {
    runCommand(SetClock, port, Frames::setClockFrame(time), QStringLiteral("正在修改记录盒时间..."),
               intervals_.clock);
}

void Exchange::clearBox(const QString& port) {
    runCommand(ClearBox, port, Frames::clearFrame(), QStringLiteral("正在清除记录盒内数据..."),
               intervals_.clearBox);
}

void Exchange::send(const QByteArray& frame) {
    for (char byte : frame)
        port_.sendBytes(&byte, 1);
}

QString Exchange::progressText(qsizetype bytes) {
    return QStringLiteral("正在下载数据... %1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
}

void Exchange::onDataReceived(const QByteArray& chunk) {
    if (settleTimer_.isActive() || (kind_ == Idle && !noAnswerTimer_.isActive()))
        return; // noise before the command went out, or after the exchange ended
    noAnswerTimer_.stop();
    // Past the capacity the rest of an answer is dropped; what fits is decoded.
    const qsizetype room = capacity_ - received_.size();
    if (room > 0)
        received_.append(chunk.first(std::min(room, chunk.size())));
    if (kind_ >= Surveys && kind_ <= RecordingBox) {
        quietTimer_.start(intervals_.quiet);
        host_.exchangeProgress(progressText(received_.size()));
    } else {
        quietTimer_.stop();
        onLineQuiet();
    }
}

Decode::Notice Exchange::clockNotice(const QStringList& fields, const QDateTime& now) {
    Decode::Notice transferError{QStringLiteral("数据传输错误，请重新下载."),
                                 QStringLiteral("错误提示")};
    const QString f = fields.value(0);
    static const QRegularExpression digits(QStringLiteral("^\\d{14}$"));
    if (!digits.match(f).hasMatch())
        return transferError;
    const QString text = f.mid(0, 4) + '-' + f.mid(4, 2) + '-' + f.mid(6, 2) + ' ' + f.mid(8, 2) +
                         ':' + f.mid(10, 2) + ':' + f.mid(12, 2);
    const QDateTime boxTime = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!boxTime.isValid())
        return transferError;
    const qint64 seconds = std::llabs(boxTime.secsTo(now));
    return {QStringLiteral("记录盒时间为：") + text + QStringLiteral("\r\r比电脑时间相差：") +
                QString::number(seconds / 60) + QStringLiteral("分") +
                QString::number(seconds % 60) + QStringLiteral("秒"),
            QStringLiteral("记录盒时间")};
}

Decode::Notice Exchange::commandNotice(Kind kind, int answerErrors) {
    const QString success = QStringLiteral("成功提示");
    const QString failure = QStringLiteral("失败提示");
    if (kind == SetClock)
        return answerErrors == 0
                   ? Decode::Notice{QStringLiteral("设置记录盒时间成功!"), success}
                   : Decode::Notice{QStringLiteral("设置失败，请再设置一次!"), failure};
    return answerErrors == 0
               ? Decode::Notice{QStringLiteral("记录盒内数据清除成功!"), success}
               : Decode::Notice{QStringLiteral("记录盒内数据清除失败，请重试！"), failure};
}

void Exchange::onLineQuiet() {
    quietTimer_.stop();
    noAnswerTimer_.stop();
    port_.closePort();
    // The exchange is over before anything is shown: a message box runs its own
    // event loop, and nothing that arrives meanwhile may count as an answer.
    const Kind kind = end();
    Decode::Notice notice;
    if (kind >= Surveys && kind <= RecordingBox) {
        Decode::Result result = Decode::decodeDownload(kind, received_, host_.downloadContext());
        answerErrorCount_ += result.answerErrors;
        host_.showRows(result);
        notice = result.notice;
    } else if (kind >= ClearBox && kind <= SetClock) {
        const Decode::TextAnswer answer = Decode::splitTextAnswer(received_, fieldCapacity_);
        answerErrorCount_ += answer.errorCount;
        if (answer.frame != Decode::TextAnswer::Frame::Fields)
            notice = answer.notice();
        else if (kind == ReadClock)
            notice = clockNotice(answer.fields, host_.now());
        else
            notice = commandNotice(kind, answerErrorCount_);
    }
    if (!notice.isEmpty())
        host_.showMessage(notice);
}

void Exchange::onNoAnswer() {
    noAnswerTimer_.stop();
    settleTimer_.stop();
    // The port stays open; the next exchange closes it before opening.
    const Kind kind = end();
    QString text;
    switch (kind) {
    case Surveys:
    case InclinometerSensors:
    case Tester:
    case RecordingBox:
        text = QStringLiteral("下载数据超时，请检查通讯是否正常！");
        break;
    case ClearBox:
        text = QStringLiteral("清除数据超时，请检查通讯是否正常!");
        break;
    case ReadClock:
        text = QStringLiteral("读取记录盒时间超时，请检查通讯是否正常！");
        break;
    case SetClock:
        text = QStringLiteral("设置记录盒时间超时，请检查通讯是否正常！");
        break;
    default:
        break;
    }
    if (!text.isEmpty())
        host_.showMessage({text, kTimeout});
}

Exchange::Kind Exchange::end() {
    const Kind kind = kind_;
    kind_ = Idle;
    host_.exchangeIdle();
    return kind;
}
