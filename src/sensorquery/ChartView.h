#pragma once
// The chart page's picture: shows the chart image at its top left and reports the mouse,
// so that the window can put the coordinate read-out beside it.
#include <QImage>
#include <QPoint>
#include <QWidget>

class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);
    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& image);

signals:
    // The mouse position over the view; (-1, -1) when it leaves.
    void mouseMoved(QPoint pos);
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
};
