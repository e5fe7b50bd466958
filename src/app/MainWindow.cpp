/*
 * The main window. It has menus and a tool bar of operations, and a strip of combo boxes choosing
 * instrument, data type, port, probe and L value. Below that sits the download grid, with a notice
 * panel and a stop button floating over it. The constructor builds the widgets, then initialise()
 * opens the database, sets the start layout of the grid, opens the settings file and fills the
 * port list. The first show puts back the remembered choices. Box changes run rules that enable
 * dependent boxes and write the choice to the settings file. Steps that need the database first
 * call ensureDatabase, which retries a closed connection. Every dialog is created per call and run
 * modally.
 */
#include "MainWindow.h"

#include "AboutWindow.h"
#include "AliasWindow.h"
#include "GridSave.h"
#include "common/DataFolder.h"
#include "common/SettingsFile.h"
#include "link/ListSerialPorts.h"
#include "monitoring/MonitoringWindow.h"
#include "processing/ProcessingWindow.h"
#include "query/ResultQueryWindow.h"
#include "sensorquery/SensorQueryWindow.h"
#include "store/Database.h"
#include "store/Postgres.h"
#include "storeimport/StoreImportWindow.h"
#include "storesettings/StoreSettingsWindow.h"
#include "ui/Captions.h"
#include "ui/DesktopOpener.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/SheetExport.h"
#include "ui/ToolIcons.h"
#include "ui/WindowBehaviour.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kStartSection = QStringLiteral("开启参数");
const QString kInstrumentKey = QStringLiteral("仪器类型");
const QString kDataTypeKey = QStringLiteral("数据类型");
const QString kPortKey = QStringLiteral("通讯口");
const QString kInclinometer = QStringLiteral("综合测斜仪");
const QString kInclinometerData = QStringLiteral("测斜数据");
const QString kSlidingProbe = QStringLiteral("滑动综合探头");
const QString kRuler = QStringLiteral("埋入式水平尺");

// Why the main connection could not be opened, at start (retry false) or when a step
// tried again. A server is named and the cause put in the user's words; the database
// layer's own text follows on the last line either way.
QString notOpenText(const Database& db, bool retry) {
    // A server failure is rephrased by describeFailure: the cause comes first at start and second
    // on a retry. A file store names the file in both texts. Either way the raw error text ends
    // the message.
    if (db.isServer()) {
        const QString cause =
            StorePostgres::describeFailure(db.errorText(), db.config().serverText());
        return (retry ? QStringLiteral("再次连接服务器没有成功，这一步没有完成；"
                                       "下载的数据仍在表格中。") +
                            u'\n' + cause
                      : cause + u'\n' +
                            QStringLiteral("下载的数据可以显示，但暂时不能保存；"
                                           "保存或查询时会再次尝试连接服务器。")) +
               u'\n' + db.errorText();
    }
    const QString file = QDir::toNativeSeparators(db.location());
    return (retry ? QStringLiteral("再次尝试打开数据库文件 %1 没有成功，这一步没有完成；"
                                   "下载的数据仍在表格中。")
                        .arg(file)
                  : QStringLiteral("不能打开数据库文件 %1 。下载的数据可以显示，但暂时不能保存；"
                                   "保存或查询时会再次尝试打开。")
                        .arg(file)) +
           u'\n' + db.errorText();
}

// NoInsert keeps text typed into an editable box from being added as a new item. The fixed width
// keeps the strip's layout stable.
QComboBox* makeBox(QWidget* parent, int width, bool editable, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setEditable(editable);
    box->addItems(items);
    box->setFixedWidth(width);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// Puts a text into a box from code: the item with that text becomes the current one, so
// nothing is left pending that leaving the box could later "pick"; no rule runs.
void setBoxText(QComboBox* box, const QString& text) {
    // While blocked, neither currentTextChanged nor textActivated reaches the rules, so a text set
    // from code neither cascades nor is written back to the settings file.
    const QSignalBlocker quiet(box);
    const int index = box->findText(text);
    if (index >= 0)
        box->setCurrentIndex(index);
    // For a text that is not an item, the edit text is set instead. For example, lValueBox showing
    // "2" and given an empty text finds no item, still reads "2", and so has its edit text
    // cleared.
    if (box->currentText() != text)
        box->setEditText(text);
}
// A tool button without a hint: an action with an empty tool tip would show its
// caption instead.
class NoToolTip : public QObject {
public:
    using QObject::QObject;
    // Returning true for a ToolTip event swallows it, so the filtered button shows no hint at all.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};
} // namespace

MainWindow::MainWindow(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), programFolder_(programFolder) {
    setWindowTitle(ErrorReport::kAppTitle);
    resize(1117, 724);
    buildMenuAndToolBar();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildSelectionStrip();
    layout->addWidget(selectionStrip);
    buildGrid();
    layout->addWidget(downloadGrid, 1);
    setCentralWidget(central);
    busyNotice = new QLabel(central);
    busyNotice->setObjectName(QStringLiteral("Panel4"));
    busyNotice->setFixedSize(281, 33);
    busyNotice->setAlignment(Qt::AlignCenter);
    busyNotice->setAutoFillBackground(true);
    busyNotice->setStyleSheet("QLabel { background: rgb(166, 202, 240); color: black; "
                              "border: 1px solid rgb(90, 120, 160); }");
    busyNotice->hide();
    // A line that never falls quiet (noise, a wrong instrument) would otherwise hold the
    // window for as long as it talks.
    stopButton = new QPushButton(QStringLiteral("停止 (Esc)"), central);
    stopButton->setObjectName(QStringLiteral("StopButton"));
    stopButton->setFixedSize(120, 30);
    stopButton->hide();
    connect(stopButton, &QPushButton::clicked, this, &MainWindow::onStop);
    // Esc is enabled only between showStop and hideNotice, so outside an exchange the key does
    // nothing here.
    stopShortcut = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stopShortcut->setEnabled(false);
    connect(stopShortcut, &QShortcut::activated, this, &MainWindow::onStop);
    buildStatusBar();
    // The exchange is created once every widget exists and before initialise().
    exchange_ = std::make_unique<Exchange>(*this);
    // initialise() needs the grid and the port box already built, and it fills them.
    initialise();
    // The wheel over the instrument, port and data-type boxes must not switch them.
    WindowBehaviour::apply(this);
}

MainWindow::~MainWindow() {
    setBusyCursor(false);
    // Closing the window moves the focus out of an editable box, which reports a
    // "change" after this object's members are gone; the rules must not run then.
    for (QComboBox* box : {instrumentBox, dataTypeBox, probeBox}) {
        // All three boxes are made editable, so lineEdit() is not null here. Both the box and its
        // line edit are cut loose from this object.
        box->disconnect(this);
        box->lineEdit()->disconnect(this);
    }
}

void MainWindow::initialise() {
    if (programFolder_.isEmpty())
        programFolder_ = DataFolder::path();
    // A trailing slash lets file names be appended directly. For example, "/opt/app" becomes
    // "/opt/app/", and the settings file is "/opt/app/系统配置.ini".
    if (!programFolder_.endsWith('/'))
        programFolder_ += '/';

    // The Database object exists even when opening fails. It stays closed, and ensureDatabase
    // tries again at the next save or query.
    db_ = std::make_unique<Database>();
    // Without a database the download still works; saving and the queries report
    // their own failures, so the error is shown once here and start goes on.
    if (!db_->open(programFolder_))
        ErrorReport::show(notOpenText(*db_, false));

    const Decode::GridLayout& startLayout = Decode::startupGridLayout();
    downloadGrid->setLayout(startLayout.titles, startLayout.widths);
    // gridTable_ tells a save which table the grid's rows go to. It must always match the layout
    // set on the grid.
    gridTable_ = startLayout.table;
    // Five rows: the title row and four empty data rows.
    downloadGrid->setGridRowCount(5);

    // The settings file is opened only after programFolder_ has been completed with its slash.
    settings_ = std::make_unique<SettingsFile>(programFolder_ + QStringLiteral("系统配置.ini"));

    portBox->addItems(ListSerialPorts());
    // Wide enough for the longest name: "/dev/ttyUSB0" and "/dev/ttyUSB9" must not both
    // read "/dev/ttyUS".
    int widest = 0;
    // The box is the widest name plus 40 pixels, and never below 89. For example, a widest name of
    // 70 pixels gives a box 110 wide.
    for (int i = 0; i < portBox->count(); ++i)
        widest = std::max(widest, portBox->fontMetrics().horizontalAdvance(portBox->itemText(i)));
    portBox->setFixedWidth(std::max(89, widest + 40));
    // The remembered port is chosen when it is still listed. Otherwise the first port is chosen,
    // or nothing (-1) when no port exists.
    const int remembered = portBox->findText(settings_->readString(kStartSection, kPortKey));
    portBox->setCurrentIndex(remembered >= 0 ? remembered : portBox->count() > 0 ? 0 : -1);

    // Centres the window in the primary screen's available area. Without a screen the position is
    // left to the system.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show restores the choices; later shows keep whatever the user has set since.
    if (!shown_) {
        shown_ = true;
        restoreSelections();
    }
}

void MainWindow::restoreSelections() {
    // setBoxText blocks the rules, so restoring writes nothing back and leaves the probe and L
    // value boxes as the strip built them.
    setBoxText(instrumentBox, settings_->readString(kStartSection, kInstrumentKey));
    setBoxText(dataTypeBox, settings_->readString(kStartSection, kDataTypeKey));
    // The data type pair is enabled only when the instrument text contains the inclinometer word,
    // as in onInstrumentChanged.
    setPairEnabled(dataTypeLabel, dataTypeBox,
                   instrumentBox->currentText().contains(kInclinometer));
}

void MainWindow::setPairEnabled(QLabel* label, QComboBox* box, bool enabled) {
    label->setEnabled(enabled);
    box->setEnabled(enabled);
}

void MainWindow::rememberPort() {
    rememberSelection(kPortKey, portBox->currentText());
}

void MainWindow::rememberSelection(const QString& key, const QString& text) {
    // After the first failure, later writes still run, but their failures are silent.
    if (settings_->writeString(kStartSection, key, text) || settingsFailureShown_)
        return;
    // Once per run: the rules fire at every keystroke, and one box is enough to
    // tell the user that the choices will not survive a restart.
    settingsFailureShown_ = true;
    Dialogs::get().error(settings_->lastError(), Caption::kError);
}

void MainWindow::onInstrumentChanged() {
    const QString text = instrumentBox->currentText();
    rememberSelection(kInstrumentKey, text);
    // setBoxText blocks signals, so the other boxes' rules never run from here. This rule resets
    // every dependent box itself.
    if (text.contains(kInclinometer)) {
        setPairEnabled(dataTypeLabel, dataTypeBox, true);
        setPairEnabled(probeLabel, probeBox, true);
        return;
    }
    // Example: picking "QLTV-180RS综合测试仪" disables the data type, probe and L value boxes. The data
    // type is reset to 测斜数据, the probe to the sliding probe, and the L value box is cleared.
    setPairEnabled(dataTypeLabel, dataTypeBox, false);
    setBoxText(dataTypeBox, kInclinometerData);
    setPairEnabled(lValueLabel, lValueBox, false);
    setBoxText(lValueBox, QString());
    setPairEnabled(probeLabel, probeBox, false);
    setBoxText(probeBox, kSlidingProbe);
}

void MainWindow::onDataTypeChanged() {
    const QString text = dataTypeBox->currentText();
    rememberSelection(kDataTypeKey, text);
    // Inclinometer data enables the probe box only. The L value box then follows the probe's own
    // rule when the probe changes.
    if (text == kInclinometerData) {
        setPairEnabled(probeLabel, probeBox, true);
        return;
    }
    // Any other text, typed text included, disables and resets both the probe and the L value
    // boxes.
    setPairEnabled(probeLabel, probeBox, false);
    setBoxText(probeBox, kSlidingProbe);
    setPairEnabled(lValueLabel, lValueBox, false);
    setBoxText(lValueBox, QString());
}

void MainWindow::onProbeChanged() {
    // Exact match: a partly typed ruler name counts as another probe and clears the L value box.
    const bool ruler = probeBox->currentText() == kRuler;
    setPairEnabled(lValueLabel, lValueBox, ruler);
    if (!ruler)
        setBoxText(lValueBox, QString());
}

void MainWindow::onAbout() {
    // Given no folder, the dialog shows DataFolder::path().
    AboutWindow about(this);
    about.exec();
}

void MainWindow::onManual() {
    const QString manual = DataFolder::manualPath();
    // The same message is shown whether the manual file is missing or no program opens it.
    if (!QFileInfo::exists(manual) || !DesktopOpener::open(manual))
        Dialogs::get().error(QStringLiteral("没安装PDF阅读器或者没有使用说明书，请检查！"),
                             Caption::kError);
}

void MainWindow::onExit() {
    // Quits the whole application, not just this window.
    QApplication::quit();
}

bool MainWindow::ensureDatabase() {
    // An open connection is used as it is, without any check.
    if (db_->isOpen())
        return true;
    // A file that was locked, a folder not yet writable or a full disk may have been
    // put right since the last try.
    if (db_->open(programFolder_)) {
        // A successful retry is noted quietly in the status bar rather than with a dialog. A
        // server shows its location as given, a file with native separators.
        downloadNote->setText(db_->isServer()
                                  ? QStringLiteral("已重新连接：%1").arg(db_->location())
                                  : QStringLiteral("数据库文件已重新打开：%1")
                                        .arg(QDir::toNativeSeparators(db_->location())));
        return true;
    }
    // On failure the caller's step stops, and the grid keeps its data.
    ErrorReport::show(notOpenText(*db_, true));
    return false;
}

void MainWindow::onStoreSettings() {
    StoreSettingsWindow window(*settings_, programFolder_, this);
    // Cancelling the settings dialog leaves the current connection untouched.
    if (window.exec() != QDialog::Accepted)
        return;
    // Saved settings are the store from now on, for this connection too: a user who just
    // chose a server expects the next save to go there, and hears at once if it cannot.
    db_->close();
    // A failed reopen leaves the database closed; ensureDatabase retries at the next step that
    // needs it.
    if (!db_->open(programFolder_)) {
        ErrorReport::show(notOpenText(*db_, false));
        return;
    }
    // Tells the user which store is now in use.
    downloadNote->setText(
        QStringLiteral("现在使用的数据库：%1")
            .arg(db_->isServer() ? db_->location() : QDir::toNativeSeparators(db_->location())));
}

void MainWindow::onSave() {
    if (!ensureDatabase())
        return;
    GridSave::Hooks hooks;
    // The save runs on this thread and gives the event loop time only in the progress hook. The
    // controls are disabled first so that no other operation starts then.
    hooks.begin = [this] {
        setControlsEnabled(false);
        showNotice(GridSave::kSavingText);
        // repaint() paints at once; an update() would wait for an event loop the save does not
        // return to.
        busyNotice->repaint();
    };
    // Lets pending window events run every progressEvery rows. A second press of 保存 delivered here
    // makes GridSave return Busy.
    hooks.progress = [](int, int) { QCoreApplication::processEvents(); };
    // The end hook runs after every outcome, failures included, so the controls are always enabled
    // again.
    hooks.end = [this] {
        hideNotice();
        setControlsEnabled(true);
    };
    // The GridSave lives only for this call; it shows its own final message.
    const GridSave::Outcome out = GridSave(*db_, hooks).save(downloadGrid->grid(), gridTable_);
    // NoData, Failed and Busy leave both flags as they were.
    if (out.result == GridSave::Outcome::Result::Saved) {
        // Rows discarded as erroneous can never be stored: nothing of the grid is left to save.
        gridUnsaved_ = false;
        if (gridFromBox_)
            boxSavedThisRun_ = true;
    }
}

void MainWindow::onProcess() {
    ProcessingWindow window(programFolder_, *settings_, this);
    window.exec();
}

void MainWindow::onResultQuery() {
    ResultQueryWindow window(programFolder_, *settings_, this);
    // The monitoring window is parented to the query window, so it opens modally over it. Its hole
    // and time range come from the query.
    connect(&window, &ResultQueryWindow::monitoringRequested, this,
            [this, &window](const QString& hole, const QDateTime& start, const QDateTime& end) {
                // Runs only while the query window's exec() runs, since the connection goes with
                // the window.
                MonitoringWindow monitoring(programFolder_, *settings_, hole, start, end, &window);
                monitoring.exec();
            });
    window.exec();
}

void MainWindow::onMonitoring() {
    MonitoringWindow window(programFolder_, *settings_, this);
    window.exec();
}

void MainWindow::onSensorQuery() {
    // Only the sensor query and the two alias windows get the open database. The processing,
    // result query and monitoring windows get only the folder and the settings.
    if (!ensureDatabase())
        return;
    SensorQueryWindow window(*db_, *settings_, programFolder_, this);
    window.exec();
}

void MainWindow::onSensorNames() {
    if (!ensureDatabase())
        return;
    AliasWindow window(AliasWindow::Mode::SensorNames, *db_, *settings_, this);
    window.exec();
}

void MainWindow::onBoreholes() {
    if (!ensureDatabase())
        return;
    AliasWindow window(AliasWindow::Mode::Boreholes, *db_, *settings_, this);
    window.exec();
}

void MainWindow::setControlsEnabled(bool enabled) {
    // The grid stays enabled, so its rows can still scroll while a save runs.
    toolBar->setEnabled(enabled);
    menuBar()->setEnabled(enabled);
    selectionStrip->setEnabled(enabled);
}

void MainWindow::onExportGrid() {
    // Exports every grid row, the title row included.
    exportToSpreadsheet(downloadGridExport(downloadGrid->grid().allRows()));
}

void MainWindow::showNotice(const QString& text) {
    busyNotice->setText(text);
    // The notice is placed before it is shown, so it never appears at an old position.
    placeNotice();
    busyNotice->show();
    // The notice is a sibling laid over the grid, so it is raised to stay on top.
    busyNotice->raise();
}

void MainWindow::hideNotice() {
    busyNotice->hide();
    stopButton->hide();
    // Hiding the notice also retires the stop button and Esc, so a stop can never outlive its
    // exchange.
    stopShortcut->setEnabled(false);
}

void MainWindow::showStop() {
    placeNotice();
    stopButton->show();
    stopButton->raise();
    stopShortcut->setEnabled(true);
}

void MainWindow::onStop() {
    // Stopping is left to the exchange; the window hides its notice only when the exchange ends.
    exchange().stop();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Keeps the notice and the stop button centred over the grid as the window changes size.
    placeNotice();
}

void MainWindow::placeNotice() {
    // Lets the method be called before all three widgets exist.
    if (!busyNotice || !downloadGrid || !stopButton)
        return;
    const QRect g = downloadGrid->geometry();
    // Example: a grid centred at (500, 300) puts the 281 by 33 notice at (360, 284).
    busyNotice->move(g.center().x() - busyNotice->width() / 2,
                     g.center().y() - busyNotice->height() / 2);
    // With the same grid, the 120-wide stop button goes to (440, 323), 6 pixels under the notice.
    stopButton->move(g.center().x() - stopButton->width() / 2,
                     busyNotice->y() + busyNotice->height() + 6);
}

void MainWindow::buildMenuAndToolBar() {
    // Each action is owned by the window. It is added only when the second argument is a QMenu, so
    // the tool bar gets its own actions.
    auto action = [this](const QString& text, QObject* menuOrBar) {
        auto* a = new QAction(text, this);
        // Anything that is not a menu just gets a bare action back.
        if (auto* m = qobject_cast<QMenu*>(menuOrBar))
            m->addAction(a);
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("【文件操作】"));
    saveAction = action(QStringLiteral("保存"), file);
    exportAction = action(QStringLiteral("导出EXCEL"), file);
    QAction* importAction = action(QStringLiteral("导入本地数据库到服务器"), file);
    importAction->setObjectName(QStringLiteral("N_ImportToServer"));
    // The import entry has no member and no slot; it calls StoreImportWindow directly with the
    // program folder.
    connect(importAction, &QAction::triggered, this,
            [this] { StoreImportWindow::importInto(programFolder_, this); });
    QMenu* deal = menuBar()->addMenu(QStringLiteral("【数据处理】"));
    processAction = action(QStringLiteral("测斜仪数据处理"), deal);
    sensorQueryAction = action(QStringLiteral("非测斜数据查询"), deal);
    resultQueryAction = action(QStringLiteral("测斜数据查询"), deal);
    monitoringAction = action(QStringLiteral("测孔监测分析"), deal);
    QMenu* sys = menuBar()->addMenu(QStringLiteral("【系统设置】"));
    sensorNamesAction = action(QStringLiteral("传感器名称设置"), sys);
    boreholesAction = action(QStringLiteral("测孔设置"), sys);
    storeSettingsAction = action(QStringLiteral("数据库设置"), sys);
    QMenu* box = menuBar()->addMenu(QStringLiteral("【记录盒操作】"));
    readClockAction = action(QStringLiteral("读仪器时间"), box);
    box->addSeparator();
    setClockAction = action(QStringLiteral("设置仪器时间"), box);
    box->addSeparator();
    clearBoxAction = action(QStringLiteral("清除数据"), box);
    QMenu* help = menuBar()->addMenu(QStringLiteral("【帮助】"));
    aboutAction = action(QStringLiteral("关于系统"), help);
    manualAction = action(QStringLiteral("使用说明"), help);
    QMenu* quit = menuBar()->addMenu(QStringLiteral("【退出】"));
    exitAction = action(QStringLiteral("退出系统"), quit);

    // Named like the rest of the system calls them, so scripts and tests find them.
    const std::pair<QAction*, const char*> names[] = {{saveAction, "N_save"},
                                                      {exportAction, "n_excel"},
                                                      {processAction, "N_deal"},
                                                      {sensorQueryAction, "N_queryF"},
                                                      {resultQueryAction, "N_queryCX"},
                                                      {monitoringAction, "N_monitor"},
                                                      {sensorNamesAction, "N_othername"},
                                                      {boreholesAction, "N_holdset"},
                                                      {storeSettingsAction, "N_database"},
                                                      {readClockAction, "N_Rtime"},
                                                      {setClockAction, "N9"},
                                                      {clearBoxAction, "N_clear"},
                                                      {aboutAction, "N_about"},
                                                      {manualAction, "N_show"},
                                                      {exitAction, "N7"}};
    // Object names are set after creation, so the helper does not need a name argument.
    for (const auto& [a, name] : names)
        a->setObjectName(QString::fromLatin1(name));

    connect(aboutAction, &QAction::triggered, this, &MainWindow::onAbout);
    connect(manualAction, &QAction::triggered, this, &MainWindow::onManual);
    connect(exitAction, &QAction::triggered, this, &MainWindow::onExit);
    connect(exportAction, &QAction::triggered, this, &MainWindow::onExportGrid);
    connect(saveAction, &QAction::triggered, this, &MainWindow::onSave);
    connect(processAction, &QAction::triggered, this, &MainWindow::onProcess);
    connect(resultQueryAction, &QAction::triggered, this, &MainWindow::onResultQuery);
    connect(monitoringAction, &QAction::triggered, this, &MainWindow::onMonitoring);
    connect(sensorQueryAction, &QAction::triggered, this, &MainWindow::onSensorQuery);
    connect(sensorNamesAction, &QAction::triggered, this, &MainWindow::onSensorNames);
    connect(boreholesAction, &QAction::triggered, this, &MainWindow::onBoreholes);
    connect(storeSettingsAction, &QAction::triggered, this, &MainWindow::onStoreSettings);
    connect(readClockAction, &QAction::triggered, this, &MainWindow::onReadBoxClock);
    connect(setClockAction, &QAction::triggered, this, &MainWindow::onSetBoxClock);
    connect(clearBoxAction, &QAction::triggered, this, &MainWindow::onClearBox);

    toolBar = addToolBar(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setIconSize(QSize(32, 32));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setFixedHeight(56);
    toolBar->toggleViewAction()->setVisible(false);
    toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    // A tool button does what its menu entry does, and is enabled with it.
    auto tool = [this](QAction* entry, const QString& caption, const QString& hint,
                       const QIcon& icon) {
        auto* a = new QAction(icon, caption, this);
        a->setToolTip(hint);
        // A tool action starts out with its menu entry's state.
        a->setEnabled(entry->isEnabled());
        // Triggering the tool triggers the menu entry, so each operation has one slot.
        connect(a, &QAction::triggered, entry, &QAction::trigger);
        // The link runs one way, from entry to tool: disabling the menu entry disables its tool
        // button too.
        connect(entry, &QAction::enabledChanged, a, &QAction::setEnabled);
        toolBar->addAction(a);
        // Fixed buttons give every tool the same size whatever its caption's length.
        if (auto* b = qobject_cast<QToolButton*>(toolBar->widgetForAction(a)))
            b->setFixedSize(91, 52);
        return a;
    };
    saveTool =
        tool(saveAction, QStringLiteral("保存"), QStringLiteral("保存数据"), ToolIcons::save());
    exportTool = tool(exportAction, QStringLiteral("导出EXCEL"), QStringLiteral("导出EXCEL"),
                      ToolIcons::spreadsheet());
    toolBar->addSeparator();
    processTool = tool(processAction, QStringLiteral("测斜数据处理"),
                       QStringLiteral("测斜数据处理"), ToolIcons::processInclinometer());
    resultQueryTool = tool(resultQueryAction, QStringLiteral("测斜数据查询"), QString(),
                           ToolIcons::queryInclinometer());
    // The filter is a child of the button, so it is deleted along with it.
    if (QWidget* button = toolBar->widgetForAction(resultQueryTool))
        button->installEventFilter(new NoToolTip(button));
    sensorQueryTool = tool(sensorQueryAction, QStringLiteral("非测斜数据查询"),
                           QStringLiteral("非测斜仪数据查询"), ToolIcons::querySensors());
    toolBar->addSeparator();
    sensorNamesTool = tool(sensorNamesAction, QStringLiteral("传感器别名设置"),
                           QStringLiteral("编号别名设置"), ToolIcons::aliasNames());
    boreholesTool = tool(boreholesAction, QStringLiteral("测孔设置"), QStringLiteral("测孔设置"),
                         ToolIcons::boreholes());
    toolBar->addSeparator();
    manualTool = tool(manualAction, QStringLiteral("使用说明"), QStringLiteral("使用说明"),
                      ToolIcons::manual());

    const std::pair<QObject*, const char*> toolNames[] = {{toolBar, "ToolBar1"},
                                                          {saveTool, "tb_save"},
                                                          {exportTool, "tb_excel"},
                                                          {processTool, "tb_dealCX"},
                                                          {resultQueryTool, "tb_queryCX"},
                                                          {sensorQueryTool, "tb_queryF"},
                                                          {sensorNamesTool, "tb_OtherName"},
                                                          {boreholesTool, "tb_holdset"},
                                                          {manualTool, "tb_show"}};
    // The tool bar's own object name is set again here, after addToolBar gave it its title.
    for (const auto& [o, name] : toolNames)
        o->setObjectName(QString::fromLatin1(name));
}

void MainWindow::buildSelectionStrip() {
    selectionStrip = new QWidget(this);
    selectionStrip->setFixedHeight(66);
    auto* row = new QHBoxLayout(selectionStrip);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    instrumentLabel = new QLabel(QStringLiteral("仪器选择：  "), selectionStrip);
    instrumentBox =
        makeBox(selectionStrip, 178, true,
                {QStringLiteral("QLTV-5200综合测斜仪"), QStringLiteral("QLTV-180RS综合测试仪"),
                 QStringLiteral("信号自动记录盒")});
    dataTypeLabel = new QLabel(QStringLiteral("数据类型选择：    "), selectionStrip);
    dataTypeBox =
        makeBox(selectionStrip, 111, true, {QStringLiteral("非测斜数据"), kInclinometerData});
    portLabel = new QLabel(QStringLiteral("通讯口选择："), selectionStrip);
    portBox = makeBox(selectionStrip, 89, false, {});
    // The popup list is wider than the box, so long port names can be read while picking.
    portBox->view()->setMinimumWidth(160);
    probeLabel = new QLabel(QStringLiteral("传感器："), selectionStrip);
    probeBox = makeBox(selectionStrip, 137, true, {kSlidingProbe, kRuler});
    lValueLabel = new QLabel(QStringLiteral("L值"), selectionStrip);
    lValueBox = makeBox(selectionStrip, 41, true, {"1", "2", "4"});
    downloadButton = new QPushButton(QStringLiteral("下载数据"), selectionStrip);
    downloadButton->setMinimumHeight(30);
    connect(downloadButton, &QPushButton::clicked, this, &MainWindow::onDownload);
    for (QWidget* w : std::initializer_list<QWidget*>{
             instrumentLabel, instrumentBox, dataTypeLabel, dataTypeBox, portLabel, portBox,
             probeLabel, probeBox, lValueLabel, lValueBox, downloadButton})
        row->addWidget(w);
    row->addStretch(1);
    const std::pair<QObject*, const char*> names[] = {
        {selectionStrip, "Panel2"}, {instrumentLabel, "Label2"}, {instrumentBox, "ComboBox2"},
        {dataTypeLabel, "Label3"},  {dataTypeBox, "ComboBox3"},  {portLabel, "Label1"},
        {portBox, "ComboBox1"},     {probeLabel, "Label5"},      {probeBox, "ComboBox5"},
        {lValueLabel, "Label4"},    {lValueBox, "ComboBox4"},    {downloadButton, "BitBtn1"}};
    for (const auto& [o, name] : names)
        o->setObjectName(QString::fromLatin1(name));

    // The start texts are set before the rules are connected below, so nothing runs or is written
    // at build time.
    setBoxText(instrumentBox, QString());
    setBoxText(dataTypeBox, QString());
    setBoxText(probeBox, kSlidingProbe);
    setBoxText(lValueBox, "2");
    lValueBox->setEnabled(false); // its label stays enabled at start

    // Every change of a box's text runs its rule, whatever made it: picking, typing or
    // the line edit's inline completion. Texts put in from code go through setBoxText.
    // Picking the item already shown changes no text but is a choice all the same.
    const std::pair<QComboBox*, void (MainWindow::*)()> rules[] = {
        {instrumentBox, &MainWindow::onInstrumentChanged},
        {dataTypeBox, &MainWindow::onDataTypeChanged},
        {probeBox, &MainWindow::onProbeChanged}};
    // A pick that changes the text fires both signals, so a rule can run twice for one choice. A
    // second run sets the same enables and texts again.
    for (const auto& [box, rule] : rules) {
        connect(box, &QComboBox::currentTextChanged, this, rule);
        connect(box, &QComboBox::textActivated, this, rule);
    }
}

void MainWindow::buildGrid() {
    downloadGrid = new StringGrid(this);
    downloadGrid->setObjectName(QStringLiteral("StringGrid2"));
    // Right-click shows the grid's own actions, export and blank rows, as its context menu.
    downloadGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    gridExportAction = new QAction(QStringLiteral("生成Excel"), downloadGrid);
    blankRowAction = new QAction(QStringLiteral("删除该行"), downloadGrid);
    gridExportAction->setObjectName(QStringLiteral("Excel2"));
    blankRowAction->setObjectName(QStringLiteral("N2"));
    downloadGrid->addAction(gridExportAction);
    downloadGrid->addAction(blankRowAction);
    connect(gridExportAction, &QAction::triggered, this, &MainWindow::onExportGrid);
    // Blanking works on the grid alone; the database is not touched until the next save.
    connect(blankRowAction, &QAction::triggered, this,
            [this] { GridSave::blankSelectedRows(*downloadGrid); });
}

void MainWindow::buildStatusBar() {
    const QString texts[3] = {QStringLiteral("仪器数据下载软件V1.3  2018-09-04"),
                              QStringLiteral("技术支持：仪器研发部  服务热线见仪器铭牌"),
                              QStringLiteral(" 最佳使用环境分辨率1440×900、真彩色32位")};
    const int widths[3] = {280, 450, 200};
    for (int i = 0; i < 3; ++i) {
        statusPanels[i] = new QLabel(texts[i], this);
        // Panels are named StatusPanel1 to StatusPanel3.
        statusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        // At least the classic widths; wider where this desktop's font needs it.
        statusPanels[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(statusPanels[i]);
    }
    downloadNote = new QLabel(this);
    downloadNote->setObjectName(QStringLiteral("StatusPanel4"));
    // The note takes the rest of the bar. ensureDatabase and onStoreSettings write to it.
    statusBar()->addWidget(downloadNote, 1);
}
