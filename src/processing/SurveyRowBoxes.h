#pragma once
// The per-row boxes of the survey list: a partner box over one column and a borehole box over
// another, for every data row. Only the rows in view have widgets; they are rebound to other
// rows as the list scrolls, so a list of thousands of surveys costs a screenful of widgets.
// What each row's boxes hold lives here, row by row, whether the row is in view or not.
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class QComboBox;
class QLineEdit;
class StringGrid;

class SurveyRowBoxes : public QObject {
    Q_OBJECT
public:
    struct Row {
        QString partner;  // text of the partner box
        QString accepted; // text of the partner box after the last accepted entry
        int holeIndex = -1;
        bool enabled = true;
    };

    // The widgets carry these object names.
    static inline const char* kPartnerName = "myedit";
    static inline const char* kHoleName = "mycombo";

    SurveyRowBoxes(StringGrid* grid, int partnerColumn, int holeColumn);

    // Discards every row's boxes and makes fresh empty ones for grid rows 1..rowCount.
    void reset(int rowCount, const QStringList& holeNames);
    int rowCount() const { return int(rows_.size()); }
    // Grid row 1..rowCount().
    Row& row(int gridRow) { return rows_[size_t(gridRow - 1)]; }
    const Row& row(int gridRow) const { return rows_[size_t(gridRow - 1)]; }
    const QStringList& holeNames() const { return holeNames_; }
    QString holeNameOf(int gridRow) const;

    // Shows the rows' state in the widgets in view and places them over their rows.
    void refresh();

    // The widget over a row; nullptr while the row is not in view.
    QLineEdit* partnerBoxAt(int gridRow) const;
    QComboBox* holeBoxAt(int gridRow) const;

signals:
    // Enter pressed in a row's partner box, or the box left.
    void partnerEntered(int gridRow);
    // The user chose another borehole in a row's box.
    void holeNameChosen(int gridRow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Boxes {
        QLineEdit* partner = nullptr;
        QComboBox* hole = nullptr;
        int row = 0; // 0: not bound
    };
    Boxes& boxesFor(size_t index);
    void onScrolled();
    int rowOf(const QObject* widget) const;

    StringGrid* grid_;
    QWidget* viewport_ = nullptr;
    int partnerColumn_;
    int holeColumn_;
    QStringList holeNames_;
    std::vector<Row> rows_;
    std::vector<Boxes> boxes_;
    bool binding_ = false;
};
