/*
 * A modal dialog for editing number-to-name pairs that are kept in one settings-file section:
 * sensor names when aliasMode is 1, borehole names otherwise. The constructor builds the grid and
 * the buttons, and FormCreate then sets the columns, the row count and the serial numbers. The
 * first show fills the grid from the section, and Save writes back every row whose number and name
 * are both filled. In borehole mode, Save also rewrites table ma inside a transaction, so that ma
 * and the section change together or not at all. Clear erases the section and the grid, and Export
 * sends every grid row, the title row included, to a spreadsheet.
 */
#include "TfrmSensorName.h"

#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "common/SettingsFile.h"
#include "ui/SheetExport.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/Statement.h"
#include "store/Transaction.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSensorSection = QStringLiteral("传感器名称");
const QString kBoreholeSection = QStringLiteral("测孔名称");
const QString kNotice = QStringLiteral("提示信息");
const QString kSettingsError = QStringLiteral("错误提示");

// "key=value" entries as readSection gives them, split at the first equals sign.
QList<QPair<QString, QString>> splitEntries(const QStringList& lines) {
    QList<QPair<QString, QString>> out;
    for (const QString& line : lines) {
        // Splits at the first '=' only, so "a=b=c" gives ("a", "b=c"), and a line with no '='
        // becomes the key with an empty value.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            out.append({line, QString()});
        else
            out.append({line.left(eq), line.mid(eq + 1)});
    }
    return out;
}
} // namespace

TfrmSensorName::TfrmSensorName(int aliasMode, Database& db, SettingsFile& settings, QWidget* parent)
    : QDialog(parent), aliasMode_(aliasMode), db_(db), settings_(settings) {
    setModal(true);
    resize(346, 512);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    StringGrid1 = new StringGrid(this);
    layout->addWidget(StringGrid1, 1);

    auto* bar = new QWidget(this);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(8, 6, 8, 6);
    BitBtn1 = new QPushButton(QStringLiteral("保存"), bar);
    BitBtn2 = new QPushButton(QStringLiteral("清空"), bar);
    Button1 = new QPushButton(QStringLiteral("导出"), bar);
    for (QPushButton* b : {BitBtn1, BitBtn2, Button1}) {
        // Enter finishes a cell edit; it must not press a button.
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    layout->addWidget(bar);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmSensorName::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmSensorName::BitBtn2Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmSensorName::Button1Click);

    // Runs only once the grid exists, because it lays out and numbers StringGrid1.
    FormCreate();
}

TfrmSensorName::~TfrmSensorName() = default;

QString TfrmSensorName::section() const {
    return sensorMode() ? kSensorSection : kBoreholeSection;
}

void TfrmSensorName::FormCreate() {
    if (sensorMode())
        StringGrid1->setLayout({QStringLiteral(" 序号"), QStringLiteral("    传感器编号"),
                                QStringLiteral("          传感器名称")},
                               {40, 100, 160});
    else
        StringGrid1->setLayout({QStringLiteral(" 序号"), QStringLiteral("     测孔编号"),
                                QStringLiteral("         测孔名称")},
                               {40, 100, 160});
    // Row 0 is the title row, so 199 sensor rows or 299 borehole rows can be edited.
    StringGrid1->setGridRowCount(sensorMode() ? kSensorRows : kBoreholeRows);
    StringGrid1->setEditable(true);
    StringGrid1->setRowSelect(false);
    for (int r = 1; r < StringGrid1->gridRowCount(); ++r)
        StringGrid1->setCell(0, r, QString::number(r));
}

void TfrmSensorName::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event each time the window is shown again, so the flag makes the section
    // load only once and keeps later showings from overwriting unsaved edits.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmSensorName::FormShow() {
    setWindowTitle(sensorMode() ? QStringLiteral("传感器名称设置")
                                : QStringLiteral("测孔名称设置"));
    const QList<QPair<QString, QString>> entries = splitEntries(settings_.readSection(section()));
    // Entries after the grid's last row are not shown, so at most 199 or 299 of them are loaded.
    for (int i = 0; i < int(entries.size()) && i + 1 < StringGrid1->gridRowCount(); ++i) {
        StringGrid1->setCell(1, i + 1, entries[i].first);
        StringGrid1->setCell(2, i + 1, entries[i].second);
    }
}

void TfrmSensorName::BitBtn1Click() {
    QList<QPair<QString, QString>> entries; // number, name
    for (int r = 1; r < StringGrid1->gridRowCount(); ++r) {
        const QString number = StringGrid1->cell(1, r).trimmed();
        const QString name = StringGrid1->cell(2, r).trimmed();
        // A row with only its number or only its name filled is left out, as are fully empty rows.
        if (!number.isEmpty() && !name.isEmpty())
            entries.append({number, name});
    }

    if (sensorMode()) {
        if (!settings_.replaceSection(section(), entries)) {
            Dialogs::get().error(settings_.lastError(), kSettingsError);
            return;
        }
    } else if (!saveBoreholes(entries)) {
        return;
    }
    Dialogs::get().info(QStringLiteral("保存完毕!"), kNotice);
}

bool TfrmSensorName::saveBoreholes(const QList<QPair<QString, QString>>& entries) {
    // ma is rewritten inside a transaction that commits only once the section is written
    // too, so the processing window's groupings and the names shown never disagree.
    const QList<QPair<QString, QString>> before = splitEntries(settings_.readSection(section()));
    try {
        Transaction tx(db_);
        db_.ExecSQL1(QStringLiteral("delete from ma"));
        Statement dup(db_);
        dup.prepare(QStringLiteral("select ma01 from ma where ma01=? and ma02=? limit 1"));
        Statement ins(db_);
        ins.prepare(QStringLiteral("insert into ma (ma01,ma02) values (?,?)"));
        // Each pair is stored with its name in ma01 and its number in ma02. The lookup skips a
        // pair that is already in ma, so two rows such as ("3","A") and ("3","A") add one record.
        for (const auto& [number, name] : entries)
            if (!dup.hasRow({name, number}))
                ins.exec({name, number});

        if (!settings_.replaceSection(section(), entries)) {
            const QString error = settings_.lastError();
            // The delete and the inserts are undone, and the dialog has reported a failure, so the
            // caller shows no "saved" notice.
            tx.rollback();
            Dialogs::get().error(error, kSettingsError);
            return false;
        }
        try {
            tx.commit();
        } catch (const DbError& e) {
            // ma stays as it was; put the section back to match it, and say so when
            // even that fails, since the two now disagree.
            if (!settings_.replaceSection(section(), before))
                throw DbError(e.text() + '\n' + settings_.lastError());
            // Rethrows to the outer handler, which reports the error and returns false.
            throw;
        }
    } catch (const DbError& e) {
        // Reached for any database error, from the delete, the statements, the commit or the
        // restore described above.
        ErrorReport::show(e.text());
        return false;
    }
    return true;
}

void TfrmSensorName::BitBtn2Click() {
    if (!Dialogs::get().ask(QStringLiteral("是否确认清除") + section() + QStringLiteral("的设置?"),
                            kNotice))
        return;
    // The grid is cleared only after the erase succeeds, so it still shows the file's contents
    // when the erase fails. In borehole mode, table ma is left as it is.
    if (!settings_.eraseSection(section())) {
        Dialogs::get().error(settings_.lastError(), kSettingsError);
        return;
    }
    for (int r = 1; r < StringGrid1->gridRowCount(); ++r) {
        StringGrid1->setCell(1, r, QString());
        StringGrid1->setCell(2, r, QString());
    }
}

void TfrmSensorName::Button1Click() {
    SheetExport e;
    e.rows.reserve(StringGrid1->gridRowCount());
    // Starts at row 0, so the column titles are exported as the first row.
    for (int r = 0; r < StringGrid1->gridRowCount(); ++r)
        e.rows << StringGrid1->grid().rowTexts(r);
    e.rowOffset = 1;
    e.columnFormat = {{1, kSheetTextFormat}, {2, kSheetTextFormat}};
    e.trimCells = false;
    e.title = section();
    exportToSpreadsheet(e);
}
