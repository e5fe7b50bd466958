/*
 * Shows a chart image unscaled at the top left on white and turns mouse moves, leaving and
 * resizing into signals.
 */
#include "sensorquery/ChartView.h"

#include <QMouseEvent>
#include <QPainter>

ChartView::ChartView(QWidget* parent) : QWidget(parent) {
    // Tracking on: moves are reported even with no button held.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void ChartView::setPicture(const QImage& image) {
    picture_ = image;
    update();
}

void ChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!picture_.isNull())
        p.drawImage(0, 0, picture_);
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void ChartView::leaveEvent(QEvent* event) {
    // (-1, -1) lies outside the widget, marking that the mouse has gone.
    emit mouseMoved(QPoint(-1, -1));
    QWidget::leaveEvent(event);
}

void ChartView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    emit resized();
}
