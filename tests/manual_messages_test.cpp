// The manual's table of messages must hold every message the program can show. The
// program's messages are found in its sources: text literals with Chinese characters,
// outside comments and label texts, that read as a sentence (they end like one, or hold
// a Chinese comma) or that open the text of a message box, an error report or an error
// text. A message built from pieces around a value (a port, a count) is covered when
// each piece is in one entry of the table.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {
const QString kSourceDir = QStringLiteral(TEST_SOURCE_DIR "/../src");
const QString kManual = QStringLiteral(TEST_SOURCE_DIR "/../docs/manual.md");
const QString kTableHeading = QStringLiteral("程序消息一览");

struct Literal {
    QString text;
    QString statement; // the code of its statement before it, without literals
    QString call;      // the same, braces of an initialiser included, without blanks
};

// Calls whose first argument is a message shown to the user.
const QStringList kMessageCalls = {
    "Dialogs::get().message(",
    "Dialogs::get().info(",
    "Dialogs::get().error(",
    "Dialogs::get().ask(",
    "ErrorReport::show(",
    "showMessage(",
    "error=",
};

QString unescape(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar c = s[++i];
        out += c == u'n' ? u'\n' : c == u'r' ? u'\r' : c == u't' ? u'\t' : c;
    }
    return out;
}

// The string literals of one C++ source, comments skipped.
QList<Literal> literals(const QString& code) {
    QList<Literal> found;
    QString statement, call;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        const QChar next = i + 1 < code.size() ? code[i + 1] : QChar();
        if (c == u'/' && next == u'/') {
            i = code.indexOf(u'\n', i);
            if (i < 0)
                break;
        } else if (c == u'/' && next == u'*') {
            i = code.indexOf(QStringLiteral("*/"), i + 2);
            if (i < 0)
                break;
            ++i;
        } else if (c == u'R' && next == u'"') { // raw text: SQL and patterns, no messages
            const qsizetype open = code.indexOf(u'(', i);
            const QString close = u')' + code.mid(i + 2, open - i - 2) + u'"';
            i = code.indexOf(close, open);
            if (i < 0)
                break;
            i += close.size() - 1;
        } else if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            while (j < code.size() && code[j] != c)
                j += code[j] == u'\\' ? 2 : 1;
            if (c == u'"') {
                found.append({unescape(code.mid(i + 1, j - i - 1)), statement, call});
                call += u'"'; // a later literal of the same call is not its first argument
            }
            i = j;
        } else {
            statement += c;
            if (!c.isSpace())
                call += c;
            if (c == u';' || c == u'{' || c == u'}')
                statement.clear();
            if (c == u';' || c == u'}')
                call.clear();
        }
    }
    return found;
}

bool readsAsMessage(const Literal& l) {
    static const QRegularExpression cjk(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    static const QRegularExpression ending(QStringLiteral("[！!？?。.：:]$"));
    if (!l.text.contains(cjk) || l.statement.contains(QStringLiteral("QLabel")))
        return false;
    if (l.text.trimmed().contains(ending) || l.text.contains(u'，'))
        return true;
    QString before = l.call;
    for (const char* wrap : {"QStringLiteral(", "QString(", "tr("})
        if (before.endsWith(QLatin1String(wrap)))
            before.chop(qstrlen(wrap));
    if (before.endsWith(u'{'))
        before.chop(1);
    return std::any_of(kMessageCalls.begin(), kMessageCalls.end(),
                       [&](const QString& m) { return before.endsWith(m); });
}

QStringList programMessages() {
    QSet<QString> messages;
    QDirIterator it(kSourceDir, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const Literal& l : literals(QString::fromUtf8(f.readAll())))
            if (readsAsMessage(l))
                messages.insert(l.text.trimmed());
    }
    QStringList sorted = messages.values();
    sorted.sort();
    return sorted;
}

// First cells of the rows of the message table, the chapter headed kTableHeading.
QStringList manualEntries() {
    QFile f(kManual);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList entries;
    bool inTable = false;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.startsWith(u'#'))
            inTable = line.contains(kTableHeading);
        else if (inTable && line.startsWith(u'|'))
            entries << line.section(u'|', 1, 1).trimmed().remove(u'`');
    }
    return entries;
}

bool covered(const QString& message, const QStringList& entries) {
    const QStringList pieces =
        message.split(QRegularExpression(QStringLiteral("%\\d")), Qt::SkipEmptyParts);
    return std::any_of(entries.begin(), entries.end(), [&](const QString& entry) {
        return std::all_of(pieces.begin(), pieces.end(),
                           [&](const QString& p) { return entry.contains(p.trimmed()); });
    });
}
} // namespace

class ManualMessagesTest : public QObject {
    Q_OBJECT
private slots:
    void sourcesAreScannedAsCode() {
        const QList<Literal> found = literals(QStringLiteral(
            "// \"注释里的话！\"\nx = tr(\"数据保存完毕!\"); /* \"块注释！\" */ "
            "y(R\"(\"不算！\")\");\n"
            "new QLabel(\"开始日期： \"); z(\"\\r\\r比电脑时间相差：\"); s = '\"';\n"
            "Dialogs::get()\n    .error(QStringLiteral(\"不能创建\") + p, "
            "QStringLiteral(\"错误提示\"));\n"
            "show({\"没有标点\"}); f() { error = QStringLiteral(\"键名不能为空\"); }"));
        QStringList messages;
        for (const Literal& l : found)
            if (readsAsMessage(l))
                messages << l.text.trimmed();
        QCOMPARE(messages,
                 (QStringList{"数据保存完毕!", "比电脑时间相差：", "不能创建", "键名不能为空"}));
    }

    void everyMessageHasAnEntry() {
        const QStringList entries = manualEntries();
        QVERIFY2(entries.size() > 10, "no message table found in docs/manual.md");
        const QStringList messages = programMessages();
        QVERIFY(messages.size() > 10);
        QStringList missing;
        for (const QString& m : messages)
            if (!covered(m, entries))
                missing << m;
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("messages missing from the table \"%1\" of "
                                           "docs/manual.md (one a line):\n")
                                .arg(kTableHeading) +
                            missing.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(ManualMessagesTest)
#include "manual_messages_test.moc"
