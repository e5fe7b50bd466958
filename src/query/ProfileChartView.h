#pragma once
// The chart page's picture: shows the chart image at its top left, reports the pointer, and
// carries the reverse boxes and the read-out label as child widgets over the picture.
#include <QImage>
#include <QWidget>

class ProfileChartView : public QWidget {
    Q_OBJECT
public:
    explicit ProfileChartView(QWidget* parent = nullptr);
    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& image);

signals:
    void pointerMoved(QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage picture_;
};
