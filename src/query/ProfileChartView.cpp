/*
 * Shows the image at its top left on white, and reports every pointer move (mouse tracking is on,
 * so no button is needed) and (-1, -1) on leaving.
 */
#include "query/ProfileChartView.h"

#include <QMouseEvent>
#include <QPainter>

ProfileChartView::ProfileChartView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void ProfileChartView::setPicture(const QImage& image) {
    picture_ = image;
    // The minimum size keeps a resizable scroll area from shrinking the view below the picture, so
    // a tall picture scrolls.
    setMinimumSize(image.size());
    update();
}

void ProfileChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!picture_.isNull())
        p.drawImage(0, 0, picture_);
}

void ProfileChartView::mouseMoveEvent(QMouseEvent* event) {
    emit pointerMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void ProfileChartView::leaveEvent(QEvent* event) {
    // Off the picture: a position outside every panel hides the read-out.
    emit pointerMoved(QPoint(-1, -1));
    QWidget::leaveEvent(event);
}
