// The manual's statements about where the program keeps what, held against the code:
// the table of files and folders in the chapter on installing, the settings file's
// sections and keys, and every place in the text that names one of those folders. The
// expected values come from the functions and constants the program itself uses, so a
// renamed file or a moved folder fails here until the manual says the same.
#include "app/MainWindow.h"
#include "common/DataFolder.h"
#include "common/SettingsFile.h"
#include "corrections/ApplySetting.h"
#include "monitoring/MonitoringReport.h"
#include "monitoring/SurveyChecksums.h"
#include "monitoring/WarningLevels.h"
#include "query/ResultQuery.h"
#include "sensorquery/SensorQuery.h"
#include "store/Database.h"
#include "support/MainWindowUi.h"
#include "support/TestSupport.h"
#include "ui/SheetExport.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {
const QString kManual = QStringLiteral(TEST_SOURCE_DIR "/../docs/manual.md");
const QString kSourceDir = QStringLiteral(TEST_SOURCE_DIR "/../src");
// How the manual writes the two folders that differ from user to user.
const QString kDataPlace = QStringLiteral("〈数据文件夹〉");
const QString kDocumentsPlace = QStringLiteral("〈文档〉");

QString manualText() {
    QFile f(kManual);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList cells(const QString& line) {
    QStringList c = line.trimmed().split(u'|');
    if (c.size() >= 2) {
        c.removeFirst();
        c.removeLast();
    }
    for (QString& s : c)
        s = s.trimmed().remove(u'`');
    return c;
}

// The rows of the first table whose title row starts with firstTitle, title row left out.
QList<QStringList> tableRows(const QString& text, const QString& firstTitle) {
    QList<QStringList> rows;
    bool inTable = false;
    for (const QString& line : text.split(u'\n')) {
        if (!line.trimmed().startsWith(u'|')) {
            if (inTable)
                break;
            continue;
        }
        const QStringList c = cells(line);
        if (!inTable) {
            inTable = !c.isEmpty() && c.first() == firstTitle;
            continue;
        }
        if (!c.isEmpty() && !c.first().startsWith(QStringLiteral("---")))
            rows << c;
    }
    return rows;
}

// A path under home written the way the manual writes it, "~/…".
QString tilde(const QString& path) {
    const QString home = QDir::homePath();
    return path.startsWith(home + u'/') ? u'~' + path.mid(home.size()) : path;
}

// The chart folder's name as the two chart windows define it.
QStringList chartFolderNames() {
    static const QRegularExpression def(
        QStringLiteral("kChartFolder\\s*=\\s*QStringLiteral\\(\"([^\"]+)\"\\)"));
    QStringList names;
    QDirIterator it(kSourceDir, {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        auto m = def.globalMatch(QString::fromUtf8(f.readAll()));
        while (m.hasNext())
            names << m.next().captured(1);
    }
    names.removeDuplicates();
    return names;
}
} // namespace

class ManualPlacesTest : public QObject {
    Q_OBJECT

    QString text_;
    QList<QStringList> files_; // the manual's table: name, place, content, kept

    const QStringList* fileRow(const QString& name) const {
        for (const QStringList& r : files_)
            if (r.size() >= 4 && r[0] == name)
                return &r;
        return nullptr;
    }

private slots:
    void initTestCase() {
        text_ = manualText();
        QVERIFY(!text_.isEmpty());
        files_ = tableRows(text_, QStringLiteral("文件或文件夹"));
        QVERIFY2(!files_.isEmpty(), "the manual has no table titled 文件或文件夹");
    }

    // Each file and folder the program uses has its row, in the folder the code uses.
    void fileTableMatchesCode_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("place");
        QTest::newRow("database") << Database::fileName() << kDataPlace;
        TestSupport::ProgramDir dir;
        ScriptedDialogs dialogs;
        {
            MainWindow w(dir.path());
            QTest::newRow("settings") << QFileInfo(w.settings().path()).fileName() << kDataPlace;
        }
        for (const QString& chart : chartFolderNames())
            QTest::newRow("charts") << chart << kDataPlace;
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString exports = Spreadsheet::exportFolder();
        QVERIFY(exports.startsWith(documents + u'/'));
        QTest::newRow("exports") << exports.mid(documents.size() + 1) << kDocumentsPlace;
        // The installed program's manual, found beside /usr/bin's executable.
        QTest::newRow("manual") << DataFolder::kManualName
                                << QStringLiteral("/usr/share/doc/") + DataFolder::kPackageName;
    }
    void fileTableMatchesCode() {
        QFETCH(QString, name);
        QFETCH(QString, place);
        const QStringList* row = fileRow(name);
        QVERIFY2(row, qPrintable(QStringLiteral("no row for %1 in the manual's table").arg(name)));
        QCOMPARE((*row)[1], place);
    }

    void dataFolderIsNamedAsTheCodeMakesIt() {
        const QString user = tilde(DataFolder::userFolder()) + u'/';
        QCOMPARE(user, QStringLiteral("~/.local/share/instrument-download/"));
        QVERIFY2(text_.contains(kDataPlace + QStringLiteral("：") + user) || text_.contains(user),
                 qPrintable(user));
        // Every path into a package folder names one of the two the program uses.
        static const QRegularExpression packagePath(
            QStringLiteral(R"((\S*)/instrument-download/)"));
        auto m = packagePath.globalMatch(text_);
        while (m.hasNext()) {
            const QString before = m.next().captured(1);
            QVERIFY2(before.endsWith(QStringLiteral("~/.local/share")) ||
                         before.endsWith(QStringLiteral("/usr/share/doc")) ||
                         before.endsWith(QStringLiteral("/root/.local/share")),
                     qPrintable(before));
        }
    }

    // Wherever the text names the export folder, it is the one in the documents folder.
    void exportFolderNamedWithItsPlace() {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString name = Spreadsheet::exportFolder().mid(documents.size() + 1);
        qsizetype at = 0, seen = 0;
        while ((at = text_.indexOf(name, at)) >= 0) {
            const QString line = text_.mid(text_.lastIndexOf(u'\n', at) + 1, 80);
            const bool inTable = line.startsWith(QStringLiteral("| ") + name);
            QVERIFY2(inTable || text_.mid(at - kDocumentsPlace.size() - 1,
                                          kDocumentsPlace.size() + 1) == kDocumentsPlace + u'/',
                     qPrintable(line));
            at += name.size();
            ++seen;
        }
        QVERIFY(seen >= 2);
        QVERIFY2(!text_.contains(QStringLiteral("临时文件夹")),
                 "the program keeps nothing of the user's in a temporary folder");
    }

    // The table says exports and data are never deleted by the program; an export
    // a month old is still there after the next export.
    void exportsAreKept() {
        const QStringList* row = fileRow(Spreadsheet::exportFolder().section(u'/', -1));
        QVERIFY(row);
        QVERIFY2((*row)[3].contains(QStringLiteral("不会")), qPrintable((*row)[3]));
        QVERIFY(QDir().mkpath(Spreadsheet::exportFolder()));
        const QString old = Spreadsheet::exportFolder() + QStringLiteral("/旧的导出.xlsx");
        {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-30),
                                  QFileDevice::FileModificationTime));
        }
        ScriptedDialogs dialogs;
        Spreadsheet::installOpener([](const QString&) { return true; });
        SheetExport e;
        e.rows = {{QStringLiteral("编号")}, {QStringLiteral("1")}};
        e.title = QStringLiteral("保留检查");
        const QString written = exportToSpreadsheet(e);
        Spreadsheet::installOpener({});
        QVERIFY(!written.isEmpty());
        QVERIFY(QFile::exists(old));
        QFile::remove(old);
        QFile::remove(written);
    }

    // The settings table lists exactly the sections the program reads and writes, and
    // the start-up section's keys as the main window writes them.
    void settingsTableMatchesCode() {
        const QList<QStringList> rows = tableRows(text_, QStringLiteral("节"));
        QVERIFY2(!rows.isEmpty(), "the manual has no table of the settings file's sections");
        QMultiMap<QString, QString> manual;
        for (const QStringList& r : rows)
            if (r.size() >= 2)
                manual.insert(r[0], r[1]);

        // The start-up section is the one a change of selection writes.
        TestSupport::ProgramDir dir;
        ScriptedDialogs dialogs;
        QString startSection;
        QStringList startKeys;
        {
            MainWindow w(dir.path());
            const TestSupport::MainWindowUi ui(w);
            ui.instrumentBox->setCurrentText(QStringLiteral("QLTV-5200综合测斜仪"));
            ui.dataTypeBox->setCurrentText(QStringLiteral("测斜数据"));
            for (const QString& section : manual.uniqueKeys()) {
                const QStringList keys = w.settings().sectionMap(section).keys();
                if (keys.isEmpty())
                    continue;
                QVERIFY2(startSection.isEmpty(), qPrintable(section));
                startSection = section;
                startKeys = keys;
            }
            QFile raw(w.settings().path());
            QVERIFY(raw.open(QIODevice::ReadOnly));
            QCOMPARE(raw.readAll().count("\n["), 0); // one section only, at the top
        }
        QVERIFY2(startKeys.size() == 2, qPrintable(startKeys.join(u',')));
        for (const QString& key : startKeys)
            QVERIFY2(manual.values(startSection).contains(key), qPrintable(key));
        const QStringList others = {SensorQuery::kNamesSection,
                                    ResultQuery::kHoleNamesSection,
                                    ResultQuery::kZeroSection,
                                    Monitoring::kDisplacementWarningSection,
                                    Monitoring::kDisplacementAlarmSection,
                                    Monitoring::kRateWarningSection,
                                    Monitoring::kRateAlarmSection,
                                    Monitoring::kReportSection,
                                    Monitoring::kChecksumSection,
                                    Corrections::kSettingsSection};
        for (const QString& section : others)
            QVERIFY2(manual.contains(section), qPrintable(section));
        QStringList known = others;
        known << startSection;
        for (const QString& section : manual.uniqueKeys())
            QVERIFY2(known.contains(section), qPrintable(section + " is not used by the program"));
    }
};

QTEST_MAIN(ManualPlacesTest)
#include "manual_places_test.moc"
