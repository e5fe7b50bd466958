#pragma once
// The window that chooses the store: the SQLite file of the data folder or a PostgreSQL
// server, with the keys of the settings file's section "数据库". It tests a connection
// before anything is saved and says what failed. Passwords are never asked for: the hint
// tells where libpq finds them. Saving writes the section; the caller then reconnects.
#include "store/StoreConfig.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class SettingsFile;

class StoreSettingsWindow : public QDialog {
    Q_OBJECT
public:
    // programFolder: where the SQLite store keeps data.db.
    StoreSettingsWindow(SettingsFile& settings, const QString& programFolder,
                        QWidget* parent = nullptr);

    // The settings as the boxes show them now.
    StoreConfig config() const;

private slots:
    void onKindChanged();
    void onTest();
    void onSave();

private:
    void showConfig(const StoreConfig& config);

    SettingsFile& settings_;
    QString programFolder_;

    QComboBox* kindBox = nullptr;
    QLineEdit* hostEdit = nullptr;
    QSpinBox* portBox = nullptr;
    QLineEdit* databaseEdit = nullptr;
    QLineEdit* userEdit = nullptr;
    QComboBox* sslBox = nullptr;
    QLabel* hint = nullptr;
    QPushButton* testButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
