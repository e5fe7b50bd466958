/*
 * Edits the store settings in a modal dialog. The boxes are filled from StoreConfig::read,
 * config() gathers them back into a StoreConfig with trimmed texts, and that same config is what
 * the test button hands to ConnectionProbe and the save button writes. The server boxes are
 * enabled only while PostgreSQL is the chosen kind, and the dialog closes with accept only after
 * the settings were written.
 */
#include "storesettings/StoreSettingsWindow.h"

#include "common/SettingsFile.h"
#include "storesettings/ConnectionProbe.h"
#include "ui/Captions.h"
#include "ui/Dialogs.h"
#include "ui/WindowBehaviour.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The wait cursor for as long as a connection attempt runs.
class WaitCursor {
public:
    // The cursor is restored in the destructor, so it comes back even when the probe leaves by an
    // exception.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QPushButton* makeButton(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // With autoDefault off, pressing Enter in an edit box does not press one of these buttons on
    // its own, such as the connection test.
    b->setAutoDefault(false);
    return b;
}

} // namespace

StoreSettingsWindow::StoreSettingsWindow(SettingsFile& settings, const QString& programFolder,
                                         QWidget* parent)
    : QDialog(parent), settings_(settings), programFolder_(programFolder) {
    setWindowTitle(QStringLiteral("数据库设置"));
    setModal(true);

    kindBox = new QComboBox(this);
    kindBox->setObjectName(QStringLiteral("kindBox"));
    // Index 0 is SQLite and index 1 PostgreSQL; showConfig, config() and onKindChanged all rely on
    // this order.
    kindBox->addItems({StoreSettings::kSqlite, StoreSettings::kPostgres});
    hostEdit = new QLineEdit(this);
    hostEdit->setObjectName(QStringLiteral("hostEdit"));
    portBox = new QSpinBox(this);
    portBox->setObjectName(QStringLiteral("portBox"));
    // A stored port outside this range shows clamped to it by the spin box and is saved clamped.
    portBox->setRange(1, 65535);
    databaseEdit = new QLineEdit(this);
    databaseEdit->setObjectName(QStringLiteral("databaseEdit"));
    userEdit = new QLineEdit(this);
    userEdit->setObjectName(QStringLiteral("userEdit"));
    sslBox = new QComboBox(this);
    sslBox->setObjectName(QStringLiteral("sslBox"));
    sslBox->addItems(StoreConfig::sslModes());

    auto* form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("类型："), this), kindBox);
    form->addRow(new QLabel(QStringLiteral("主机："), this), hostEdit);
    form->addRow(new QLabel(QStringLiteral("端口："), this), portBox);
    form->addRow(new QLabel(QStringLiteral("数据库名："), this), databaseEdit);
    form->addRow(new QLabel(QStringLiteral("用户："), this), userEdit);
    form->addRow(new QLabel(QStringLiteral("加密："), this), sslBox);

    hint = new QLabel(
        QStringLiteral(
            "类型为 SQLite 时，数据保存在数据文件夹中的 data.db，不需要其他设置。\n"
            "类型为 PostgreSQL 时，所有计算机共用服务器上的数据库。主机可以是主机名、IP 地址或本机"
            "套接字所在的文件夹；数据库名和用户为空时使用当前系统用户名。\n"
            "密码不保存在设置文件中。服务器要求密码时，请把密码写在主文件夹的密码文件 ~/.pgpass 中"
            "（每行 主机:端口:数据库名:用户:密码，文件权限 600），或在服务文件 pg_service.conf 中"
            "设置服务，或设置环境变量 PGPASSWORD。"),
        this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    hint->setTextInteractionFlags(Qt::TextSelectableByMouse);

    testButton = makeButton(QStringLiteral("测试连接"), "testButton", this);
    saveButton = makeButton(QStringLiteral("保存"), "saveButton", this);
    cancelButton = makeButton(QStringLiteral("取消"), "cancelButton", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(testButton);
    buttons->addStretch(1);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    // The width is fixed, and the height is what the layout needs with the hint wrapped.
    resize(460, sizeHint().height());

    // Filled before the signals are connected, so loading does not go through onKindChanged by the
    // signal; showConfig calls it itself.
    showConfig(StoreConfig::read(settings_));

    connect(kindBox, &QComboBox::currentIndexChanged, this, &StoreSettingsWindow::onKindChanged);
    connect(testButton, &QPushButton::clicked, this, &StoreSettingsWindow::onTest);
    connect(saveButton, &QPushButton::clicked, this, &StoreSettingsWindow::onSave);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    WindowBehaviour::apply(this);
}

void StoreSettingsWindow::showConfig(const StoreConfig& config) {
    kindBox->setCurrentIndex(config.isServer() ? 1 : 0);
    hostEdit->setText(config.host);
    portBox->setValue(config.port);
    databaseEdit->setText(config.databaseName);
    userEdit->setText(config.user);
    // A mode not in the list gives indexOf -1, which max turns into the first mode, so an unknown
    // stored mode shows and saves as the first one.
    sslBox->setCurrentIndex(std::max(0, int(StoreConfig::sslModes().indexOf(config.sslMode))));
    onKindChanged();
}

StoreConfig StoreSettingsWindow::config() const {
    StoreConfig c;
    // Any index other than 1 is taken as SQLite.
    c.kind = kindBox->currentIndex() == 1 ? StoreConfig::Kind::Postgres : StoreConfig::Kind::Sqlite;
    c.host = hostEdit->text().trimmed();
    c.port = portBox->value();
    c.databaseName = databaseEdit->text().trimmed();
    c.user = userEdit->text().trimmed();
    // The mode is kept as its text, the same form showConfig looks up.
    c.sslMode = sslBox->currentText();
    return c;
}

void StoreSettingsWindow::onKindChanged() {
    // The server's boxes keep their texts while the file is chosen: switching back finds
    // them as they were.
    const bool server = kindBox->currentIndex() == 1;
    for (QWidget* w : {static_cast<QWidget*>(hostEdit), static_cast<QWidget*>(portBox),
                       static_cast<QWidget*>(databaseEdit), static_cast<QWidget*>(userEdit),
                       static_cast<QWidget*>(sslBox)})
        w->setEnabled(server);
}

void StoreSettingsWindow::onTest() {
    ConnectionProbe::Verdict verdict;
    {
        const WaitCursor wait;
        // The probe runs on the dialog's thread, so the window does not answer until the
        // connection attempt ends.
        verdict = ConnectionProbe(programFolder_).run(config());
    }
    if (verdict.usable) {
        Dialogs::get().info(verdict.text, QStringLiteral("成功提示"));
        return;
    }
    QString text = verdict.text;
    // The database's own text goes on a line of its own below the user's words.
    if (!verdict.detail.isEmpty())
        text += u'\n' + verdict.detail;
    Dialogs::get().error(text, Caption::kFailure);
}

void StoreSettingsWindow::onSave() {
    // Saving does not run the probe, so settings that cannot connect are written as given; on a
    // failed write the dialog stays open with the settings file's error.
    if (!config().write(settings_)) {
        Dialogs::get().error(settings_.lastError(), Caption::kError);
        return;
    }
    accept();
}
