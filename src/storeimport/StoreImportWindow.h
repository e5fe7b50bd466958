#pragma once
// The window of "导入本地数据库到服务器": copies a chosen data.db into the server the program
// folder's settings choose, showing progress, with a stop button, and ending with a summary
// per table. The copying runs on a worker thread with connections of its own, so the window
// keeps answering and the stop button acts within a batch.
#include "store/StoreImport.h"

#include <QDialog>
#include <QString>
#include <atomic>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;

class StoreImportWindow : public QDialog {
    Q_OBJECT
public:
    // What the menu entry does: refuses at once when there is no server to import into,
    // otherwise asks for the file and shows the window, which starts the import.
    static void importInto(const QString& programFolder, QWidget* parent);

    StoreImportWindow(const QString& programFolder, const QString& sourcePath,
                      QWidget* parent = nullptr);
    // Stops an import still running and waits for its thread.
    ~StoreImportWindow() override;

    // Starts the import; nothing happens while one runs.
    void start();
    bool isRunning() const { return worker_ != nullptr; }
    // The summary shown once the import ended, empty before.
    QString summary() const;

signals:
    void importEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void showProgress(qint64 done, qint64 total);
    void showOutcome(const StoreImport::Outcome& outcome);
    void requestStop();

    QString programFolder_;
    QString sourcePath_;
    QProgressBar* progressBar = nullptr;
    QLabel* stateLabel = nullptr;
    QPlainTextEdit* summaryView = nullptr;
    QPushButton* stopButton = nullptr;
    QPushButton* closeButton = nullptr;
    std::atomic<bool> stopRequested_{false};
    QThread* worker_ = nullptr;
};
