// The main window's side of the exchanges with the instruments: the download button,
// the recording-box menu and how a running exchange shows itself.
#include "ExchangeMessages.h"
#include "MainWindow.h"
#include "common/Clock.h"
#include "common/NumberText.h"
#include "common/SettingsFile.h"
#include "link/DecodeGridLayouts.h"
#include "store/StoreTime.h"
#include "ui/Captions.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QToolBar>

namespace {
// Title of every count prompt that askCount opens.
const QString kDownloadTitle = QStringLiteral("下载数据");
} // namespace

// Returns the typed text unchanged once NumberText::parseInteger accepts it; a cancelled prompt
// returns empty with no message and a refused entry returns empty after a notice, so callers
// simply stop on either.
std::optional<QString> MainWindow::askCount(const QString& label, const QString& defaultCount) {
    std::optional<QString> count = Dialogs::get().prompt(kDownloadTitle, label, defaultCount);
    if (!count)
        return std::nullopt;
    if (!NumberText::parseInteger(*count)) {
        Dialogs::get().message(QStringLiteral("输入错误，必须为整数!"), Caption::kNotice);
        return std::nullopt;
    }
    return count;
}

// True when the grid may be overwritten: nothing unsaved, only blank cells, or a Yes to the
// warning; the dialog appears only when some cell holds text.
bool MainWindow::mayDiscardGrid() {
    if (!gridUnsaved_)
        return true;
    // Rows the user blanked one by one are not data to keep.
    const StringGridModel& grid = downloadGrid->grid();
    bool anyData = false;
    // Rows start at 1, so row 0 is never looked at; the loops stop at the first cell that is not
    // blank after trimming, e.g. "  " is blank but " 3" is data.
    for (int r = 1; r < grid.gridRowCount() && !anyData; ++r)
        for (int c = 0; c < grid.colCount() && !anyData; ++c)
            anyData = !grid.cell(c, r).trimmed().isEmpty();
    return !anyData ||
           Dialogs::get().message(
               QStringLiteral("表格中下载的数据还没有保存，重新下载将清除这些数据，是否确认清除？"),
               Caption::kWarning, Dialogs::Buttons::YesNo,
               Dialogs::Icon::Warning) == Dialogs::Answer::Yes;
}

void MainWindow::onDownload() {
    // A slip of the button must not cost a download that was not saved: asked before
    // anything else, and 否 leaves the grid as it is.
    if (!mayDiscardGrid())
        return;
    // The kind becomes the exchange's only once the count is accepted, so that a
    // cancelled prompt leaves no half-started exchange behind.
    Exchange::Kind kind = Exchange::Idle;
    // Example: "QLTV-180RS综合测试仪" matches here, prompts with default 4000 and yields Tester; a
    // cancelled or non-integer count returns before kind or requestedCount_ change.
    if (instrumentBox->currentText().contains(QStringLiteral("综合测试仪"))) {
        auto count = askCount(QStringLiteral("请输入下载条数(\"4000\"为下载所有数据)"), "4000");
        if (!count)
            return;
        kind = Exchange::Tester;
        requestedCount_ = *count;
    }
    if (instrumentBox->currentText().contains(QStringLiteral("综合测斜仪"))) {
        // Only the exact 测斜数据 choice means surveys (default 20, 0 for all holes); any other data
        // type downloads sensor readings with default 200.
        const bool surveys = dataTypeBox->currentText() == QStringLiteral("测斜数据");
        auto count =
            surveys
                ? askCount(QStringLiteral("请输入下载条数(\"0\"为下载所有孔)"), "20")
                : askCount(QStringLiteral("请输入下载最近数据条数(\"0\"为下载所有数据)"), "200");
        if (!count)
            return;
        kind = surveys ? Exchange::Surveys : Exchange::InclinometerSensors;
        requestedCount_ = *count;
    }
    // The recording box asks for no count, so requestedCount_ keeps the value from the last
    // prompt.
    if (instrumentBox->currentText() == QStringLiteral("信号自动记录盒"))
        kind = Exchange::RecordingBox;
    // Layout, table and gridFromBox_ follow the chosen kind; for Idle they keep their previous
    // values.
    if (kind != Exchange::Idle) {
        const Decode::GridLayout& layout = Decode::gridLayoutFor(kind, probeBox->currentText());
        downloadGrid->setLayout(layout.titles, layout.widths);
        gridTable_ = layout.table;
        gridFromBox_ = kind == Exchange::RecordingBox;
    }
    startDownload(kind);
}

void MainWindow::startDownload(Exchange::Kind kind) {
    // The grid is emptied and repainted before any check, so a missing port or a No still leaves
    // an empty grid of 65 rows; processEvents lets it paint before the modal dialogs.
    downloadGrid->grid().clearDataRows();
    QCoreApplication::processEvents();
    downloadGrid->setGridRowCount(65);
    const QString port = portBox->currentText();
    if (port.trimmed().isEmpty()) {
        Dialogs::get().message(QStringLiteral("串口不能为空，请选择串口！"), Caption::kNotice);
        return;
    }
    // The recording box skips the connection question; for the other kinds anything but Yes stops
    // here.
    if (kind != Exchange::RecordingBox &&
        Dialogs::get().message(QStringLiteral("仪器已接在计算机的") + port +
                                   QStringLiteral("上且处于等待通讯命令状态吗？"),
                               Caption::kNotice, Dialogs::Buttons::YesNo,
                               Dialogs::Icon::Question) != Dialogs::Answer::Yes)
        return;
    // Reached only once every check has passed.
    rememberPort();
    exchange().startDownload(kind, requestedCount_, port);
}

// Reads the clock with no confirmation and without the busy cursor.
void MainWindow::onReadBoxClock() {
    rememberPort();
    exchange().readClock(portBox->currentText());
}

void MainWindow::onSetBoxClock() {
    // Prefilled with the current time in yyyy-MM-dd HH:mm:ss form; the entry is trimmed before
    // StoreTime::parse, and a cancel or a failed parse stops before the cursor or port are
    // touched.
    const std::optional<QString> entry = Dialogs::get().prompt(
        QStringLiteral("设置记录盒时间"), QStringLiteral("请输入设定时间               "),
        Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!entry)
        return;
    const std::optional<QDateTime> time = StoreTime::parse(entry->trimmed());
    if (!time) {
        Dialogs::get().error(QStringLiteral("时间格式错误，请检查!"), Caption::kError);
        return;
    }
    setBusyCursor(true);
    rememberPort();
    exchange().setClock(portBox->currentText(), *time);
}

void MainWindow::onClearBox() {
    QString question = QStringLiteral("清除后记录盒内的数据将无法恢复，是否确认清除？");
    // While boxSavedThisRun_ is false the warning carries one more line of advice.
    if (!boxSavedThisRun_)
        question +=
            QStringLiteral("\n本次运行还没有保存过记录盒的数据，建议先下载并保存后再清除。");
    if (Dialogs::get().message(question, Caption::kWarning, Dialogs::Buttons::YesNo,
                               Dialogs::Icon::Warning) != Dialogs::Answer::Yes)
        return;
    setBusyCursor(true);
    rememberPort();
    exchange().clearBox(portBox->currentText());
}

void MainWindow::setBusyCursor(bool busy) {
    // QApplication keeps override cursors on a stack; this guard keeps at most one pushed, so the
    // single restore in exchangeIdle clears it and repeated calls with the same value do nothing.
    if (busy == busyCursor_)
        return;
    busyCursor_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void MainWindow::exchangeBusy(int kind) {
    // The menu goes off too: its entries could start a second exchange or save a
    // grid that is being filled.
    setControlsEnabled(false);
    showNotice(ExchangeMessages::waitText(kind));
    showStop();
}

void MainWindow::downloadSending() {
    // Disabled while the exchange fills it; exchangeIdle enables it again.
    downloadGrid->setEnabled(false);
    setBusyCursor(true);
}

void MainWindow::exchangeProgress(qsizetype bytes) {
    // Called with a byte count; only the label text changes here.
    busyNotice->setText(ExchangeMessages::progressText(bytes));
}

Decode::DownloadContext MainWindow::downloadContext() {
    Decode::DownloadContext context;
    // Folded keys: a number typed as "ab12" in the settings file names "AB12".
    context.sensorAliases = settings().sectionMapFolded(QStringLiteral("传感器名称"));
    context.holeAliases = settings().sectionMapFolded(QStringLiteral("测孔名称"));
    context.probe = probeBox->currentText();
    context.lValue = lValueBox->currentText();
    // Taken from Clock::now() each time a context is built, not cached.
    context.currentYear = Clock::now().date().year();
    return context;
}

void MainWindow::showRows(const Decode::Result& result) {
    downloadGrid->grid().setDataRows(result.rows);
    // An empty result leaves gridUnsaved_ false, so the next download asks nothing in
    // mayDiscardGrid.
    gridUnsaved_ = !result.rows.isEmpty();
    // Said where the user looks next, without one more box to dismiss.
    QString note;
    // Example: 3 readings left out and 0 check failures give a note with 3 and 0; with both zero
    // the note stays empty and setText clears the previous one.
    if (result.readingsLeftOut > 0 || result.checkFailures > 0)
        note = QStringLiteral("记录盒数据：%1条读数因校验或格式错误未显示，%2个字段校验错误"
                              "（读数中显示为“--”）")
                   .arg(result.readingsLeftOut)
                   .arg(result.checkFailures);
    downloadNote->setText(note);
}

// Undoes exchangeBusy and downloadSending together; setBusyCursor(false) does nothing if the
// cursor was never set.
void MainWindow::exchangeIdle() {
    setControlsEnabled(true);
    downloadGrid->setEnabled(true);
    hideNotice();
    setBusyCursor(false);
}

void MainWindow::showReport(const Link::Report& report) {
    const ExchangeMessages::Message m = ExchangeMessages::messageFor(report);
    // An empty message text means the report needs no dialog.
    if (!m.text.isEmpty())
        Dialogs::get().message(m.text, m.caption);
}

void MainWindow::reportError(const QString& text) {
    ErrorReport::show(text);
}

QDateTime MainWindow::now() {
    return Clock::now();
}
