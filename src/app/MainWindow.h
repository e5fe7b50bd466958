#pragma once
// The main window: the selections, the menu and tool bar, the download grid and
// the notice panel. It owns the settings file and the main database connection
// that the other windows borrow while they are open.
#include <QMainWindow>
#include <memory>
#include <optional>

#include "link/DecodeGridLayouts.h"
#include "link/Exchange.h"
#include "ui/StringGrid.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QShortcut;
class QToolBar;
class QWidget;
class Database;
class SettingsFile;

class MainWindow : public QMainWindow, public ExchangeHost {
    Q_OBJECT
public:
    // programFolder: where data.db, the settings file and the chart folder live; empty
    // means DataFolder::path(). It ends in '/'.
    explicit MainWindow(const QString& programFolder = {}, QWidget* parent = nullptr);
    ~MainWindow() override;

    QString programFolder() const { return programFolder_; }
    SettingsFile& settings() { return *settings_; }
    // The main connection; isOpen() is false when data.db could not be opened.
    Database& database() { return *db_; }
    // The exchange with the instruments: the serial port and its timers.
    Exchange& exchange() { return *exchange_; }

private slots:
    void onInstrumentChanged();
    void onDataTypeChanged();
    void onProbeChanged();
    void onAbout();
    void onManual();
    void onExit();
    void onExportGrid();
    void onSave();
    void onProcess();
    void onResultQuery();
    void onMonitoring();
    void onSensorQuery();
    void onSensorNames();
    void onBoreholes();
    void onStoreSettings();
    void onDownload();
    void startDownload(Exchange::Kind kind);
    void onReadBoxClock();
    void onSetBoxClock();
    void onClearBox();
    void onStop();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Long operations show their progress text here.
    void showNotice(const QString& text);
    void hideNotice();
    // The stop button under the notice, and Esc, while an exchange runs.
    void showStop();
    // Controls; each carries its object name for lookups by tests and tools.
    QToolBar* toolBar = nullptr;
    QAction* saveTool = nullptr;
    QAction* exportTool = nullptr;
    QAction* processTool = nullptr;
    QAction* resultQueryTool = nullptr;
    QAction* sensorQueryTool = nullptr;
    QAction* sensorNamesTool = nullptr;
    QAction* boreholesTool = nullptr;
    QAction* manualTool = nullptr;

    QAction* saveAction = nullptr;
    QAction* exportAction = nullptr;
    QAction* processAction = nullptr;
    QAction* sensorQueryAction = nullptr;
    QAction* resultQueryAction = nullptr;
    QAction* monitoringAction = nullptr;
    QAction* sensorNamesAction = nullptr;
    QAction* boreholesAction = nullptr;
    QAction* storeSettingsAction = nullptr;
    QAction* readClockAction = nullptr;
    QAction* setClockAction = nullptr;
    QAction* clearBoxAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* manualAction = nullptr;
    QAction* exitAction = nullptr;

    QWidget* selectionStrip = nullptr;
    QLabel* instrumentLabel = nullptr; // "仪器选择："
    QComboBox* instrumentBox = nullptr;
    QLabel* dataTypeLabel = nullptr;
    QComboBox* dataTypeBox = nullptr;
    QLabel* portLabel = nullptr; // "通讯口选择："
    QComboBox* portBox = nullptr;
    QLabel* probeLabel = nullptr;
    QComboBox* probeBox = nullptr;
    QLabel* lValueLabel = nullptr;
    QComboBox* lValueBox = nullptr;
    QPushButton* downloadButton = nullptr;

    StringGrid* downloadGrid = nullptr;
    QAction* gridExportAction = nullptr; // pop-up "生成Excel"
    QAction* blankRowAction = nullptr;   // pop-up "删除该行"
    QLabel* busyNotice = nullptr;
    QPushButton* stopButton = nullptr;
    QShortcut* stopShortcut = nullptr;
    QLabel* statusPanels[3] = {};
    // What the last download left out, if anything.
    QLabel* downloadNote = nullptr;

    // ExchangeHost: how an exchange shows itself in this window.
    void exchangeBusy(int kind) override;
    void downloadSending() override;
    void exchangeProgress(qsizetype bytes) override;
    Decode::DownloadContext downloadContext() override;
    void showRows(const Decode::Result& result) override;
    void exchangeIdle() override;
    void showReport(const Link::Report& report) override;
    void reportError(const QString& text) override;
    QDateTime now() override;
    // Before a download replaces rows that no save has stored: whether the user lets them go.
    // True without a question when there are none.
    bool mayDiscardGrid();
    // Asks for the record count; empty when cancelled or refused.
    std::optional<QString> askCount(const QString& label, const QString& defaultCount);

    void setBusyCursor(bool busy);
    // Tool bar, menu and selection strip: whatever could start another operation.
    void setControlsEnabled(bool enabled);
    void initialise();
    void restoreSelections();
    void buildMenuAndToolBar();
    void buildSelectionStrip();
    void buildGrid();
    void buildStatusBar();
    void placeNotice();
    // Enables a label and its box together.
    void rememberSelection(const QString& key, const QString& text);
    // The port of an exchange that is starting, selected again at the next start.
    void rememberPort();
    // The main connection, opened again when the start could not open it; false (and
    // reported) when it still cannot be opened.
    bool ensureDatabase();
    static void setPairEnabled(QLabel* label, QComboBox* box, bool enabled);

    QString programFolder_;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Exchange> exchange_;
    // The record count the user asked for in the last download prompt.
    QString requestedCount_;
    // The table the grid's rows belong to, set with the grid's layout.
    Decode::GridTable gridTable_ = Decode::GridTable::Sensors;
    bool gridFromBox_ = false;
    // Whether the grid's rows came from a download that no save has stored since.
    bool gridUnsaved_ = false;
    // Whether readings of the recording box were saved since the program started: the
    // clear question warns when they were not.
    bool boxSavedThisRun_ = false;
    bool busyCursor_ = false;
    bool shown_ = false;
    bool settingsFailureShown_ = false;
};
