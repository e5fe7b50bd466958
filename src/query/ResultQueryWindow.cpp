#include "query/ResultQueryWindow.h"

#include "common/Clock.h"
#include "common/NaiveTime.h"
#include "common/SettingsFile.h"
#include "common/Text.h"
#include "corrections/ApplySetting.h"
#include "query/ProfileChartPage.h"
#include "query/RelativeCorrections.h"
#include "query/ResultQuery.h"
#include "query/ResultQueryForm.h"
#include "query/ResultsGrid.h"
#include "query/ZeroSurveyGroup.h"
#include "store/CorrectionStore.h"
#include "store/DbError.h"
#include "store/StoreTime.h"
#include "store/Transaction.h"
#include "ui/Captions.h"
#include "ui/ChartSave.h"
#include "ui/DatePicker.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/SheetExport.h"
#include "ui/StringGrid.h"
#include "ui/WindowBehaviour.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>

namespace {

const QString kChooseHole = QStringLiteral("请选择一个测孔!");

} // namespace

ResultQueryWindow::ResultQueryWindow(const QString& programFolder, SettingsFile& settings,
                                     QWidget* parent)
    : QDialog(parent), settings_(settings), programFolder_(programFolder) {
    if (!programFolder_.isEmpty() && !programFolder_.endsWith(u'/'))
        programFolder_ += u'/';
    setObjectName(QStringLiteral("TFrmQuery"));
    setWindowTitle(QStringLiteral("测斜数据查询"));
    resize(1041, 737);

    form_ = std::make_unique<ResultQueryForm>(this, settings_,
                                              [this] { return form_->holeBox->currentText(); });
    grid_ = new ResultsGrid(form_->grid, form_->saveAmendmentsTool, form_->deleteRowsTool, this);

    // Until data sets them, the pickers show the current date.
    const QDateTime now = NaiveTime::of(Clock::now());
    setPeriodFromCode(now.date(), now.date());
    form_->zeroGroup->setDateFromCode(now);

    // A file locked by another program is no reason not to open: the query can be made once
    // the file is free.
    if (!db_.open(programFolder_))
        reportNotOpen();
    form_->holeLabel->setText(QStringLiteral("测孔名称"));
    connectControls();
    WindowBehaviour::apply(this);
}

ResultQueryWindow::~ResultQueryWindow() = default;

void ResultQueryWindow::connectControls() {
    ResultQueryForm& f = *form_;
    connect(f.holeBox, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { onHoleChanged(text); });
    connect(f.zeroGroup, &ZeroSurveyGroup::holeMissing, this,
            [] { Dialogs::get().info(kChooseHole, Caption::kInfo); });
    connect(f.zeroGroup, &ZeroSurveyGroup::dayChosen, this,
            [this](const QDate& day) { onZeroDayChosen(day); });
    connect(f.zeroGroup->relativeButton(), &QPushButton::clicked, this,
            [this] { ErrorReport::guarded([this] { runRelative(); }); });
    connect(f.zeroGroup->relativeChartButton(), &QPushButton::clicked, this, [this] {
        ErrorReport::guarded([this] { runRelative(); });
        form_->pages->setCurrentWidget(form_->chartPage);
        form_->chartPage->showReverseBoxes();
    });
    connect(f.rawButton, &QPushButton::clicked, this,
            [this] { ErrorReport::guarded([this] { rawView(); }); });
    connect(f.queryButton, &QPushButton::clicked, this,
            [this] { ErrorReport::guarded([this] { runQuery(); }); });
    connect(f.chartButton, &QPushButton::clicked, this, [this] {
        ErrorReport::guarded([this] { runQuery(); });
        form_->pages->setCurrentWidget(form_->chartPage);
        form_->chartPage->showReverseBoxes();
    });
    connect(f.chartPage, &ProfileChartPage::reverseClicked, this,
            [this](int survey, ProfileChart::Axis axis) { onReverse(survey, axis); });
    connect(f.coordinatesTool, &QAction::triggered, this,
            [this] { setCoordinates(!form_->chartPage->coordinates()); });
    connect(f.coordinatesMenu, &QAction::triggered, this,
            [this] { setCoordinates(form_->coordinatesMenu->isChecked()); });
    connect(f.saveChartTool, &QAction::triggered, this,
            [this] { ErrorReport::guarded([this] { saveChartToFolder(); }); });
    connect(f.saveChartMenu, &QAction::triggered, this, [this] {
        ErrorReport::guarded([this] { form_->chartPage->saveTo(QDir::homePath()); });
    });
    connect(f.printChartMenu, &QAction::triggered, this, [this] { form_->chartPage->print(); });
    connect(f.monitoringMenu, &QAction::triggered, this, [this] {
        emit monitoringRequested(form_->holeBox->currentText(),
                                 QDateTime(form_->startPicker->date(), QTime(0, 0)),
                                 QDateTime(form_->endPicker->date(), QTime(23, 59, 59)));
    });
    connect(f.applyCorrectionsBox, &QCheckBox::toggled, this,
            [this](bool on) { onApplyCorrections(on); });
    connect(f.exportTool, &QAction::triggered, this, [this] { exportGrid(); });
    connect(f.saveAmendmentsTool, &QAction::triggered, this,
            [this] { ErrorReport::guarded([this] { saveAmendments(); }); });
    connect(f.deleteRowsTool, &QAction::triggered, this,
            [this] { ErrorReport::guarded([this] { deleteRows(); }); });
}

void ResultQueryWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        firstShow();
    }
}

void ResultQueryWindow::firstShow() {
    // The chart geometry is fixed now, from the size the page area has when the window first
    // appears; later resizing does not move the panels.
    if (QLayout* l = layout())
        l->activate();
    form_->chartPage->fixGeometry(form_->pages->size());
    form_->pages->setCurrentWidget(form_->dataPage);
    if (!db_.isOpen())
        return; // said when the window was made
    ErrorReport::guarded([this] {
        const QStringList holes = ResultQuery::holeNames(db_);
        {
            const QSignalBlocker quiet(form_->holeBox);
            form_->holeBox->addItems(holes);
            // Filling the list chooses nothing: the hole box stays empty.
            form_->holeBox->setCurrentIndex(-1);
            form_->holeBox->setEditText(QString());
        }
        // From the first survey's day to the last survey's day, both whole.
        if (const auto s = ResultQuery::span(db_))
            setPeriodFromCode(s->first.date(), s->last.date());
    });
}

bool ResultQueryWindow::databaseReady() {
    if (db_.isOpen())
        return true;
    if (db_.open(programFolder_))
        return true;
    reportNotOpen();
    return false;
}

void ResultQueryWindow::reportNotOpen() {
    ErrorReport::show(ErrorReport::notOpenText(db_));
}

const ProfileData& ResultQueryWindow::chartData() const {
    return form_->chartPage->data();
}

const QImage& ResultQueryWindow::chartPicture() const {
    return form_->chartPage->picture();
}

std::optional<QColor> ResultQueryWindow::rowColour(int gridRow) const {
    return grid_->rowColour(gridRow);
}

QString ResultQueryWindow::chartFolder() const {
    return programFolder_ + ChartSave::kFolderName;
}

void ResultQueryWindow::setPeriodFromCode(const QDate& first, const QDate& last) {
    form_->startPicker->setFromCode(first);
    form_->endPicker->setFromCode(last);
}

// ---------------------------------------------------------------- hole and zero survey

void ResultQueryWindow::onHoleChanged(const QString& text) {
    form_->zeroGroup->showStoredZero(text);
    // Typing a hole name is no reason to report a locked file at every key.
    if (!db_.isOpen())
        return;
    ErrorReport::guarded([&] {
        // A hole without results leaves the period as it is.
        if (const auto s = ResultQuery::span(db_, Text::trimmed(text)))
            setPeriodFromCode(s->first.date(), s->last.date());
    });
}

void ResultQueryWindow::onZeroDayChosen(const QDate& day) {
    if (!databaseReady())
        return;
    ErrorReport::guarded([&] {
        const QString hole = form_->holeBox->currentText();
        const QStringList times = ResultQuery::surveyTimesOfDay(db_, hole, day);
        if (times.isEmpty()) {
            Dialogs::get().info(QStringLiteral("测孔名为：") + hole +
                                    QStringLiteral(" 在此日期里没有数据！"),
                                Caption::kInfo);
            return;
        }
        form_->zeroGroup->offerTimes(times);
    });
}

// ---------------------------------------------------------------- results and relative view

bool ResultQueryWindow::queryInputsValid() {
    // The end date includes its whole day, so a period of one day is a period.
    if (form_->startPicker->date() > form_->endPicker->date()) {
        Dialogs::get().error(QStringLiteral("开始时间不能大于或等于结束时间！"), Caption::kError);
        return false;
    }
    if (Text::isBlankText(form_->holeBox->currentText())) {
        Dialogs::get().info(kChooseHole, Caption::kInfo);
        return false;
    }
    return true;
}

void ResultQueryWindow::runQuery() {
    // The tools change only when a query really runs: a grid still showing a relative view
    // must not become writable by a query that stopped at its checks.
    if (!queryInputsValid() || !databaseReady())
        return;
    form_->chartPage->dropReverseBoxes();
    const QString hole = form_->holeBox->currentText();
    const ResultQuery::Period period =
        ResultQuery::periodOf(form_->startPicker->date(), form_->endPicker->date());
    try {
        ResultQuery::TempView view = ResultQuery::readResults(db_, hole, period);
        const bool any = !view.rows.empty();
        grid_->showResults(view, false, hole, period);
        // A period without rows keeps the survey list and the chart as they were.
        if (any) {
            view.chart.hole = hole;
            form_->chartPage->show(std::move(view.chart));
        }
    } catch (const std::exception&) {
        grid_->fail();
        throw;
    }
    form_->pages->setCurrentWidget(form_->dataPage);
}

void ResultQueryWindow::runRelative() {
    // First, before any check: the relative view is never written back.
    grid_->lockTools();
    if (!queryInputsValid() || !databaseReady())
        return;
    const QString zeroTime = form_->zeroGroup->zeroTime();
    if (!StoreTime::canonical(Text::trimmed(zeroTime))) {
        Dialogs::get().error(QStringLiteral("零值时刻“%1”不是有效的时间，请重新选择零值时刻！")
                                 .arg(Text::trimmed(zeroTime)),
                             Caption::kError);
        return;
    }
    form_->chartPage->dropReverseBoxes();
    const QString hole = form_->holeBox->currentText();
    const ResultQuery::Period period =
        ResultQuery::periodOf(form_->startPicker->date(), form_->endPicker->date());
    try {
        // A zero survey that does not exist leaves grid and chart as they are.
        ResultQuery::RelativeResult r = ResultQuery::readRelative(db_, hole, period, zeroTime);
        if (r.outcome == ResultQuery::RelativeOutcome::NoZeroSurvey)
            return;
        ResultQuery::TempView& view = r.view;
        correct(view, hole);
        relativeZero_ = zeroTime;
        const bool any = !view.rows.empty();
        grid_->showResults(view, true, hole, period, form_->applyCorrectionsBox->isChecked());
        if (!any)
            return;
        view.chart.hole = hole;
        form_->chartPage->show(std::move(view.chart));
    } catch (const std::exception&) {
        grid_->fail();
        throw;
    }
    form_->pages->setCurrentWidget(form_->dataPage);
}

// ---------------------------------------------------------------- reversal

void ResultQueryWindow::onReverse(int survey, ProfileChart::Axis axis) {
    const ProfileData& chart = form_->chartPage->data();
    if (survey < 0 || size_t(survey) >= chart.surveys.size())
        return;
    const ProfileSurvey& s = chart.surveys[size_t(survey)];
    // Only this survey's cells and curve change; the rest of the grid and the survey list
    // stay as they are.
    std::vector<float> values = grid_->reverse(s.number0, s.time0, axis);
    if (values.size() == s.depths.size()) {
        form_->chartPage->setValues(survey, axis, std::move(values));
        return;
    }
    // Rows were deleted since the chart was drawn: the survey list is made anew from the rows
    // left, grid colours with it; the boxes follow the new list, each survey keeping its ticks.
    ProfileData left = ResultQuery::chartOf(grid_->rowsToSave());
    grid_->showColours(left);
    left.hole = grid_->hole();
    form_->chartPage->reshow(std::move(left));
}

// ---------------------------------------------------------------- corrections

void ResultQueryWindow::correct(ResultQuery::TempView& view, const QString& hole) {
    if (form_->applyCorrectionsBox->isChecked())
        RelativeCorrections::apply(view, CorrectionStore(db_).inForce(Text::trimmed(hole)));
}

void ResultQueryWindow::redisplayRelative() {
    const QString hole = grid_->hole();
    const ResultQuery::Period period = grid_->period();
    ResultQuery::RelativeResult r = ResultQuery::readRelative(db_, hole, period, relativeZero_);
    // A zero survey gone since, or no rows left, keeps what is shown, as every view does.
    if (r.outcome == ResultQuery::RelativeOutcome::NoZeroSurvey || r.view.rows.empty())
        return;
    ResultQuery::TempView& view = r.view;
    correct(view, hole);
    grid_->showResults(view, true, hole, period, form_->applyCorrectionsBox->isChecked());
    view.chart.hole = hole;
    form_->chartPage->reshow(std::move(view.chart));
    // The rows were read as computed; the surveys whose boxes stay ticked are reversed again,
    // which negates the corrected values as a reversal of the corrected view does.
    const ProfileData& shown = form_->chartPage->data();
    for (size_t i = 0; i < shown.surveys.size(); ++i)
        for (const ProfileChart::Axis axis : {ProfileChart::Axis::X, ProfileChart::Axis::Y})
            if (form_->chartPage->reversed(i, axis)) {
                const ProfileSurvey& s = shown.surveys[i];
                std::vector<float> values = grid_->reverse(s.number0, s.time0, axis);
                if (values.size() == s.depths.size())
                    form_->chartPage->setValues(int(i), axis, std::move(values));
            }
}

void ResultQueryWindow::onApplyCorrections(bool on) {
    // Not remembering the choice is no reason not to follow it now.
    if (!Corrections::rememberApply(settings_, on))
        ErrorReport::show(settings_.lastError());
    // Only the relative view is corrected: the results view shows md as stored, and is what
    // "保存修改" writes back.
    if (grid_->view() != ResultsGrid::View::Relative || !databaseReady())
        return;
    ErrorReport::guarded([this] {
        try {
            redisplayRelative();
        } catch (const std::exception&) {
            grid_->fail();
            throw;
        }
    });
}

// ---------------------------------------------------------------- read-out, chart saving

void ResultQueryWindow::setCoordinates(bool on) {
    form_->chartPage->setCoordinates(on);
    form_->coordinatesTool->setChecked(on);
    form_->coordinatesMenu->setChecked(on);
}

void ResultQueryWindow::saveChartToFolder() {
    const QString folder = chartFolder();
    if (ChartSave::makeFolder(folder))
        form_->chartPage->saveTo(folder);
}

// ---------------------------------------------------------------- raw view, deletion, saving

void ResultQueryWindow::rawView() {
    if (!databaseReady())
        return;
    form_->chartPage->dropReverseBoxes();
    form_->pages->setCurrentWidget(form_->dataPage);
    const ResultQuery::Period period =
        ResultQuery::periodOf(form_->startPicker->date(), form_->endPicker->date());
    const QString hole = form_->holeBox->currentText();
    const QStringList numbers =
        hole.isEmpty() ? QStringList() : ResultQuery::pointNumbersOf(settings_, hole);
    try {
        grid_->showRaw(ResultQuery::rawReadings(db_, settings_, numbers, period), period);
    } catch (const std::exception&) {
        grid_->fail();
        throw;
    }
}

void ResultQueryWindow::deleteRows() {
    if (!Dialogs::get().ask(QStringLiteral("确认要删除所选择的数据吗？"), QStringLiteral("确认")))
        return;
    const ResultsGrid::View view = grid_->view();
    // The empty grid of a newly opened window shows nothing to delete.
    if (view == ResultsGrid::View::Empty || !grid_->toolsOn() || !databaseReady())
        return;
    const auto [top, bottom] = grid_->selectedDataRows();
    if (bottom < top)
        return;
    // One transaction instead of a disk sync per row. A failure keeps the rows deleted before
    // it, as statements run one by one would; a row leaves the grid only once its deletion
    // is committed.
    std::vector<int> deleted;
    const auto blankDeleted = [&] {
        for (int r : deleted)
            grid_->blankRow(r);
    };
    Transaction tx(db_);
    try {
        for (int r = top; r <= bottom; ++r) {
            if (grid_->isBlank(r))
                continue;
            const QStringList cells = grid_->widget().grid().rowTexts(r);
            if (view == ResultsGrid::View::Raw)
                ResultQuery::deleteReading(db_, cells.value(2), cells.value(3), cells.value(5));
            else
                ResultQuery::deleteResultRow(db_, cells.mid(1, 11));
            deleted.push_back(r);
        }
    } catch (const DbError&) {
        tx.commit();
        blankDeleted();
        throw;
    }
    tx.commit();
    blankDeleted();
}

void ResultQueryWindow::saveAmendments() {
    switch (grid_->view()) {
    case ResultsGrid::View::Raw:
        Dialogs::get().info(
            QStringLiteral("原始数据的删除在删除时已经保存，没有其他修改需要保存！"),
            Caption::kNotice);
        return;
    case ResultsGrid::View::Results:
        // Only the rows of the query that filled the grid, as they were read: a grid that a
        // failed step left behind is never written back.
        if (!grid_->amendable() || !databaseReady())
            return;
        ResultQuery::saveAmendments(db_, grid_->hole(), grid_->period(), grid_->rowsToSave());
        break;
    case ResultsGrid::View::Relative:
        return;
    case ResultsGrid::View::Empty:
        break;
    }
    Dialogs::get().info(QStringLiteral("修改后的数据已保存！"), Caption::kNotice);
}

void ResultQueryWindow::exportGrid() {
    const StringGrid& grid = grid_->widget();
    SheetExport e;
    const int columns = grid.colCount();
    for (int r = 0; r < grid.gridRowCount(); ++r)
        e.rows << grid.grid().rowTexts(r);
    e.rowOffset = 2;
    e.trimCells = true;
    for (int c = 0; c < columns; ++c)
        e.columnFormat.insert(c, kSheetTextFormat);
    // Identifiers and times stay text; depths and displacements become numbers.
    const auto setFormat = [&e](int firstSheetColumn, int lastSheetColumn, const QString& f) {
        for (int c = firstSheetColumn; c <= lastSheetColumn; ++c)
            e.columnFormat.insert(c - 1, f);
    };
    if (grid_->resultView()) {
        setFormat(2, 6, kSheetTextFormat);
        setFormat(7, 14, kSheetGeneralFormat);
        // The corrections beside corrected values are text.
        if (grid_->corrected())
            setFormat(ResultsGrid::kResultColumns + 1, ResultsGrid::kResultColumns + 1,
                      kSheetTextFormat);
    } else {
        setFormat(2, 3, kSheetTextFormat);
        setFormat(4, 8, kSheetGeneralFormat);
    }
    e.title = QStringLiteral("测斜数据");
    exportToSpreadsheet(e);
}
