/*
 * Builds the main window and wires its selection rules, menu, tool bar and grid actions. The
 * constructor creates the menu and tool bar, the selection strip, the grid, a floating notice
 * label and the status bar, then the Exchange that reports back through this window, and only then
 * calls FormCreate. FormCreate needs those widgets to open the database, lay out the grid, load
 * the settings file and list the serial ports. The saved instrument and data type are restored on
 * the first show. User changes in the instrument, data-type and probe boxes enable or reset the
 * dependent boxes, and each tool button forwards to a menu action whose enabled state it follows.
 */
#include "TFrmMain.h"

#include "GridSave.h"
#include "TFrmAbout.h"
#include "TfrmSensorName.h"
#include "common/DataFolder.h"
#include "common/SettingsFile.h"
#include "link/ListSerialPorts.h"
#include "sensorquery/TFrmqueryF.h"
#include "store/Database.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/SheetExport.h"
#include "ui/ToolIcons.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Section of the settings file that holds the start-up selections; the two keys below name its
// entries.
const QString kStartSection = QStringLiteral("开启参数");
const QString kInstrumentKey = QStringLiteral("仪器类型");
const QString kDataTypeKey = QStringLiteral("数据类型");
const QString kInclinometer = QStringLiteral("综合测斜仪");
const QString kInclinometerData = QStringLiteral("测斜数据");
const QString kSlidingProbe = QStringLiteral("滑动综合探头");
const QString kRuler = QStringLiteral("埋入式水平尺");

// NoInsert keeps text typed into an editable box from being added to its list when Enter is
// pressed.
QComboBox* makeBox(QWidget* parent, int width, bool editable, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->setEditable(editable);
    box->addItems(items);
    box->setFixedWidth(width);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// Runs `handler` only for changes the user makes (picking an item or typing);
// texts set from code run no rule and write nothing.
template <class F> void onUserChange(QComboBox* box, QObject* ctx, F handler) {
    QObject::connect(box, &QComboBox::textActivated, ctx, handler);
    // A non-editable box has no line edit, so it reacts only to picks from its list.
    if (box->lineEdit())
        QObject::connect(box->lineEdit(), &QLineEdit::textEdited, ctx, handler);
}
// A tool button without a hint: an action with an empty tool tip would show its
// caption instead.
class NoToolTip : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the tool-tip event; every other event passes on unchanged.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};
} // namespace

TFrmMain::TFrmMain(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent), programFolder_(programFolder) {
    setWindowTitle(ErrorReport::kAppTitle);
    resize(1117, 724);
    buildMenuAndToolBar();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildSelectionStrip();
    layout->addWidget(Panel2);
    buildGrid();
    // Stretch 1 gives the grid all the height left under the 66-pixel strip.
    layout->addWidget(StringGrid2, 1);
    setCentralWidget(central);
    // Parented to the central widget but left out of the layout, so it floats over the grid;
    // placeNotice centres it and raise in showNotice keeps it on top.
    Panel4 = new QLabel(central);
    Panel4->setFixedSize(281, 33);
    Panel4->setAlignment(Qt::AlignCenter);
    Panel4->setAutoFillBackground(true);
    Panel4->setStyleSheet("QLabel { background: rgb(166, 202, 240); color: black; "
                          "border: 1px solid rgb(90, 120, 160); }");
    Panel4->hide();
    buildStatusBar();
    // Made after the widgets are built; the exchange receives this window as its host.
    exchange_ = std::make_unique<Exchange>(*this);
    // Runs last because it fills ComboBox1 and StringGrid2, which exist only from here.
    FormCreate();
}

TFrmMain::~TFrmMain() {
    // Closing the window moves the focus out of an editable box, which reports a
    // "change" after this object's members are gone; the rules must not run then.
    for (QComboBox* box : {ComboBox2, ComboBox3, ComboBox5}) {
        // All three boxes are editable, so lineEdit() is non-null; disconnect(this) drops the
        // connections made with this window as context.
        box->disconnect(this);
        box->lineEdit()->disconnect(this);
    }
}

void TFrmMain::FormCreate() {
    // Example: "D:/app" becomes "D:/app/", so the settings path below reads "D:/app/系统配置.ini"; a
    // folder already ending in '/' is left as it is.
    if (programFolder_.isEmpty())
        programFolder_ = DataFolder::path();
    if (!programFolder_.endsWith('/'))
        programFolder_ += '/';

    db_ = std::make_unique<Database>();
    // Without a database the download still works; saving and the queries report
    // their own failures, so the error is shown once here and start goes on.
    if (!db_->open(programFolder_))
        ErrorReport::show(db_->errorText());

    // Titles and widths pair up by position, ten of each.
    StringGrid2->setLayout({"序号", "  传感器编号", "                 时间", "    传感器型号",
                            "    传感器名称", "        数据1", "        单位1", "        数据2",
                            "        单位2", "        温度"},
                           {40, 76, 140, 90, 90, 80, 80, 80, 80, 80});
    StringGrid2->setGridRowCount(5);

    // Opened after the database, in the folder normalised above.
    settings_ = std::make_unique<SettingsFile>(programFolder_ + QStringLiteral("系统配置.ini"));

    ComboBox1->addItems(ListSerialPorts());
    // -1 leaves the box empty when no port is found, and readdata then refuses to start a
    // download.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);

    // Centres the frame on the primary screen's free area; without a primary screen the window
    // stays where the system puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void TFrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // shown_ limits FormShow to the first show; later show events, such as after restoring from
    // minimised, do not reload the settings.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmMain::FormShow() {
    // Set from code, these texts run no rule and write nothing back; only the data-type pair's
    // enabled state is applied here, from the restored instrument.
    ComboBox2->setCurrentText(settings_->readString(kStartSection, kInstrumentKey));
    ComboBox3->setCurrentText(settings_->readString(kStartSection, kDataTypeKey));
    setPairEnabled(Label3, ComboBox3, ComboBox2->currentText().contains(kInclinometer));
}

void TFrmMain::setPairEnabled(QLabel* label, QComboBox* box, bool enabled) {
    label->setEnabled(enabled);
    box->setEnabled(enabled);
}

void TFrmMain::rememberSelection(const QString& key, const QString& text) {
    // writeString reports success; a failed write shows the error only while settingsFailureShown_
    // is still false.
    if (settings_->writeString(kStartSection, key, text) || settingsFailureShown_)
        return;
    // Once per run: the rules fire at every keystroke, and one box is enough to
    // tell the user that the choices will not survive a restart.
    settingsFailureShown_ = true;
    Dialogs::get().error(settings_->lastError(), QStringLiteral("错误提示"));
}

void TFrmMain::ComboBox2Change() {
    const QString text = ComboBox2->currentText();
    rememberSelection(kInstrumentKey, text);
    // Choosing an inclinometer enables the data-type and probe pairs and leaves the L value as it
    // is.
    if (text.contains(kInclinometer)) {
        setPairEnabled(Label3, ComboBox3, true);
        setPairEnabled(Label5, ComboBox5, true);
        return;
    }
    // Example: picking "信号自动记录盒" disables all three dependent pairs and resets them to 测斜数据,
    // 滑动综合探头 and an empty L value; these resets are not written to the settings file.
    setPairEnabled(Label3, ComboBox3, false);
    ComboBox3->setCurrentText(kInclinometerData);
    setPairEnabled(Label4, ComboBox4, false);
    ComboBox4->setCurrentText(QString());
    setPairEnabled(Label5, ComboBox5, false);
    ComboBox5->setCurrentText(kSlidingProbe);
}

void TFrmMain::ComboBox3Change() {
    const QString text = ComboBox3->currentText();
    rememberSelection(kDataTypeKey, text);
    // Only the exact text 测斜数据 enables the probe choice; any other text disables it and the L
    // value and resets both.
    if (text == kInclinometerData) {
        setPairEnabled(Label5, ComboBox5, true);
        return;
    }
    setPairEnabled(Label5, ComboBox5, false);
    ComboBox5->setCurrentText(kSlidingProbe);
    setPairEnabled(Label4, ComboBox4, false);
    ComboBox4->setCurrentText(QString());
}

void TFrmMain::ComboBox5Change() {
    // The L value is enabled only with 埋入式水平尺 and cleared otherwise; the probe choice itself is
    // never written to the settings file.
    const bool ruler = ComboBox5->currentText() == kRuler;
    setPairEnabled(Label4, ComboBox4, ruler);
    if (!ruler)
        ComboBox4->setCurrentText(QString());
}

void TFrmMain::N_aboutClick() {
    // Runs modally on the stack; the dialog is destroyed when exec() returns.
    TFrmAbout about(this);
    about.exec();
}

void TFrmMain::N_showClick() {
    const QString manual = DataFolder::manualPath();
    // openUrl is tried only when the manual file exists; a missing file and a failure to open it
    // give the same message.
    if (!QFileInfo::exists(manual) || !QDesktopServices::openUrl(QUrl::fromLocalFile(manual)))
        Dialogs::get().error(QStringLiteral("没安装PDF阅读器或者没有使用说明书，请检查！"),
                             QStringLiteral("错误提示"));
}

void TFrmMain::N7Click() {
    QApplication::quit();
}

void TFrmMain::SaveData() {
    GridSave::Hooks hooks;
    hooks.begin = [this] {
        setControlsEnabled(false);
        showNotice(GridSave::kSavingText);
        // repaint paints the notice at once instead of waiting for the event loop.
        Panel4->repaint();
    };
    // The step counts are ignored; each progress call only lets pending events run so the window
    // keeps painting.
    hooks.progress = [](int, int) { QCoreApplication::processEvents(); };
    hooks.end = [this] {
        hideNotice();
        setControlsEnabled(true);
    };
    GridSave(*db_, hooks).SaveData(StringGrid2->grid());
}

void TFrmMain::N_queryFClick() {
    // Each window borrows the main connection and settings for as long as exec() runs.
    TFrmqueryF window(*db_, *settings_, programFolder_, this);
    window.exec();
}

void TFrmMain::N_othernameClick() {
    // Same window class as N_holdsetClick, differing only in the first argument.
    TfrmSensorName window(1, *db_, *settings_, this);
    window.exec();
}

void TFrmMain::N_holdsetClick() {
    TfrmSensorName window(2, *db_, *settings_, this);
    window.exec();
}

void TFrmMain::setControlsEnabled(bool enabled) {
    // The grid is not switched here; downloadSending and exchangeIdle handle it separately.
    ToolBar1->setEnabled(enabled);
    menuBar()->setEnabled(enabled);
    Panel2->setEnabled(enabled);
}

void TFrmMain::Excel2Click() {
    QList<QStringList> rows;
    // Every row from 0 to the last is copied, blank ones included.
    rows.reserve(StringGrid2->gridRowCount());
    for (int r = 0; r < StringGrid2->gridRowCount(); ++r)
        rows << StringGrid2->grid().rowTexts(r);
    exportToSpreadsheet(downloadGridExport(rows));
}

void TFrmMain::showNotice(const QString& text) {
    Panel4->setText(text);
    placeNotice();
    Panel4->show();
    Panel4->raise();
}

void TFrmMain::hideNotice() {
    Panel4->hide();
}

void TFrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    placeNotice();
}

void TFrmMain::placeNotice() {
    // Guards calls that come before both widgets exist.
    if (!Panel4 || !StringGrid2)
        return;
    // Panel4 and StringGrid2 share the central widget as parent, so the grid's geometry is in
    // Panel4's coordinates. Example: a grid at 0,0 sized 1117×600 has its centre at 558,299,
    // placing the 281×33 panel at 418,283.
    const QRect g = StringGrid2->geometry();
    Panel4->move(g.center().x() - Panel4->width() / 2, g.center().y() - Panel4->height() / 2);
}

void TFrmMain::buildMenuAndToolBar() {
    // Actions are owned by the window; one is added only when the target is a QMenu, and every
    // call below passes one.
    auto action = [this](const QString& text, QObject* menuOrBar) {
        auto* a = new QAction(text, this);
        if (auto* m = qobject_cast<QMenu*>(menuOrBar))
            m->addAction(a);
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("【文件操作】"));
    N_save = action(QStringLiteral("保存"), file);
    n_excel = action(QStringLiteral("导出EXCEL"), file);
    QMenu* deal = menuBar()->addMenu(QStringLiteral("【数据处理】"));
    N_deal = action(QStringLiteral("测斜仪数据处理"), deal);
    N_queryF = action(QStringLiteral("非测斜数据查询"), deal);
    N_queryCX = action(QStringLiteral("测斜数据查询"), deal);
    QMenu* sys = menuBar()->addMenu(QStringLiteral("【系统设置】"));
    N_othername = action(QStringLiteral("传感器名称设置"), sys);
    N_holdset = action(QStringLiteral("测孔设置"), sys);
    QMenu* box = menuBar()->addMenu(QStringLiteral("【记录盒操作】"));
    N_Rtime = action(QStringLiteral("读仪器时间"), box);
    box->addSeparator();
    N9 = action(QStringLiteral("设置仪器时间"), box);
    box->addSeparator();
    N_clear = action(QStringLiteral("清除数据"), box);
    QMenu* help = menuBar()->addMenu(QStringLiteral("【帮助】"));
    N_about = action(QStringLiteral("关于系统"), help);
    N_show = action(QStringLiteral("使用说明"), help);
    QMenu* quit = menuBar()->addMenu(QStringLiteral("【退出】"));
    N7 = action(QStringLiteral("退出系统"), quit);

    // Named like the rest of the system calls them, so scripts and tests find them.
    const std::pair<QAction*, const char*> names[] = {{N_save, "N_save"},
                                                      {n_excel, "n_excel"},
                                                      {N_deal, "N_deal"},
                                                      {N_queryF, "N_queryF"},
                                                      {N_queryCX, "N_queryCX"},
                                                      {N_othername, "N_othername"},
                                                      {N_holdset, "N_holdset"},
                                                      {N_Rtime, "N_Rtime"},
                                                      {N9, "N9"},
                                                      {N_clear, "N_clear"},
                                                      {N_about, "N_about"},
                                                      {N_show, "N_show"},
                                                      {N7, "N7"}};
    for (const auto& [a, name] : names)
        a->setObjectName(QString::fromLatin1(name));

    connect(N_about, &QAction::triggered, this, &TFrmMain::N_aboutClick);
    connect(N_show, &QAction::triggered, this, &TFrmMain::N_showClick);
    connect(N7, &QAction::triggered, this, &TFrmMain::N7Click);
    connect(n_excel, &QAction::triggered, this, &TFrmMain::Excel2Click);
    connect(N_save, &QAction::triggered, this, &TFrmMain::SaveData);
    connect(N_queryF, &QAction::triggered, this, &TFrmMain::N_queryFClick);
    connect(N_othername, &QAction::triggered, this, &TFrmMain::N_othernameClick);
    connect(N_holdset, &QAction::triggered, this, &TFrmMain::N_holdsetClick);
    connect(N_Rtime, &QAction::triggered, this, &TFrmMain::N_RtimeClick);
    connect(N9, &QAction::triggered, this, &TFrmMain::N9Click);
    connect(N_clear, &QAction::triggered, this, &TFrmMain::N_clearClick);

    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setFixedHeight(56);
    // With the toggle entry hidden and the context menu blocked, the user cannot hide the tool
    // bar.
    ToolBar1->toggleViewAction()->setVisible(false);
    ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
    // A tool button does what its menu entry does, and is enabled with it.
    auto tool = [this](QAction* entry, const QString& caption, const QString& hint,
                       const QIcon& icon) {
        auto* a = new QAction(icon, caption, this);
        a->setToolTip(hint);
        // The initial state is copied because enabledChanged reports only later changes; this link
        // is also why disabling N_deal and N_queryCX at the end turns off their buttons.
        a->setEnabled(entry->isEnabled());
        connect(a, &QAction::triggered, entry, &QAction::trigger);
        connect(entry, &QAction::enabledChanged, a, &QAction::setEnabled);
        ToolBar1->addAction(a);
        // widgetForAction returns the button the tool bar made for the action; 91×52 fits inside
        // the 56-pixel bar.
        if (auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(a)))
            b->setFixedSize(91, 52);
        return a;
    };
    tb_save = tool(N_save, QStringLiteral("保存"), QStringLiteral("保存数据"), ToolIcons::save());
    tb_excel = tool(n_excel, QStringLiteral("导出EXCEL"), QStringLiteral("导出EXCEL"),
                    ToolIcons::spreadsheet());
    ToolBar1->addSeparator();
    tb_dealCX = tool(N_deal, QStringLiteral("测斜数据处理"), QStringLiteral("测斜数据处理"),
                     ToolIcons::processInclinometer());
    tb_queryCX =
        tool(N_queryCX, QStringLiteral("测斜数据查询"), QString(), ToolIcons::queryInclinometer());
    // The filter is parented to the button and is deleted with it.
    if (QWidget* button = ToolBar1->widgetForAction(tb_queryCX))
        button->installEventFilter(new NoToolTip(button));
    tb_queryF = tool(N_queryF, QStringLiteral("非测斜数据查询"), QStringLiteral("非测斜仪数据查询"),
                     ToolIcons::querySensors());
    ToolBar1->addSeparator();
    tb_OtherName = tool(N_othername, QStringLiteral("传感器别名设置"),
                        QStringLiteral("编号别名设置"), ToolIcons::aliasNames());
    tb_holdset = tool(N_holdset, QStringLiteral("测孔设置"), QStringLiteral("测孔设置"),
                      ToolIcons::boreholes());
    ToolBar1->addSeparator();
    tb_show =
        tool(N_show, QStringLiteral("使用说明"), QStringLiteral("使用说明"), ToolIcons::manual());

    // Entries whose windows or exchanges are not part of this build stay off.
    for (QAction* a : {N_deal, N_queryCX})
        a->setEnabled(false);
}

void TFrmMain::buildSelectionStrip() {
    Panel2 = new QWidget(this);
    Panel2->setFixedHeight(66);
    auto* row = new QHBoxLayout(Panel2);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    Label2 = new QLabel(QStringLiteral("仪器选择：  "), Panel2);
    // ComboBox2Change looks for 综合测斜仪 inside these texts, not for an exact match.
    ComboBox2 = makeBox(Panel2, 178, true,
                        {QStringLiteral("QLTV-5200综合测斜仪"),
                         QStringLiteral("QLTV-180RS综合测试仪"), QStringLiteral("信号自动记录盒")});
    Label3 = new QLabel(QStringLiteral("数据类型选择：    "), Panel2);
    ComboBox3 = makeBox(Panel2, 111, true, {QStringLiteral("非测斜数据"), kInclinometerData});
    Label1 = new QLabel(QStringLiteral("通讯口选择："), Panel2);
    ComboBox1 = makeBox(Panel2, 89, false, {});
    // The closed box is 89 pixels wide; the open list is at least 160 so longer port names show in
    // full.
    ComboBox1->view()->setMinimumWidth(160);
    Label5 = new QLabel(QStringLiteral("传感器："), Panel2);
    ComboBox5 = makeBox(Panel2, 137, true, {kSlidingProbe, kRuler});
    Label4 = new QLabel(QStringLiteral("L值"), Panel2);
    ComboBox4 = makeBox(Panel2, 41, true, {"1", "2", "4"});
    BitBtn1 = new QPushButton(QStringLiteral("下载数据"), Panel2);
    BitBtn1->setMinimumHeight(30);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmMain::BitBtn1Click);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label2, ComboBox2, Label3, ComboBox3, Label1, ComboBox1,
                                         Label5, ComboBox5, Label4, ComboBox4, BitBtn1})
        row->addWidget(w);
    row->addStretch(1);

    // Editable boxes take these as edit text, so instrument and data type start blank until
    // FormShow restores them.
    ComboBox2->setCurrentText(QString());
    ComboBox3->setCurrentText(QString());
    ComboBox5->setCurrentText(kSlidingProbe);
    ComboBox4->setCurrentText("2");
    ComboBox4->setEnabled(false); // its label stays enabled at start

    onUserChange(ComboBox2, this, [this] { ComboBox2Change(); });
    onUserChange(ComboBox3, this, [this] { ComboBox3Change(); });
    onUserChange(ComboBox5, this, [this] { ComboBox5Change(); });
}

void TFrmMain::buildGrid() {
    StringGrid2 = new StringGrid(this);
    // ActionsContextMenu makes the grid's right-click menu list the two actions added below.
    StringGrid2->setContextMenuPolicy(Qt::ActionsContextMenu);
    Excel2 = new QAction(QStringLiteral("生成Excel"), StringGrid2);
    N2 = new QAction(QStringLiteral("删除该行"), StringGrid2);
    StringGrid2->addAction(Excel2);
    StringGrid2->addAction(N2);
    // The pop-up entry and the n_excel menu entry run the same export.
    connect(Excel2, &QAction::triggered, this, &TFrmMain::Excel2Click);
    // Row deletion is left to GridSave, which receives the whole grid widget.
    connect(N2, &QAction::triggered, this, [this] { GridSave::N2Click(*StringGrid2); });
}

void TFrmMain::buildStatusBar() {
    const QString texts[3] = {QStringLiteral("仪器数据下载软件V1.3  2018-09-04"),
                              QStringLiteral("技术支持：仪器研发部  服务热线见仪器铭牌"),
                              QStringLiteral(" 最佳使用环境分辨率1440×900、真彩色32位")};
    const int widths[3] = {280, 450, 200};
    // Labels go left to right in array order, one per StatusPanels slot.
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(texts[i], this);
        // At least the classic widths; wider where this desktop's font needs it.
        StatusPanels[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(StatusPanels[i]);
    }
}
