#include "Exchange.h"

#include "link/Frames.h"

#include <QRegularExpression>
#include <cstdlib>

namespace {
const QString kNotice = QStringLiteral("提示");
const QString kTimeout = QStringLiteral("超时提示");
} // namespace

Exchange::Exchange(ExchangeHost& host, QObject* parent) : QObject(parent), host_(host) {
    Timer1.setSingleShot(true);
    Timer2.setSingleShot(true);
    settle_.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &Exchange::Timer1Timer);
    connect(&Timer2, &QTimer::timeout, this, &Exchange::Timer2Timer);
    connect(&settle_, &QTimer::timeout, this, [this] {
        if (pendingDownload_)
            host_.downloadSending();
        SendData(pendingFrame_);
    });
    // The line settings of this system: 8N1, no hardware or XON/XOFF flow control
    // (the records are binary and carry 0x11 and 0x13 like any other byte), a
    // 10 ms inter-byte gap ends a chunk. Only the port name and the baud rate
    // change per exchange.
    Comm1.setBaudRate(9600);
    Comm1.setByteSize(TByteSize::_8);
    Comm1.setParity(TParity::None);
    Comm1.setStopBits(TStopBits::_1);
    Comm1.setOutx_XonXoffFlow(false);
    Comm1.setInx_XonXoffFlow(false);
    Comm1.setXonChar(0);
    Comm1.setXoffChar(0);
    Comm1.setReadIntervalTimeout(10);
    Comm1.OnReceiveData = [this](QObject*, const quint8* buffer, quint16 length) {
        Comm1ReceiveData(buffer, length);
    };
}

Exchange::~Exchange() {
    Comm1.ClosePort();
}

void Exchange::inital(qsizetype bufferSize, qsizetype fieldCapacity, const QString& waitText,
                      int timeoutMs) {
    capacity_ = bufferSize;
    fieldCapacity_ = fieldCapacity;
    ReceiveBuffer.clear();
    ReceiveBuffer.reserve(bufferSize);
    AnswerFields.clear();
    AnswerErrorCount = 0;
    Timer2.start(timeoutMs);
    host_.exchangeBusy(waitText);
}

void Exchange::openPort(const QString& port, quint32 baud) {
    Comm1.ClosePort();
    Comm1.setCommName(port.trimmed());
    Comm1.setBaudRate(baud);
    Comm1.OpenPort(); // throws ECommsError
}

void Exchange::sendAfterSettling(const QByteArray& frame, bool download) {
    pendingFrame_ = frame;
    pendingDownload_ = download;
    settle_.start(intervals.settle);
}

bool Exchange::startDownload(int kind, const QString& count, const QString& port) {
    DownloadKind = kind;
    RequestedCount = count;
    inital(Decode::kDownloadBufferCapacity, Decode::kDownloadFieldCapacity,
           QStringLiteral("正在下载数据..."), intervals.download);
    try {
        openPort(port, kind == Tester ? 9600 : 19200);
    } catch (const ECommsError&) {
        // No limit may run out behind the message box.
        Timer2.stop();
        end();
        host_.showMessage({QStringLiteral("不能打开串口") + port + QStringLiteral("！请检查串口") +
                               port + QStringLiteral("是否存在并且没有被占用！"),
                           kNotice});
        return false;
    }
    sendAfterSettling(Frames::downloadFrame(kind, count), true);
    return true;
}

void Exchange::runCommand(int kind, const QString& port, const QByteArray& frame,
                          const QString& waitText, int limitMs) {
    DownloadKind = kind;
    inital(Decode::kCommandBufferCapacity, Decode::kCommandFieldCapacity, waitText, limitMs);
    try {
        openPort(port, 19200);
    } catch (const ECommsError& e) {
        // Nothing can answer a command that was never sent: give the window back
        // now rather than at the no-answer limit.
        Timer2.stop();
        end();
        host_.reportError(QString::fromUtf8(e.what()));
        return;
    }
    sendAfterSettling(frame, false);
}

void Exchange::readClock(const QString& port) {
    runCommand(ReadClock, port, Frames::readClockFrame(), QStringLiteral("正在读取时间..."),
               intervals.clock);
}

void Exchange::setClock(const QString& port, const QDateTime& time) {
    runCommand(SetClock, port, Frames::setClockFrame(time), QStringLiteral("正在修改记录盒时间..."),
               intervals.clock);
}

void Exchange::clearBox(const QString& port) {
    runCommand(ClearBox, port, Frames::clearFrame(), QStringLiteral("正在清除记录盒内数据..."),
               intervals.clearBox);
}

void Exchange::SendData(const QByteArray& frame) {
    for (char byte : frame)
        Comm1.SendBytes(&byte, 1);
}

QString Exchange::progressText(qsizetype bytes) {
    return QStringLiteral("正在下载数据... %1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
}

void Exchange::Comm1ReceiveData(const quint8* buffer, quint16 length) {
    if (settle_.isActive() || (DownloadKind == Idle && !Timer2.isActive()))
        return; // noise before the command went out, or after the exchange ended
    Timer2.stop();
    // Past the capacity the rest of an answer is dropped; what fits is decoded.
    const qsizetype room = capacity_ - ReceiveBuffer.size();
    if (room > 0)
        ReceiveBuffer.append(reinterpret_cast<const char*>(buffer),
                             std::min<qsizetype>(room, length));
    if (DownloadKind >= Surveys && DownloadKind <= RecordingBox) {
        Timer1.start(intervals.quiet);
        host_.exchangeProgress(progressText(ReceiveBuffer.size()));
    } else {
        Timer1.stop();
        Timer1Timer();
    }
}

Decode::Notice Exchange::clockNotice(const QStringList& fields, const QDateTime& now) {
    const Decode::Notice transferError{QStringLiteral("数据传输错误，请重新下载."),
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

Decode::Notice Exchange::commandNotice(int kind, int answerErrors) {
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

void Exchange::Timer1Timer() {
    Timer1.stop();
    Timer2.stop();
    Comm1.ClosePort();
    // The exchange is over before anything is shown: a message box runs its own
    // event loop, and nothing that arrives meanwhile may count as an answer.
    const int kind = end();
    Decode::Notice notice;
    if (kind >= Surveys && kind <= RecordingBox) {
        Decode::Result result =
            Decode::decodeDownload(kind, ReceiveBuffer, host_.downloadContext());
        AnswerErrorCount += result.answerErrors;
        host_.showRows(result);
        notice = result.notice;
    } else if (kind >= ClearBox && kind <= SetClock) {
        const Decode::TextAnswer answer = Decode::splitTextAnswer(ReceiveBuffer, fieldCapacity_);
        AnswerFields = answer.fields;
        AnswerErrorCount += answer.errorCount;
        if (answer.frame != Decode::TextAnswer::Frame::Fields)
            notice = answer.notice();
        else if (kind == ReadClock)
            notice = clockNotice(AnswerFields, host_.now());
        else
            notice = commandNotice(kind, AnswerErrorCount);
    }
    if (!notice.isEmpty())
        host_.showMessage(notice);
}

void Exchange::Timer2Timer() {
    Timer2.stop();
    settle_.stop();
    // The port stays open; the next exchange closes it before opening.
    const int kind = end();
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

int Exchange::end() {
    const int kind = DownloadKind;
    DownloadKind = Idle;
    host_.exchangeIdle();
    return kind;
}
