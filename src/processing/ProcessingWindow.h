#pragma once
// The processing window "数据处理": lists the inclinometer surveys of a period (optionally of
// one borehole), lets the user pair each survey with its 180° pass and give the pair a
// borehole, computes the pairs into table md, and opens the raw readings of a survey for
// review. It opens its own connection to the program folder's database and borrows the main
// window's settings file; the main window creates it per opening and shows it modally.
#include "processing/PairComputation.h"
#include "processing/SurveyList.h"
#include "store/Database.h"

#include <QDialog>
#include <vector>

class QComboBox;
class DatePicker;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QToolButton;
class RawReadingPanel;
class SettingsFile;
class StringGrid;
class SurveyRowBoxes;

class ProcessingWindow : public QDialog {
    Q_OBJECT
public:
    // programFolder holds data.db (and ends in '/' or not).
    ProcessingWindow(const QString& programFolder, SettingsFile& settings,
                     QWidget* parent = nullptr);
    ~ProcessingWindow() override;

    // The window's own connection.
    Database& database() { return db_; }

    // The boxes of a data row (1-based grid row), scrolled into view first: the widgets exist
    // only for rows in view.
    QLineEdit* partnerBox(int row);
    QComboBox* holeNameBox(int row);
    // What a row's boxes hold, without scrolling.
    QString partnerText(int row) const;
    QString holeNameOf(int row) const;
    bool rowBoxesEnabled(int row) const;
    // The raw reading panel.
    RawReadingPanel& rawPanel() { return *rawPanel_; }

    // Escape and closing the window: marks still open in the raw panel are not dropped
    // without asking.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onBoreholeChanged(const QString& text);
    void onConfirm();
    void onShowPairing();
    void onPartnerEntered(int row);
    void onHoleNameChosen(int row);
    void onComputeVertical();
    void onComputeProfile();
    void onSurveyDoubleClicked(const QModelIndex& index);
    void onRawPanelClosed(bool changed);

private:
    void buildPeriodBox(QWidget* parent);
    void layOutList();
    void openWindow();
    void listSurveys();
    void fitTextColumns();
    void checkPartner(int row);
    // The number a partner box holds when it names a data row, else 0.
    int partnerRow(int row) const;
    void compute(PairComputation::Mode mode);
    void giveBack();
    void placeNotice();
    void rejectPartner(int row, const QString& text);

    Database db_;
    SettingsFile& settings_;
    bool opened_ = false;
    bool checking_ = false;

    QWidget* mainPanel_ = nullptr;
    QComboBox* boreholeBox_ = nullptr;
    DatePicker* startPicker_ = nullptr;
    DatePicker* endPicker_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
    QToolButton* pairingButton_ = nullptr;
    QWidget* listArea_ = nullptr;
    StringGrid* surveyGrid_ = nullptr;
    SurveyRowBoxes* rowBoxes_ = nullptr;
    QPushButton* profileButton_ = nullptr;
    QPushButton* verticalButton_ = nullptr;
    QLabel* notice_ = nullptr;
    RawReadingPanel* rawPanel_ = nullptr;

    std::vector<SurveyList::Survey> surveys_; // index = grid row - 1
};
