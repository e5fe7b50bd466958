/*
 * Runs a StoreImport on a worker thread while the dialog shows the source file, the target server,
 * progress and finally the summary. start() enables stop and disables close; the thread sends
 * progress and the outcome back to the dialog's thread through queued calls, and showOutcome joins
 * the thread and enables close again. The stop button only raises an atomic flag that the import
 * is handed through its hooks. While worker_ is set, the dialog refuses to close by the title bar
 * or by Escape, so the summary is always reached.
 */
#include "storeimport/StoreImportWindow.h"

#include "store/StoreConfig.h"
#include "ui/Captions.h"
#include "ui/Dialogs.h"
#include "ui/WindowBehaviour.h"

#include <QCloseEvent>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("导入本地数据库到服务器");
constexpr int kProgressSteps = 1000;
} // namespace

void StoreImportWindow::importInto(const QString& programFolder, QWidget* parent) {
    // An empty refusal means the import may go on; any other text is shown as it is, and no file
    // is asked for.
    const QString refused = StoreImport::refusal(programFolder, QString());
    if (!refused.isEmpty()) {
        Dialogs::get().error(refused, Caption::kError);
        return;
    }
    const QString path =
        Dialogs::get().openFile(QStringLiteral("选择要导入的数据库文件"), programFolder,
                                QStringLiteral("数据库文件 (*.db);;所有文件 (*)"));
    // A cancelled file choice ends here without showing the window.
    if (path.isEmpty())
        return;
    // exec() returns only once the dialog may close, which needs showOutcome to have run, so the
    // window's thread has ended by then.
    StoreImportWindow window(programFolder, path, parent);
    window.start();
    window.exec();
}

StoreImportWindow::StoreImportWindow(const QString& programFolder, const QString& sourcePath,
                                     QWidget* parent)
    : QDialog(parent), programFolder_(programFolder), sourcePath_(sourcePath) {
    setObjectName(QStringLiteral("TFrmImport"));
    setWindowTitle(kCaption);
    setModal(true);
    resize(560, 360);

    auto* layout = new QVBoxLayout(this);
    auto* where = new QFormLayout;
    auto* source = new QLabel(QDir::toNativeSeparators(sourcePath), this);
    source->setObjectName(QStringLiteral("Label_Source"));
    source->setTextInteractionFlags(Qt::TextSelectableByMouse);
    where->addRow(new QLabel(QStringLiteral("本地数据库："), this), source);
    auto* target = new QLabel(StoreConfig::ofFolder(programFolder).serverText(), this);
    target->setObjectName(QStringLiteral("Label_Target"));
    where->addRow(new QLabel(QStringLiteral("导入到："), this), target);
    layout->addLayout(where);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar counts thousandths of the total rather than rows, so it works for totals beyond the
    // range of int.
    progressBar->setRange(0, kProgressSteps);
    progressBar->setValue(0);
    layout->addWidget(progressBar);
    stateLabel = new QLabel(this);
    stateLabel->setObjectName(QStringLiteral("Label_State"));
    layout->addWidget(stateLabel);
    summaryView = new QPlainTextEdit(this);
    summaryView->setObjectName(QStringLiteral("Memo_Summary"));
    summaryView->setReadOnly(true);
    layout->addWidget(summaryView, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    stopButton = new QPushButton(QStringLiteral("停止"), this);
    stopButton->setObjectName(QStringLiteral("Btn_Stop"));
    stopButton->setEnabled(false);
    closeButton = new QPushButton(QStringLiteral("关闭"), this);
    closeButton->setObjectName(QStringLiteral("Btn_Close"));
    buttons->addWidget(stopButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    connect(stopButton, &QPushButton::clicked, this, &StoreImportWindow::requestStop);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    WindowBehaviour::apply(this);
}

StoreImportWindow::~StoreImportWindow() {
    if (worker_) {
        // The flag is raised before the wait so that the import is asked to stop instead of being
        // waited for to the end.
        stopRequested_ = true;
        worker_->wait();
        delete worker_;
    }
}

void StoreImportWindow::start() {
    if (worker_)
        return;
    stopRequested_ = false;
    summaryView->clear();
    progressBar->setValue(0);
    stateLabel->setText(QStringLiteral("正在导入数据..."));
    stopButton->setEnabled(true);
    closeButton->setEnabled(false);
    // The thread works on its own copies of the folder and path, not on the dialog's members.
    const QString folder = programFolder_;
    const QString path = sourcePath_;
    worker_ = QThread::create([this, folder, path] {
        StoreImport::Hooks hooks;
        hooks.stop = &stopRequested_;
        // Called on the worker thread; the queued invokeMethod moves each update to the dialog's
        // thread, since widgets may only be touched there.
        hooks.progress = [this](qint64 done, qint64 total) {
            QMetaObject::invokeMethod(
                this, [this, done, total] { showProgress(done, total); }, Qt::QueuedConnection);
        };
        const StoreImport::Outcome outcome = StoreImport(folder, path, hooks).run();
        // The outcome is captured by value, so the queued call still has it after the thread's
        // lambda has returned.
        QMetaObject::invokeMethod(
            this, [this, outcome] { showOutcome(outcome); }, Qt::QueuedConnection);
    });
    worker_->start();
}

void StoreImportWindow::showProgress(qint64 done, qint64 total) {
    // The product is taken in qint64 before dividing: 250 done of 4000 gives 250 * 1000 / 4000 =
    // 62 thousandths. A zero total leaves the bar empty.
    progressBar->setValue(total > 0 ? int(done * kProgressSteps / total) : 0);
    stateLabel->setText(QStringLiteral("正在导入数据... %1 / %2").arg(done).arg(total));
}

void StoreImportWindow::showOutcome(const StoreImport::Outcome& outcome) {
    if (worker_) {
        // The queued outcome is the thread's last step, so this wait is short; clearing worker_
        // lets the dialog close and lets start() run again.
        worker_->wait();
        delete worker_;
        worker_ = nullptr;
    }
    // A stopped or failed import leaves the bar where its last progress put it.
    if (outcome.result == StoreImport::Outcome::Result::Done)
        progressBar->setValue(kProgressSteps);
    stateLabel->clear();
    summaryView->setPlainText(StoreImport::summaryText(outcome));
    stopButton->setEnabled(false);
    closeButton->setEnabled(true);
    emit importEnded();
}

void StoreImportWindow::requestStop() {
    stopRequested_ = true;
    // Disabled at once so that a second click does nothing more; the import acts on the flag by
    // itself.
    stopButton->setEnabled(false);
}

QString StoreImportWindow::summary() const {
    return summaryView->toPlainText();
}

void StoreImportWindow::closeEvent(QCloseEvent* event) {
    // Leaving mid-way would hide how far the import got; the stop button ends it first.
    if (worker_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void StoreImportWindow::reject() {
    // Escape and other rejects are swallowed while the import runs, for the same reason as in
    // closeEvent.
    if (!worker_)
        QDialog::reject();
}
