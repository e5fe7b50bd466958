/*
 * Shows a held image unscaled at the top left on a white background, raises the widget's minimum
 * size to the image's, and emits pointerMoved with each pointer move and (-1, -1) on leaving.
 */
#include "monitoring/PictureView.h"

#include <QMouseEvent>
#include <QPainter>

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    // Mouse tracking makes moves report without a button held.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void PictureView::setPicture(const QImage& image) {
    picture_ = image;
    setMinimumSize(image.size());
    update();
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!picture_.isNull())
        p.drawImage(0, 0, picture_);
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    emit pointerMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void PictureView::leaveEvent(QEvent* event) {
    emit pointerMoved(QPoint(-1, -1));
    QWidget::leaveEvent(event);
}
