/*
 * Keeps the chart data behind the page and draws it lazily: show, reshow and setValues replace
 * chart_ and call draw, which only marks the picture stale unless the page is visible, and
 * showEvent or picture() then draw it at pictureSize_, which fixGeometry sets. Reverse boxes come
 * from per-axis pools that boxFor grows on demand. reverseX_ and reverseY_ hold the boxes in use,
 * index for index with chart_.surveys, and rebuildReverseBoxes_ tells show whether to lay them out
 * anew.
 */
#include "query/ProfileChartPage.h"

#include "ui/Captions.h"
#include "ui/ChartPictureView.h"
#include "ui/ChartSave.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {} // namespace

ProfileChartPage::ProfileChartPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cure"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    // A legend of more than one row makes the picture taller than the page: it scrolls.
    // The scroll bar is always there, so the picture's width never changes with it.
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_ = new ChartPictureView(scroll_);
    view_->setObjectName(QStringLiteral("Image1"));
    scroll_->setWidget(view_);
    v->addWidget(scroll_);
    // The label's parent is the picture view, so it moves in the same coordinates pointerMoved
    // reports and scrolls with the picture.
    readout_ = new QLabel(view_);
    readout_->setObjectName(QStringLiteral("Label4"));
    readout_->setStyleSheet(QStringLiteral("QLabel { color: red; background: transparent; }"));
    // Mouse events pass through the label, so a move over the read-out still reaches the view.
    readout_->setAttribute(Qt::WA_TransparentForMouseEvents);
    readout_->hide();
    connect(view_, &ChartPictureView::pointerMoved, this, &ProfileChartPage::onPointer);
}

// The page less the always-shown scroll bar, held to at least 100 × 150: an 800 × 600 page with a
// 17 px bar gives 783 × 600, and a 90 × 100 page gives 100 × 150.
void ProfileChartPage::fixGeometry(QSize pageSize) {
    pictureSize_ = pageSize;
    pictureSize_.rwidth() -= scroll_->verticalScrollBar()->sizeHint().width();
    pictureSize_ = QSize(std::max(pictureSize_.width(), 100), std::max(pictureSize_.height(), 150));
    QImage blank(pictureSize_, QImage::Format_RGB32);
    blank.fill(Qt::white);
    view_->setPicture(blank);
}

// Draws first when stale, so saving or printing gets the current chart even if the page was never
// shown.
const QImage& ProfileChartPage::picture() const {
    drawIfStale();
    return view_->picture();
}

void ProfileChartPage::show(ProfileData data) {
    chart_ = std::move(data);
    draw();
    if (rebuildReverseBoxes_)
        createReverseBoxes();
}

void ProfileChartPage::reshow(ProfileData data) {
    // Ticks are kept by survey (number0 and time0 joined by U+001F), not by position, because the
    // new list may drop or reorder surveys; a survey not found gets both boxes unticked.
    QHash<QString, std::pair<bool, bool>> ticks; // survey -> (X ticked, Y ticked)
    bool visible = false;
    for (size_t i = 0; i < chart_.surveys.size() && i < reverseX_.size(); ++i) {
        const ProfileSurvey& s = chart_.surveys[i];
        ticks.insert(s.number0 + QChar(0x1f) + s.time0,
                     {reverseX_[i]->isChecked(), reverseY_[i]->isChecked()});
        visible = visible || !reverseX_[i]->isHidden();
    }
    const bool hadBoxes = !reverseX_.empty();
    dropReverseBoxes();
    show(std::move(data));
    // dropReverseBoxes set the rebuild flag, so show() has made one box pair per new survey, and
    // the loop below stays in range; without old boxes there is nothing to carry over, and the new
    // boxes stay hidden.
    if (!hadBoxes)
        return;
    for (size_t i = 0; i < chart_.surveys.size(); ++i) {
        const ProfileSurvey& s = chart_.surveys[i];
        const auto [x, y] = ticks.value(s.number0 + QChar(0x1f) + s.time0, {false, false});
        reverseX_[i]->setChecked(x);
        reverseY_[i]->setChecked(y);
    }
    if (visible)
        showReverseBoxes();
}

void ProfileChartPage::draw() {
    // stale_ is set even when drawing at once, so drawIfStale is the one drawing path.
    stale_ = true;
    if (isVisible())
        drawIfStale();
}

void ProfileChartPage::drawIfStale() const {
    if (!stale_)
        return;
    // Cleared before drawing; the method is const so that picture() can call it, hence stale_ is
    // mutable.
    stale_ = false;
    view_->setPicture(ProfileChart::draw(chart_, pictureSize_));
}

void ProfileChartPage::showEvent(QShowEvent* event) {
    drawIfStale();
    QWidget::showEvent(event);
}

void ProfileChartPage::dropReverseBoxes() {
    // The boxes stay in poolX_ and poolY_, hidden and unticked, for reuse; only the lists in use
    // are emptied.
    for (std::vector<QCheckBox*>* boxes : {&reverseX_, &reverseY_}) {
        for (QCheckBox* b : *boxes) {
            b->hide();
            b->setChecked(false);
        }
        boxes->clear();
    }
    rebuildReverseBoxes_ = true;
}

QCheckBox* ProfileChartPage::boxFor(size_t index, ProfileChart::Axis axis) {
    const bool isX = axis == ProfileChart::Axis::X;
    std::vector<QCheckBox*>& pool = isX ? poolX_ : poolY_;
    while (pool.size() <= index) {
        const int i = int(pool.size());
        auto* box = new QCheckBox(isX ? QStringLiteral("X反向") : QStringLiteral("Y反向"), view_);
        box->setObjectName(QStringLiteral("%1%2").arg(isX ? "reverseX" : "reverseY").arg(i));
        box->setAutoFillBackground(true);
        box->hide();
        // The lambda captures the pool position, which equals the survey index because
        // createReverseBoxes asks for box i for survey i; clicked, unlike toggled, does not fire
        // on the setChecked calls here and in reshow.
        connect(box, &QCheckBox::clicked, this, [this, i, axis] { emit reverseClicked(i, axis); });
        pool.push_back(box);
    }
    return pool[index];
}

void ProfileChartPage::createReverseBoxes() {
    for (size_t i = 0; i < chart_.surveys.size(); ++i) {
        QPalette palette = view_->palette();
        palette.setColor(QPalette::WindowText, chart_.surveys[i].colour);
        palette.setColor(QPalette::Window, Qt::white);
        for (const ProfileChart::Axis axis : {ProfileChart::Axis::X, ProfileChart::Axis::Y}) {
            QCheckBox* box = boxFor(i, axis);
            box->setGeometry(ProfileChart::reverseBoxRect(int(i), axis, pictureSize_));
            box->setPalette(palette);
            // A pooled box may still carry an earlier chart's tick. Boxes are not shown here;
            // showReverseBoxes does that.
            box->setChecked(false);
            (axis == ProfileChart::Axis::X ? reverseX_ : reverseY_).push_back(box);
        }
    }
    // The Y boxes overlap the wide X boxes; they stay on top so both can be clicked.
    for (QCheckBox* b : reverseY_)
        b->raise();
    rebuildReverseBoxes_ = false;
}

void ProfileChartPage::showReverseBoxes() {
    for (const std::vector<QCheckBox*>* boxes : {&reverseX_, &reverseY_})
        for (QCheckBox* b : *boxes)
            b->show();
}

void ProfileChartPage::setValues(int survey, ProfileChart::Axis axis, std::vector<float> values) {
    if (survey < 0 || size_t(survey) >= chart_.surveys.size())
        return;
    ProfileSurvey& s = chart_.surveys[size_t(survey)];
    (axis == ProfileChart::Axis::X ? s.xs : s.ys) = std::move(values);
    draw();
}

void ProfileChartPage::setCoordinates(bool on) {
    showCoordinates_ = on;
    if (!on)
        readout_->hide();
}

void ProfileChartPage::onPointer(QPoint pos) {
    // Hidden first, so that a move off the panels, a move with the read-out off, or the (-1, -1)
    // sent on leaving all leave it hidden.
    readout_->hide();
    if (!showCoordinates_)
        return;
    const std::optional<QString> text = ProfileChart::readout(chart_, pictureSize_, pos);
    if (!text)
        return;
    readout_->setText(*text);
    readout_->adjustSize();
    readout_->move(ProfileChart::readoutLeft(pos.x(), readout_->width(), pictureSize_.width()),
                   pos.y() - 14);
    readout_->show();
}

void ProfileChartPage::saveTo(const QString& startFolder) {
    ChartSave::save(picture(), startFolder, QStringLiteral("保存成功!"), Caption::kNotice);
}

void ProfileChartPage::print() {
    ChartSave::print(picture());
}

bool ProfileChartPage::reversed(size_t survey, ProfileChart::Axis axis) const {
    const std::vector<QCheckBox*>& boxes = axis == ProfileChart::Axis::X ? reverseX_ : reverseY_;
    // False for a survey beyond the boxes in use, so with no boxes every survey counts as not
    // reversed.
    return survey < boxes.size() && boxes[survey]->isChecked();
}
