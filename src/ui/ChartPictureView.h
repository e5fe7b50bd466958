#pragma once
// A drawn chart on screen: shows the picture at its top left on white and reports where the
// pointer is over it ((-1, -1) once it leaves), so that a window can put a read-out beside
// the pointer. A window may lay further widgets (boxes, a read-out label) over the picture as
// its children.
#include <QImage>
#include <QPoint>
#include <QWidget>

class ChartPictureView : public QWidget {
    Q_OBJECT
public:
    explicit ChartPictureView(QWidget* parent = nullptr);
    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& image);
    // The view grows to hold each picture; a view whose picture is drawn to the view's own
    // size, again at each resize, keeps the size its layout gives it instead.
    void setGrowsToPicture(bool grows) { growsToPicture_ = grows; }

signals:
    void pointerMoved(QPoint pos);
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
    bool growsToPicture_ = true;
};
