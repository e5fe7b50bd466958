/*
 * Shows the picture unscaled at the top left and turns pointer moves, leaving and resizing into
 * signals. When the view grows to its pictures, setPicture also raises the minimum size to the
 * picture's size.
 */
#include "ui/ChartPictureView.h"

#include <QMouseEvent>
#include <QPainter>

ChartPictureView::ChartPictureView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    // Filling with the white Window colour paints whatever part of the widget the picture does not
    // cover.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void ChartPictureView::setPicture(const QImage& image) {
    picture_ = image;
    if (growsToPicture_)
        setMinimumSize(image.size());
    update();
}

void ChartPictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!picture_.isNull())
        p.drawImage(0, 0, picture_);
}

void ChartPictureView::mouseMoveEvent(QMouseEvent* event) {
    emit pointerMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void ChartPictureView::leaveEvent(QEvent* event) {
    // Off the picture: a position outside every panel hides the read-out.
    emit pointerMoved(QPoint(-1, -1));
    QWidget::leaveEvent(event);
}

void ChartPictureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit resized();
}
