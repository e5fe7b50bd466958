/*
 * Turns how an exchange with an instrument ended, and what it is waiting for, into the words the
 * main window shows. messageFor picks a text and a caption for each Outcome and fills in the port,
 * the box time, the clock difference or the received byte count from the report. waitText and
 * progressText give the notice panel's line while an exchange runs. All are plain functions
 * without shared state.
 */
#include "ExchangeMessages.h"

#include "link/Exchange.h"
#include "ui/Captions.h"

namespace ExchangeMessages {

Message messageFor(const Link::Report& report) {
    using Link::Outcome;
    const QString notice = Caption::kNotice;
    const QString timeout = QStringLiteral("超时提示");
    const QString success = QStringLiteral("成功提示");
    const QString failure = Caption::kFailure;
    switch (report.outcome) {
    case Outcome::None:
        return {};
    case Outcome::DownloadFinished:
        return {QStringLiteral("数据下载完毕！"), notice};
    case Outcome::TransferError:
        return {QStringLiteral("数据传输错误，请重新下载."), Caption::kError};
    case Outcome::NoData:
        return {QStringLiteral("没有任何数据！"), Caption::kInfo};
    case Outcome::PortUnavailable:
        return {QStringLiteral("不能打开串口") + report.port + QStringLiteral("！请检查串口") +
                    report.port + QStringLiteral("是否存在并且没有被占用！"),
                notice};
    case Outcome::DownloadTimeout:
        return {QStringLiteral("下载数据超时，请检查通讯是否正常！"), timeout};
    case Outcome::ClearTimeout:
        return {QStringLiteral("清除数据超时，请检查通讯是否正常!"), timeout};
    case Outcome::ReadClockTimeout:
        return {QStringLiteral("读取记录盒时间超时，请检查通讯是否正常！"), timeout};
    case Outcome::SetClockTimeout:
        return {QStringLiteral("设置记录盒时间超时，请检查通讯是否正常！"), timeout};
    case Outcome::BoxClock:
        // The difference is split with integer / and %. For example, 125 seconds reads 2分5秒, and
        // -125 reads -2分-5秒.
        return {QStringLiteral("记录盒时间为：") + report.boxTime +
                    QStringLiteral("\r\r比电脑时间相差：") +
                    QString::number(report.differenceSeconds / 60) + QStringLiteral("分") +
                    QString::number(report.differenceSeconds % 60) + QStringLiteral("秒"),
                QStringLiteral("记录盒时间")};
    case Outcome::ClockSet:
        return {QStringLiteral("设置记录盒时间成功!"), success};
    case Outcome::ClockSetFailed:
        return {QStringLiteral("设置失败，请再设置一次!"), failure};
    case Outcome::BoxCleared:
        return {QStringLiteral("记录盒内数据清除成功!"), success};
    case Outcome::BoxClearFailed:
        return {QStringLiteral("记录盒内数据清除失败，请重试！"), failure};
    case Outcome::DownloadStopped:
        // The byte count is shown in KB with one decimal: 1536 bytes reads 1.5 KB.
        return {QStringLiteral("下载已停止！已收到的%1 KB数据已解码显示在表格中。")
                    .arg(double(report.receivedBytes) / 1024.0, 0, 'f', 1),
                notice};
    case Outcome::CommandStopped:
        return {QStringLiteral("操作已停止，记录盒可能没有执行该命令。"), notice};
    }
    // Every listed Outcome returns inside the switch, so this is reached only by a value outside
    // those cases.
    return {};
}

QString waitText(int kind) {
    switch (kind) {
    case Exchange::ReadClock:
        return QStringLiteral("正在读取时间...");
    case Exchange::SetClock:
        return QStringLiteral("正在修改记录盒时间...");
    case Exchange::ClearBox:
        return QStringLiteral("正在清除记录盒内数据...");
    // Any kind other than the read-clock, set-clock and clear kinds gets the download text.
    default:
        return QStringLiteral("正在下载数据...");
    }
}

QString progressText(qsizetype bytes) {
    // The same rounding as the stopped-download message: 2048 bytes shows 2.0 KB.
    return QStringLiteral("正在下载数据... %1 KB").arg(double(bytes) / 1024.0, 0, 'f', 1);
}

} // namespace ExchangeMessages
