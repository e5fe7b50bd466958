#pragma once
// A chart picture on screen: shows the image at its top left and reports where the pointer
// is over it (outside it as (-1, -1)).
#include <QImage>
#include <QWidget>

class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);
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
