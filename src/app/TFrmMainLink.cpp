// The main window's side of the exchanges with the instruments: the download button,
// the recording-box menu and how a running exchange shows itself.
#include "common/Clock.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "common/SettingsFile.h"
#include "TFrmMain.h"
#include "link/DecodeGridLayouts.h"
#include "store/StoreTime.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>

namespace {
const QString kDownloadTitle = QStringLiteral("下载数据");
// Caption for the notices in this file; the error and warning boxes pass their own.
const QString kNotice = QStringLiteral("提示");

// Anchored pattern: optional sign, then one to nine digits. "4000", "-5" and "+0" pass; "", " 20"
// and "1234567890" fail, and nine digits keep the value below int's limit.
bool isInteger(const QString& text) {
    // Static, so the pattern is compiled once.
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d{1,9}$"));
    return integer.match(text).hasMatch();
}
} // namespace

// Cancel returns empty silently; a non-integer returns empty after a notice. The text is returned
// as typed, not converted.
std::optional<QString> TFrmMain::askCount(const QString& label, const QString& defaultCount) {
    std::optional<QString> count = Dialogs::get().prompt(kDownloadTitle, label, defaultCount);
    if (!count)
        return std::nullopt;
    if (!isInteger(*count)) {
        Dialogs::get().message(QStringLiteral("输入错误，必须为整数!"), kNotice);
        return std::nullopt;
    }
    return count;
}

void TFrmMain::BitBtn1Click() {
    // The kind becomes the exchange's only once the count is accepted, so that a
    // cancelled prompt leaves no half-started exchange behind.
    int kind = Exchange::Idle;
    // Example: "QLTV-180RS综合测试仪" matches here with default 4000; the count is stored on the
    // exchange only after it is accepted.
    if (ComboBox2->currentText().contains(QStringLiteral("综合测试仪"))) {
        auto count = askCount(QStringLiteral("请输入下载条数(\"4000\"为下载所有数据)"), "4000");
        if (!count)
            return;
        kind = Exchange::Tester;
        Link().RequestedCount = *count;
    }
    if (ComboBox2->currentText().contains(QStringLiteral("综合测斜仪"))) {
        // A data type of exactly 测斜数据 means surveys (default 20, 0 for all holes); anything else
        // means sensor readings (default 200).
        const bool surveys = ComboBox3->currentText() == QStringLiteral("测斜数据");
        auto count =
            surveys
                ? askCount(QStringLiteral("请输入下载条数(\"0\"为下载所有孔)"), "20")
                : askCount(QStringLiteral("请输入下载最近数据条数(\"0\"为下载所有数据)"), "200");
        if (!count)
            return;
        kind = surveys ? Exchange::Surveys : Exchange::InclinometerSensors;
        Link().RequestedCount = *count;
    }
    // The recording box asks for no count, so RequestedCount keeps its last value.
    if (ComboBox2->currentText() == QStringLiteral("信号自动记录盒"))
        kind = Exchange::RecordingBox;
    // The grid's columns follow the kind and the probe choice; with no match they stay as they
    // were.
    if (kind != Exchange::Idle) {
        const Decode::GridLayout& layout = Decode::gridLayoutFor(kind, ComboBox5->currentText());
        StringGrid2->setLayout(layout.titles, layout.widths);
    }
    readdata(kind);
}

void TFrmMain::readdata(int kind) {
    // The grid is emptied and repainted before the checks, so it stays empty with 65 rows even
    // when the port is missing or the answer is No.
    StringGrid2->grid().clearDataRows();
    QCoreApplication::processEvents();
    StringGrid2->setGridRowCount(65);
    const QString port = ComboBox1->currentText();
    if (port.trimmed().isEmpty()) {
        Dialogs::get().message(QStringLiteral("串口不能为空，请选择串口！"), kNotice);
        return;
    }
    // The recording box skips the connection question; anything but Yes stops the other kinds.
    if (kind != Exchange::RecordingBox &&
        Dialogs::get().message(QStringLiteral("仪器已接在计算机的") + port +
                                   QStringLiteral("上且处于等待通讯命令状态吗？"),
                               kNotice, Dialogs::Buttons::YesNo,
                               Dialogs::Icon::Question) != Dialogs::Answer::Yes)
        return;
    Link().startDownload(kind, Link().RequestedCount, port);
}

void TFrmMain::N_RtimeClick() {
    // No confirmation and no busy cursor for reading the clock.
    Link().readClock(ComboBox1->currentText());
}

void TFrmMain::N9Click() {
    const std::optional<QString> entry = Dialogs::get().prompt(
        QStringLiteral("设置记录盒时间"), QStringLiteral("请输入设定时间               "),
        Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!entry)
        return;
    // The entry is trimmed first; a failed parse stops before the cursor changes.
    const std::optional<QDateTime> time = StoreTime::parse(entry->trimmed());
    if (!time) {
        Dialogs::get().error(QStringLiteral("时间格式错误，请检查!"), QStringLiteral("错误提示"));
        return;
    }
    // The busy cursor stays until exchangeIdle turns it off.
    setBusyCursor(true);
    Link().setClock(ComboBox1->currentText(), *time);
}

void TFrmMain::N_clearClick() {
    if (Dialogs::get().message(QStringLiteral("清除后记录盒内的数据将无法恢复，是否确认清除？"),
                               QStringLiteral("警告"), Dialogs::Buttons::YesNo,
                               Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
        return;
    setBusyCursor(true);
    Link().clearBox(ComboBox1->currentText());
}

void TFrmMain::setBusyCursor(bool busy) {
    // At most one override cursor is pushed, so the single restore in exchangeIdle removes it.
    if (busy == busyCursor_)
        return;
    busyCursor_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TFrmMain::exchangeBusy(const QString& waitText) {
    // The menu goes off too: its entries could start a second exchange or save a
    // grid that is being filled.
    setControlsEnabled(false);
    showNotice(waitText);
}

void TFrmMain::downloadSending() {
    // Kept disabled while the exchange fills it; exchangeIdle enables it again.
    StringGrid2->setEnabled(false);
    setBusyCursor(true);
}

void TFrmMain::exchangeProgress(const QString& text) {
    Panel4->setText(text);
}

Decode::DownloadContext TFrmMain::downloadContext() {
    Decode::DownloadContext context;
    // Folded keys: a number typed as "ab12" in the settings file names "AB12".
    context.sensorAliases = Settings().sectionMapFolded(QStringLiteral("传感器名称"));
    context.holeAliases = Settings().sectionMapFolded(QStringLiteral("测孔名称"));
    context.probe = ComboBox5->currentText();
    context.lValue = ComboBox4->currentText();
    context.currentYear = Clock::now().date().year();
    return context;
}

void TFrmMain::showRows(const Decode::Result& result) {
    StringGrid2->grid().setDataRows(result.rows);
}

void TFrmMain::exchangeIdle() {
    setControlsEnabled(true);
    StringGrid2->setEnabled(true);
    hideNotice();
    setBusyCursor(false);
}

void TFrmMain::showMessage(const Decode::Notice& notice) {
    Dialogs::get().message(notice.text, notice.caption);
}

void TFrmMain::reportError(const QString& text) {
    ErrorReport::show(text);
}

QDateTime TFrmMain::now() {
    return Clock::now();
}
