#pragma once
// The chart page "cure" of the result query window: the profile chart picture in a scroll
// area, the reverse boxes under the legend, the coordinate read-out, and saving and printing
// the picture. The window gives it the surveys to draw and hears which box was clicked.
#include "query/ProfileChart.h"

#include <QImage>
#include <QSize>
#include <QWidget>
#include <vector>

class QCheckBox;
class QLabel;
class QScrollArea;
class ChartPictureView;

class ProfileChartPage : public QWidget {
    Q_OBJECT
public:
    explicit ProfileChartPage(QWidget* parent);

    // Fixes the chart geometry from the size of the page area when the window first
    // appears; later resizing does not move the panels.
    void fixGeometry(QSize pageSize);

    const ProfileData& data() const { return chart_; }
    const QImage& picture() const;

    // Draws the surveys; makes new reverse boxes when the last query asked for them.
    void show(ProfileData data);
    // A new query starts: the boxes of the previous chart go, the next drawing makes new ones.
    void dropReverseBoxes();
    void showReverseBoxes();
    // The surveys made again in the middle of a view (rows were deleted under the chart): the
    // boxes are made anew from the new list, each keeping the tick of its survey.
    void reshow(ProfileData data);
    // One survey's X or Y values changed (a reversal): redraw, keeping the boxes.
    void setValues(int survey, ProfileChart::Axis axis, std::vector<float> values);

    // Whether the box of a survey shown reverses its X (or Y) values; false without boxes.
    bool reversed(size_t survey, ProfileChart::Axis axis) const;

    bool coordinates() const { return showCoordinates_; }
    void setCoordinates(bool on);

    // Saving and printing the picture; messages through Dialogs.
    void saveTo(const QString& startFolder);
    void print();

signals:
    void reverseClicked(int survey, ProfileChart::Axis axis);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Draws now when the page shows, else when it is next shown or its picture is asked for.
    void draw();
    void drawIfStale() const;
    void createReverseBoxes();
    QCheckBox* boxFor(size_t index, ProfileChart::Axis axis);
    void onPointer(QPoint pos);

    QScrollArea* scroll_;
    ChartPictureView* view_;
    QLabel* readout_;
    ProfileData chart_;
    QSize pictureSize_;
    // The boxes of the surveys shown; the pool keeps made boxes for the next chart, since
    // making hundreds of them at every query costs more than the query itself.
    std::vector<QCheckBox*> reverseX_;
    std::vector<QCheckBox*> reverseY_;
    std::vector<QCheckBox*> poolX_;
    std::vector<QCheckBox*> poolY_;
    bool rebuildReverseBoxes_ = true;
    bool showCoordinates_ = false;
    // The picture does not show chart_ yet: a query fills the chart behind the table page,
    // and drawing two hundred surveys nobody looks at yet is a fifth of the query's time.
    mutable bool stale_ = false;
};
