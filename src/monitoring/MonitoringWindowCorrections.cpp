// The monitoring window's checksum page, bias-shift page and the corrections it applies.
#include "common/NumberText.h"
#include "common/SettingsFile.h"
#include "common/Text.h"
#include "corrections/ApplySetting.h"
#include "corrections/CorrectionAuthor.h"
#include "monitoring/CorrectedSeries.h"
#include "monitoring/CorrectionsWindow.h"
#include "monitoring/MonitoringWindow.h"
#include "store/CorrectionStore.h"
#include "ui/Captions.h"
#include "ui/ChartPictureView.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/StringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace Monitoring;

namespace {

// Each view's minimum size is set from these; the checksum chart's scroll area is pinned to its
// width plus 24.
const QSize kChecksumSize(465, 620);
const QSize kBiasSize(465, 620);

// With widgetResizable set, the picture stretches to fill the area, and the minimum size set on
// the picture decides when scrolling starts.
QScrollArea* scrolled(QWidget* picture, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setWidget(picture);
    area->setWidgetResizable(true);
    return area;
}

// The trimmed text must parse as a finite number of at least zero, so "0" and " 12.5 " pass, while
// "", "-1" and unparsable text give nullopt.
std::optional<double> depthOf(const QString& text) {
    bool ok = false;
    const double v = Text::trimmed(text).toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0)
        return std::nullopt;
    return v;
}

} // namespace

// Lays out a column with the survey check list, the limit field and the save button, then the
// chart in a fixed-width scroll area, then the table taking the remaining stretch.
void MonitoringWindow::buildChecksumPage() {
    auto* page = new QWidget(pages_);
    page->setObjectName(QStringLiteral("checksumPage"));
    auto* row = new QHBoxLayout(page);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("测量："), page));
    checksumSurveyList_ = new QListWidget(page);
    checksumSurveyList_->setObjectName(QStringLiteral("checksumSurveyList"));
    checksumSurveyList_->setMaximumWidth(160);
    side->addWidget(checksumSurveyList_, 1);
    side->addWidget(new QLabel(QStringLiteral("异常限(倍参考标准差)："), page));
    checksumLimitEdit_ = new QLineEdit(page);
    checksumLimitEdit_->setObjectName(QStringLiteral("checksumLimitEdit"));
    checksumLimitEdit_->setMaximumWidth(160);
    side->addWidget(checksumLimitEdit_);
    saveChecksumLimitButton_ = new QPushButton(QStringLiteral("保存异常限"), page);
    saveChecksumLimitButton_->setObjectName(QStringLiteral("saveChecksumLimitButton"));
    side->addWidget(saveChecksumLimitButton_);
    row->addLayout(side);
    checksumView_ = new ChartPictureView;
    checksumView_->setObjectName(QStringLiteral("checksumView"));
    checksumView_->setMinimumSize(kChecksumSize);
    auto* chart = scrolled(checksumView_, page);
    chart->setMinimumWidth(kChecksumSize.width() + 24);
    chart->setMaximumWidth(kChecksumSize.width() + 24);
    row->addWidget(chart);
    checksumGrid_ = new StringGrid(page);
    checksumGrid_->setObjectName(QStringLiteral("checksumGrid"));
    const QStringList titles = checksumTitles();
    QList<int> widths;
    // Widths follow checksumTitles: number 40, time 120, verdict 80, and 76 for each statistic
    // column.
    for (int c = 0; c < titles.size(); ++c)
        widths << (c == 0 ? 40 : c == 1 ? 120 : c == 2 ? 80 : 76);
    checksumGrid_->setLayout(titles, widths);
    // Two rows until the first draw, the same floor drawChecksums keeps.
    checksumGrid_->setGridRowCount(2);
    row->addWidget(checksumGrid_, 1);
    pages_->addTab(page, QStringLiteral("校验和"));

    // itemChanged fires when a box is ticked or cleared, so each tick redraws the chart and table.
    // The redraw also resets the limit field to the saved limit, which drops any unsaved edit.
    connect(checksumSurveyList_, &QListWidget::itemChanged, this, [this] { drawChecksums(); });
    connect(saveChecksumLimitButton_, &QPushButton::clicked, this,
            &MonitoringWindow::onSaveChecksumLimit);
}

// A survey change refills the default stable range and re-estimates without dialogs. An axis
// change or the estimate button runs onEstimate, and the keep button stores the current estimate.
void MonitoringWindow::buildBiasPage() {
    auto* page = new QWidget(pages_);
    page->setObjectName(QStringLiteral("biasPage"));
    auto* row = new QHBoxLayout(page);
    auto* side = new QWidget(page);
    side->setMaximumWidth(300);
    auto* form = new QFormLayout(side);
    biasSurveyBox_ = new QComboBox(side);
    biasSurveyBox_->setObjectName(QStringLiteral("biasSurveyBox"));
    biasAxisBox_ = new QComboBox(side);
    biasAxisBox_->setObjectName(QStringLiteral("biasAxisBox"));
    // Item 0 must stay X, because estimateShown maps index 0 to X and any other index to Y.
    biasAxisBox_->addItems({axisText(CorrectionAxis::X), axisText(CorrectionAxis::Y)});
    stableTopEdit_ = new QLineEdit(side);
    stableTopEdit_->setObjectName(QStringLiteral("stableTopEdit"));
    stableBottomEdit_ = new QLineEdit(side);
    stableBottomEdit_->setObjectName(QStringLiteral("stableBottomEdit"));
    estimateButton_ = new QPushButton(QStringLiteral("估算"), side);
    estimateButton_->setObjectName(QStringLiteral("estimateButton"));
    estimateLabel_ = new QLabel(side);
    estimateLabel_->setObjectName(QStringLiteral("estimateLabel"));
    estimateLabel_->setWordWrap(true);
    correctionNoteEdit_ = new QLineEdit(side);
    correctionNoteEdit_->setObjectName(QStringLiteral("correctionNoteEdit"));
    keepCorrectionButton_ = new QPushButton(QStringLiteral("保存修正"), side);
    keepCorrectionButton_->setObjectName(QStringLiteral("keepCorrectionButton"));
    form->addRow(new QLabel(QStringLiteral("测量："), side), biasSurveyBox_);
    form->addRow(new QLabel(QStringLiteral("方向："), side), biasAxisBox_);
    form->addRow(new QLabel(QStringLiteral("稳定段顶(m)："), side), stableTopEdit_);
    form->addRow(new QLabel(QStringLiteral("稳定段底(m)："), side), stableBottomEdit_);
    form->addRow(QString(), estimateButton_);
    form->addRow(estimateLabel_);
    form->addRow(new QLabel(QStringLiteral("修正说明："), side), correctionNoteEdit_);
    form->addRow(QString(), keepCorrectionButton_);
    row->addWidget(side);
    biasView_ = new ChartPictureView;
    biasView_->setObjectName(QStringLiteral("biasView"));
    biasView_->setMinimumSize(kBiasSize);
    row->addWidget(scrolled(biasView_, page), 1);
    pages_->addTab(page, QStringLiteral("偏差修正"));

    connect(biasSurveyBox_, &QComboBox::currentIndexChanged, this,
            &MonitoringWindow::onBiasSurveyChanged);
    // Before a query, or with no survey chosen, nothing is estimated. After that, a bad range
    // still raises onEstimate's error dialog.
    connect(biasAxisBox_, &QComboBox::currentIndexChanged, this, [this] {
        if (queried_ && biasSurveyBox_->currentIndex() >= 0)
            onEstimate();
    });
    connect(estimateButton_, &QPushButton::clicked, this, &MonitoringWindow::onEstimate);
    connect(keepCorrectionButton_, &QPushButton::clicked, this,
            &MonitoringWindow::onKeepCorrection);
}

// ---------------------------------------------------------------- corrections applied

void MonitoringWindow::onApplyCorrections() {
    // Not remembering the choice is no reason not to follow it now.
    if (!Corrections::rememberApply(settings_, applyCorrectionsBox_->isChecked()))
        ErrorReport::show(settings_.lastError());
    // Without a query there is no series to rebuild; the choice has already gone to rememberApply.
    if (!queried_)
        return;
    rebuildShown();
    showSeries();
}

void MonitoringWindow::reloadCorrections() {
    // Re-reads the corrections in force for the queried hole and rebuilds the shown series, with
    // ErrorReport::guarded handling a store failure.
    ErrorReport::guarded([this] {
        corrections_ = CorrectionStore(db_).inForce(hole_);
        rebuildShown();
        showSeries();
    });
}

void MonitoringWindow::onOpenCorrections() {
    // Before a query, the hole comes from the trimmed hole box text; an empty text stops with a
    // message.
    const QString hole = queried_ ? hole_ : Text::trimmed(holeBox_->currentText());
    if (hole.isEmpty()) {
        Dialogs::get().info(QStringLiteral("请选择一个测孔!"), Caption::kInfo);
        return;
    }
    CorrectionsWindow list(db_, hole, this);
    // Only a queried window has a series the list's edits can change. The list is modal and lives
    // on the stack, so the connection ends with it.
    if (queried_)
        connect(&list, &CorrectionsWindow::correctionsChanged, this,
                &MonitoringWindow::reloadCorrections);
    list.exec();
}

// ---------------------------------------------------------------- checksums

void MonitoringWindow::drawChecksums() {
    // fillBiasSurveys adds one item per survey in series order, so item i stands for survey i.
    std::vector<int> chosen;
    for (int i = 0; i < checksumSurveyList_->count(); ++i)
        if (checksumSurveyList_->item(i)->checkState() == Qt::Checked)
            chosen.push_back(i);
    const Series curves = checksumCurves(measured_, checksums_, chosen);
    // checksumCurves has already kept only the reference and the chosen surveys, so every curve it
    // returns is drawn.
    std::vector<int> all(curves.surveys.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int(i);
    checksumView_->setPicture(DepthProfileChart::draw(
        DepthProfileChart::build(curves, all, DepthProfileChart::Kind::Checksum, {}),
        kChecksumSize));
    const QList<QStringList> rows = checksumRows(measured_, checksums_);
    // One row more than the data, and at least two: a reference and three surveys give four data
    // rows and a grid of five.
    checksumGrid_->setGridRowCount(std::max(2, int(rows.size()) + 1));
    checksumGrid_->grid().setDataRows(rows);
    checksumLimitEdit_->setText(levelText(checksumLimit_.sigmas));
}

QImage MonitoringWindow::checksumPicture() const {
    return checksumView_->picture();
}

// An empty outer value means unparsable text; an empty inner value means a blank field, which
// restores the default. A given value must be above zero, so "0" is refused and focus returns to
// the field.
void MonitoringWindow::onSaveChecksumLimit() {
    const auto v = parseLevel(checksumLimitEdit_->text());
    if (!v || (*v && **v <= 0)) {
        checksumLimitEdit_->setFocus();
        Dialogs::get().error(QStringLiteral("校验和异常限必须是大于0的数字，或者不填！"),
                             Caption::kError);
        return;
    }
    QString error;
    if (!writeChecksumLimit(settings_, *v, &error)) {
        ErrorReport::show(error);
        return;
    }
    // Read back rather than taken from the input, so a blank entry leaves the settings reader's
    // default in checksumLimit_.
    checksumLimit_ = readChecksumLimit(settings_);
    if (!queried_) {
        checksumLimitEdit_->setText(levelText(checksumLimit_.sigmas));
        return;
    }
    // Only the verdicts are recomputed, from statistics already loaded, with no database read.
    rejudge(checksums_, checksumLimit_);
    rebuildShown();
    showSeries();
}

// ---------------------------------------------------------------- bias shift

void MonitoringWindow::fillBiasSurveys() {
    {
        // Blocked so that clear and addItem do not fire onBiasSurveyChanged per change; it is
        // called once, after the blocker's scope ends.
        const QSignalBlocker quiet(biasSurveyBox_);
        biasSurveyBox_->clear();
        for (const Survey& s : measured_.surveys)
            biasSurveyBox_->addItem(timeText(s.time0) + u' ' + s.number0);
        {
            // Blocked because setCheckState emits itemChanged, which would redraw the checksums
            // for every item.
            const QSignalBlocker quietList(checksumSurveyList_);
            checksumSurveyList_->clear();
            const std::vector<int> chosen = DepthProfileChart::defaultSurveys(measured_);
            for (size_t i = 0; i < measured_.surveys.size(); ++i) {
                auto* item =
                    new QListWidgetItem(timeText(measured_.surveys[i].time0), checksumSurveyList_);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setForeground(lineColour(int(i) + 1));
                item->setCheckState(std::find(chosen.cbegin(), chosen.cend(), int(i)) !=
                                            chosen.cend()
                                        ? Qt::Checked
                                        : Qt::Unchecked);
            }
        }
        // The last survey is the one a lean shows in first.
        biasSurveyBox_->setCurrentIndex(int(measured_.surveys.size()) - 1);
    }
    onBiasSurveyChanged();
}

void MonitoringWindow::onBiasSurveyChanged() {
    // An old estimate belongs to the previous survey.
    estimate_.reset();
    estimateSurvey_ = -1;
    const int i = biasSurveyBox_->currentIndex();
    if (i < 0 || size_t(i) >= measured_.surveys.size()) {
        estimateLabel_->clear();
        stableTopEdit_->clear();
        stableBottomEdit_->clear();
        drawBias();
        return;
    }
    const StableRange range =
        BiasShift::defaultStableRange(profileOf(measured_.surveys[size_t(i)]));
    // The range is shown at two decimals, and estimateShown parses these texts back, so the
    // estimate uses the rounded depths.
    stableTopEdit_->setText(NumberText::fixed(range.top, 2));
    stableBottomEdit_->setText(NumberText::fixed(range.bottom, 2));
    // Quiet estimate: a shortage only shows in the label.
    estimateShown();
    drawBias();
}

void MonitoringWindow::onEstimate() {
    if (!haveData())
        return;
    const std::optional<double> top = depthOf(stableTopEdit_->text());
    const std::optional<double> bottom = depthOf(stableBottomEdit_->text());
    if (!top || !bottom) {
        (top ? stableBottomEdit_ : stableTopEdit_)->setFocus();
        Dialogs::get().error(QStringLiteral("稳定段深度必须是不小于0的数字！"), Caption::kError);
        return;
    }
    // estimateShown fills the label but draws nothing, so drawBias follows either way.
    if (!estimateShown())
        Dialogs::get().info(QStringLiteral("稳定段内的测点少于两个，无法估算修正值！"),
                            Caption::kInfo);
    drawBias();
}

// Estimates from the page's inputs, the measured values being what a new correction replaces;
// false when the range holds too few readings.
bool MonitoringWindow::estimateShown() {
    // Cleared first so a failed path leaves no estimate for drawBias or onKeepCorrection.
    estimate_.reset();
    estimateSurvey_ = -1;
    const int i = biasSurveyBox_->currentIndex();
    const std::optional<double> top = depthOf(stableTopEdit_->text());
    const std::optional<double> bottom = depthOf(stableBottomEdit_->text());
    if (i < 0 || size_t(i) >= measured_.surveys.size() || !top || !bottom) {
        estimateLabel_->clear();
        return false;
    }
    const CorrectionAxis axis =
        biasAxisBox_->currentIndex() == 0 ? CorrectionAxis::X : CorrectionAxis::Y;
    estimate_ = BiasShift::estimate(profileOf(measured_.surveys[size_t(i)]), axis,
                                    StableRange{*top, *bottom}.ordered());
    if (!estimate_) {
        estimateLabel_->setText(QStringLiteral("稳定段内的测点不足两个。"));
        return false;
    }
    // Set only on success, naming the survey that drawBias and onKeepCorrection read the estimate
    // against.
    estimateSurvey_ = i;
    // The first pair fills %1 and %2, the reading count fills %3, and the spreads fill %4 and %5.
    estimateLabel_->setText(
        QStringLiteral("建议修正：%1 方向每测段减去 %2 mm；稳定段 %3 个测点，起伏 %4 mm → %5 mm")
            .arg(axisText(axis), NumberText::fixed(estimate_->constant, 4))
            .arg(estimate_->readings)
            .arg(NumberText::fixed(estimate_->spreadBefore, 2),
                 NumberText::fixed(estimate_->spreadAfter, 2)));
    return true;
}

void MonitoringWindow::drawBias() {
    Series pair;
    pair.hole = measured_.hole;
    // The measured survey is paired with a copy passed through corrected() under one correction
    // built from the estimate. Without an estimate, the pair holds no surveys.
    if (estimate_ && estimateSurvey_ >= 0) {
        const Survey& s = measured_.surveys[size_t(estimateSurvey_)];
        Survey before = s;
        before.time0 = QStringLiteral("修正前 ") + timeText(s.time0);
        Correction c;
        c.number0 = s.number0;
        c.time0 = s.time0;
        c.axis = estimate_->axis;
        c.constant = estimate_->constant;
        Series one;
        one.surveys = {s};
        Survey after = corrected(one, {c}).surveys.front();
        after.time0 = QStringLiteral("修正后");
        pair.surveys = {std::move(before), std::move(after)};
    }
    DepthProfileChart::Data d =
        DepthProfileChart::build(pair, {0, 1}, DepthProfileChart::Kind::Cumulative, {});
    d.caption = QStringLiteral("偏差修正前后");
    biasView_->setPicture(DepthProfileChart::draw(d, kBiasSize));
}

QImage MonitoringWindow::biasPicture() const {
    return biasView_->picture();
}

void MonitoringWindow::onKeepCorrection() {
    if (!haveData())
        return;
    // Keeping needs an estimate that estimateShown has made.
    if (!estimate_ || estimateSurvey_ < 0) {
        Dialogs::get().info(QStringLiteral("请先估算修正值！"), Caption::kInfo);
        return;
    }
    const Survey& s = measured_.surveys[size_t(estimateSurvey_)];
    Correction c;
    c.holename = hole_;
    c.number0 = s.number0;
    c.time0 = s.time0;
    c.axis = estimate_->axis;
    c.constant = estimate_->constant;
    // Unlike the preview in drawBias, this correction also records the hole, stable range, author
    // and note.
    c.stableRange = estimate_->range;
    c.madeBy = Corrections::loginName();
    c.note = Text::trimmed(correctionNoteEdit_->text());
    // Storing and re-reading share one guarded block. On failure nothing below runs: the note
    // stays in its field and the shown series is left unchanged.
    const bool kept = ErrorReport::guarded([&] {
        CorrectionStore(db_).keep(c);
        corrections_ = CorrectionStore(db_).inForce(hole_);
    });
    if (!kept)
        return;
    correctionNoteEdit_->clear();
    rebuildShown();
    showSeries();
}
