/*
 * Edits one section of the settings file as a grid of number and name pairs: sensor names in one
 * mode, borehole names in the other. The constructor lays out the grid and three buttons,
 * initialise() sets the columns and numbers the rows, and the first show loads the section. Save
 * and clear replace only the first shownEntries_ entries of the section, so entries the grid could
 * not hold survive. A borehole save also rewrites table ma inside one transaction that commits
 * only after the section is written. Export hands the whole grid to the spreadsheet export.
 */
#include "AliasWindow.h"

#include "common/SettingsFile.h"
#include "common/Text.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "ui/Captions.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/SheetExport.h"
#include "ui/WindowBehaviour.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {
const QString kSensorSection = QStringLiteral("传感器名称");
const QString kBoreholeSection = QStringLiteral("测孔名称");

// Keys as the settings file writes them: a key typed twice is one entry.
qsizetype distinctKeys(const QList<QPair<QString, QString>>& entries) {
    // Keys that foldKey maps to the same text count once. The count matches the lines
    // replaceSection leaves, not the rows typed.
    QSet<QString> keys;
    for (const auto& entry : entries)
        keys.insert(Text::foldKey(entry.first));
    return keys.size();
}
} // namespace

AliasWindow::AliasWindow(Mode mode, Database& db, SettingsFile& settings, QWidget* parent)
    : QDialog(parent), mode_(mode), db_(db), settings_(settings) {
    setModal(true);
    resize(346, 512);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    nameGrid = new StringGrid(this);
    nameGrid->setObjectName(QStringLiteral("StringGrid1"));
    layout->addWidget(nameGrid, 1);

    auto* bar = new QWidget(this);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(8, 6, 8, 6);
    saveButton = new QPushButton(QStringLiteral("保存"), bar);
    clearButton = new QPushButton(QStringLiteral("清空"), bar);
    exportButton = new QPushButton(QStringLiteral("导出"), bar);
    saveButton->setObjectName(QStringLiteral("BitBtn1"));
    clearButton->setObjectName(QStringLiteral("BitBtn2"));
    exportButton->setObjectName(QStringLiteral("Button1"));
    for (QPushButton* b : {saveButton, clearButton, exportButton})
        buttons->addWidget(b);
    layout->addWidget(bar);

    connect(saveButton, &QPushButton::clicked, this, &AliasWindow::onSave);
    connect(clearButton, &QPushButton::clicked, this, &AliasWindow::onClear);
    connect(exportButton, &QPushButton::clicked, this, &AliasWindow::onExport);

    // Columns and row numbers are set here; the section itself is read on first show.
    initialise();
    // Enter finishes a cell edit; it must not press a button.
    WindowBehaviour::apply(this);
}

AliasWindow::~AliasWindow() = default;

QString AliasWindow::section() const {
    // The mode alone picks the settings section, and in borehole mode it also ties the window to
    // table ma.
    return sensorMode() ? kSensorSection : kBoreholeSection;
}

void AliasWindow::initialise() {
    if (sensorMode())
        nameGrid->setLayout({QStringLiteral(" 序号"), QStringLiteral("    传感器编号"),
                             QStringLiteral("          传感器名称")},
                            {40, 100, 160});
    else
        nameGrid->setLayout({QStringLiteral(" 序号"), QStringLiteral("     测孔编号"),
                             QStringLiteral("         测孔名称")},
                            {40, 100, 160});
    // Row 0 is the title row, so sensor mode has 199 editable rows and borehole mode has 299.
    nameGrid->setGridRowCount(sensorMode() ? kSensorRows : kBoreholeRows);
    nameGrid->setEditable(true);
    nameGrid->setRowSelect(false);
    // Column 0 numbers the data rows from 1; columns 1 and 2 hold the number and the name.
    for (int r = 1; r < nameGrid->gridRowCount(); ++r)
        nameGrid->setCell(0, r, QString::number(r));
}

void AliasWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loads only on the first show, so showing the window again never overwrites edits in the
    // grid.
    if (!shown_) {
        shown_ = true;
        loadSection();
    }
}

void AliasWindow::loadSection() {
    setWindowTitle(sensorMode() ? QStringLiteral("传感器名称设置")
                                : QStringLiteral("测孔名称设置"));
    const QList<QPair<QString, QString>> entries = settings_.entries(section());
    // Example: a section of 250 entries in sensor mode (200 rows) shows 199. shownEntries_ becomes
    // 199, and the last 51 entries are never touched by save or clear.
    shownEntries_ = std::min<qsizetype>(entries.size(), nameGrid->gridRowCount() - 1);
    for (int i = 0; i < shownEntries_; ++i) {
        nameGrid->setCell(1, i + 1, entries[i].first);
        nameGrid->setCell(2, i + 1, entries[i].second);
    }
}

void AliasWindow::onSave() {
    QList<QPair<QString, QString>> entries; // number, name
    for (int r = 1; r < nameGrid->gridRowCount(); ++r) {
        const QString number = nameGrid->cell(1, r).trimmed();
        const QString name = nameGrid->cell(2, r).trimmed();
        // A row missing either the number or the name is dropped without a word, so half-filled
        // rows are not saved.
        if (!number.isEmpty() && !name.isEmpty())
            entries.append({number, name});
    }

    // Sensor names live only in the settings file; boreholes also need table ma kept in step.
    if (sensorMode()) {
        if (!settings_.replaceSection(section(), entries, shownEntries_)) {
            Dialogs::get().error(settings_.lastError(), Caption::kError);
            return;
        }
    } else if (!saveBoreholes(entries)) {
        return;
    }
    // The grid now shows what was written; a second save replaces that.
    shownEntries_ = distinctKeys(entries);
    Dialogs::get().info(QStringLiteral("保存完毕!"), Caption::kInfo);
}

bool AliasWindow::saveBoreholes(const QList<QPair<QString, QString>>& entries) {
    // ma is rewritten inside a transaction that commits only once the section is written
    // too, so the processing window's groupings and the names shown never disagree.
    const QList<QPair<QString, QString>> before = settings_.entries(section());
    // The section as it was is read before anything changes, so it can be written back if the
    // commit fails.
    try {
        Transaction tx(db_);
        // All of ma is deleted and rebuilt from the grid, so rows removed from the grid disappear
        // from ma too.
        db_.ExecSQL1(QStringLiteral("delete from ma"));
        Statement dup(db_);
        dup.prepare(QStringLiteral("select ma01 from ma where ma01=? and ma02=? limit 1"));
        Statement ins(db_);
        ins.prepare(QStringLiteral("insert into ma (ma01,ma02) values (?,?)"));
        // Binds the name to ma01 and the number to ma02. The table starts empty, so the duplicate
        // test only skips a pair that repeats within the grid. For example, two rows "3 / A" store
        // one row.
        for (const auto& [number, name] : entries)
            if (!dup.hasRow({name, number}))
                ins.exec({name, number});

        if (!settings_.replaceSection(section(), entries, shownEntries_)) {
            // The settings error text is taken before the rollback; the rollback then restores ma
            // as it was before the delete.
            const QString error = settings_.lastError();
            tx.rollback();
            Dialogs::get().error(error, Caption::kError);
            return false;
        }
        try {
            tx.commit();
        } catch (const DbError& e) {
            // ma stays as it was; put the section back to match it, and say so when
            // even that fails, since the two now disagree.
            if (!settings_.replaceSection(section(), before))
                throw DbError(e.text() + '\n' + settings_.lastError());
            // After the section has been restored, the same DbError reaches the outer handler.
            throw;
        }
    } catch (const DbError& e) {
        // Any DbError lands here, whether from the transaction, the delete, a prepare, an insert
        // or the commit. It is reported and the save returns false.
        ErrorReport::show(e.text());
        return false;
    }
    return true;
}

void AliasWindow::onClear() {
    // The prompt names the section. Answering no leaves both the file and the grid as they are.
    if (!Dialogs::get().ask(QStringLiteral("是否确认清除") + section() + QStringLiteral("的设置?"),
                            Caption::kInfo))
        return;
    // Only what the grid showed is cleared: entries it could not show stay.
    if (!settings_.replaceSection(section(), {}, shownEntries_)) {
        // On failure the grid and shownEntries_ keep their values, so a later clear retries the
        // same entries.
        Dialogs::get().error(settings_.lastError(), Caption::kError);
        return;
    }
    // Nothing of the section is shown any more, so a following save adds its entries in front of
    // the entries left behind.
    shownEntries_ = 0;
    for (int r = 1; r < nameGrid->gridRowCount(); ++r) {
        nameGrid->setCell(1, r, QString());
        nameGrid->setCell(2, r, QString());
    }
}

void AliasWindow::onExport() {
    SheetExport e;
    // All grid rows, the title row included, are handed to the export.
    e.rows = nameGrid->grid().allRows();
    e.rowOffset = 1;
    // Columns 1 and 2 are exported in the text format.
    e.columnFormat = {{1, kSheetTextFormat}, {2, kSheetTextFormat}};
    e.trimCells = false;
    e.title = section();
    exportToSpreadsheet(e);
}
