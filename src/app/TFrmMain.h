#pragma once
// The main window: the selections, the menu and tool bar, the download grid and
// the notice panel. It owns the settings file and the main database connection
// that the other windows borrow while they are open.
#include <QMainWindow>
#include <memory>
#include <optional>

#include "link/Exchange.h"
#include "ui/StringGrid.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolBar;
class QWidget;
class Database;
class SettingsFile;

class TFrmMain : public QMainWindow, public ExchangeHost {
    Q_OBJECT
public:
    // programFolder: where data.db, the settings file and the chart folder live; empty
    // means DataFolder::path(). It ends in '/'.
    explicit TFrmMain(const QString& programFolder = {}, QWidget* parent = nullptr);
    ~TFrmMain() override;

    QString ProgramFolder() const { return programFolder_; }
    SettingsFile& Settings() { return *settings_; }
    // The main connection; isOpen() is false when data.db could not be opened.
    Database& Db() { return *db_; }
    // The exchange with the instruments: DownloadKind, Comm1, Timer1, Timer2.
    Exchange& Link() { return *exchange_; }

    // Controls, named as the rest of the system refers to them.
    QToolBar* ToolBar1 = nullptr;
    QAction* tb_save = nullptr;
    QAction* tb_excel = nullptr;
    QAction* tb_dealCX = nullptr;
    QAction* tb_queryCX = nullptr;
    QAction* tb_queryF = nullptr;
    QAction* tb_OtherName = nullptr;
    QAction* tb_holdset = nullptr;
    QAction* tb_show = nullptr;

    QAction* N_save = nullptr;
    QAction* n_excel = nullptr;
    QAction* N_deal = nullptr;
    QAction* N_queryF = nullptr;
    QAction* N_queryCX = nullptr;
    QAction* N_othername = nullptr;
    QAction* N_holdset = nullptr;
    QAction* N_Rtime = nullptr;
    QAction* N9 = nullptr;
    QAction* N_clear = nullptr;
    QAction* N_about = nullptr;
    QAction* N_show = nullptr;
    QAction* N7 = nullptr;

    QWidget* Panel2 = nullptr;
    QLabel* Label2 = nullptr; // "仪器选择："
    QComboBox* ComboBox2 = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* ComboBox3 = nullptr;
    QLabel* Label1 = nullptr; // "通讯口选择："
    QComboBox* ComboBox1 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* ComboBox5 = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QPushButton* BitBtn1 = nullptr;

    StringGrid* StringGrid2 = nullptr;
    QAction* Excel2 = nullptr; // pop-up "生成Excel"
    QAction* N2 = nullptr;     // pop-up "删除该行"
    QLabel* Panel4 = nullptr;
    QLabel* StatusPanels[3] = {};

    // Long operations switch these off and on again.
    void showNotice(const QString& text);
    void hideNotice();

public slots:
    void ComboBox2Change();
    void ComboBox3Change();
    void ComboBox5Change();
    void N_aboutClick();
    void N_showClick();
    void N7Click();
    void Excel2Click();
    void SaveData();
    void N_queryFClick();
    void N_othernameClick();
    void N_holdsetClick();
    void BitBtn1Click();
    void readdata(int kind);
    void N_RtimeClick();
    void N9Click();
    void N_clearClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // ExchangeHost: how an exchange shows itself in this window.
    void exchangeBusy(const QString& waitText) override;
    void downloadSending() override;
    void exchangeProgress(const QString& text) override;
    Decode::DownloadContext downloadContext() override;
    void showRows(const Decode::Result& result) override;
    void exchangeIdle() override;
    void showMessage(const Decode::Notice& notice) override;
    void reportError(const QString& text) override;
    QDateTime now() override;
    // Asks for the record count; empty when cancelled or refused.
    std::optional<QString> askCount(const QString& label, const QString& defaultCount);

    void setBusyCursor(bool busy);
    // Tool bar, menu and selection strip: whatever could start another operation.
    void setControlsEnabled(bool enabled);
    void FormCreate();
    void FormShow();
    void buildMenuAndToolBar();
    void buildSelectionStrip();
    void buildGrid();
    void buildStatusBar();
    void placeNotice();
    // Enables a label and its box together.
    void rememberSelection(const QString& key, const QString& text);
    static void setPairEnabled(QLabel* label, QComboBox* box, bool enabled);

    QString programFolder_;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Exchange> exchange_;
    bool busyCursor_ = false;
    bool shown_ = false;
    bool settingsFailureShown_ = false;
};
