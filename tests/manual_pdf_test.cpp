// The manual renderer on a small manual: two runs with one SOURCE_DATE_EPOCH give the
// same bytes, and the file carries its bookmarks, its properties and the edition date.
// (scripts/package compares two renderings of the real manual with its pictures.)
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kRenderer = QStringLiteral(TOOLS_BINARY_DIR "/manual/manual-pdf");

// How the PDF writes a text string: UTF-16 in hexadecimal.
QByteArray pdfText(const QString& text) {
    QByteArray out = "<FEFF";
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}
} // namespace

class ManualPdfTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QByteArray render(const QString& name, const QString& epoch) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("SOURCE_DATE_EPOCH", epoch);
        p.setProcessEnvironment(env);
        p.start(kRenderer, {dir_.filePath("manual.md"), dir_.filePath(name), dir_.path()});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            qWarning() << p.readAllStandardError();
            return {};
        }
        QFile f(dir_.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase() {
        if (!QFile::exists(kRenderer))
            QSKIP("manual-pdf is not built");
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(dir_.filePath("window.png")));
        QString text = QStringLiteral("# 说明书\n\n前言。\n\n# 第一章 概述\n\n## 1.1 窗口\n\n"
                                      "![窗口](window.png)\n\n# 第二章 消息\n\n"
                                      "| 提示信息 | 标题 | 含义 | 处理方法 |\n|---|---|---|---|\n");
        for (int i = 0; i < 120; ++i)
            text +=
                QStringLiteral("| 第%1条消息 | 仪器(改进型)数据下载软件 | 含义 | 处理 |\n").arg(i);
        QFile md(dir_.filePath("manual.md"));
        QVERIFY(md.open(QIODevice::WriteOnly));
        md.write(text.toUtf8());
    }

    void twoRunsGiveTheSameBytes() {
        const QByteArray first = render("a.pdf", "1700000000");
        const QByteArray second = render("b.pdf", "1700000000");
        QVERIFY(!first.isEmpty());
        QVERIFY(first == second);
        // The date is the given one, not the time of the run.
        QVERIFY(first.contains("/CreationDate (D:20231114221320Z)"));
        QVERIFY(!first.contains("/CreationDate (D:" +
                                QDateTime::currentDateTimeUtc().toString("yyyyMMdd").toLatin1()));
        QVERIFY(render("c.pdf", "1800000000") != first);
    }

    void bookmarksAndProperties() {
        const QByteArray pdf = render("d.pdf", "1700000000");
        QVERIFY(pdf.contains("/PageMode /UseOutlines"));
        for (const QString& title : {QStringLiteral("目录"), QStringLiteral("第一章 概述"),
                                     QStringLiteral("1.1 窗口"), QStringLiteral("第二章 消息")})
            QVERIFY2(pdf.contains("/Title " + pdfText(title)), qPrintable(title));
        QVERIFY(pdf.contains("/Author " + pdfText(QStringLiteral("岩土工程监测仪器研发部"))));
        QVERIFY(pdf.contains("/Title " + pdfText(QStringLiteral("仪器数据下载软件使用说明书"))));
        // Incremental update: the last cross-reference section points back to the writer's.
        QVERIFY(pdf.lastIndexOf("/Prev ") > pdf.lastIndexOf("/Outlines"));
        QVERIFY(pdf.endsWith("%%EOF\n"));
    }
};

QTEST_GUILESS_MAIN(ManualPdfTest)
#include "manual_pdf_test.moc"
