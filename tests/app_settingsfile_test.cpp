/*
 * Checks SettingsFile, a reader and editor of sectioned key=value files, by writing exact bytes
 * into a fresh temporary folder, opening a SettingsFile on that path, and comparing both its
 * results and the bytes it leaves on disk. Most checks come in pairs: a _data slot lists rows, and
 * the slot of the same name runs once per row after fetching the columns. Expected bytes are built
 * apart from the code under test, with iconv for GBK text and raw literals for invalid or NUL
 * bytes. Failure cases run a write in a forked child under a file-size limit, or after this thread
 * drops its root file-permission capabilities, and then check that the file and folder are
 * unchanged.
 */
#include "common/SettingsFile.h"
#include "common/Text.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <iconv.h>
#include <linux/capability.h>
#include <memory>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using Entries = QList<QPair<QString, QString>>;

namespace {

// The non-ASCII file name exercises path handling, and several checks look for it in lastError to
// confirm that a failure message names the file.
const QString kFileName = QStringLiteral("系统配置.ini");
// The three bytes of the UTF-8 byte order mark. Test files carry it to see that it is kept, and
// that it does not force UTF-8 decoding of GBK bytes behind it.
const QByteArray kBom("\xEF\xBB\xBF");

// Encodes test texts through its own converter, so expectations do not depend on
// the code under test.
QByteArray gbk(const QString& text) {
    const QByteArray in = text.toUtf8();
    // The buffer holds twice the UTF-8 length plus 4. Every character takes at least one UTF-8
    // byte and at most two GBK bytes, so conversion never runs out of room. For "k=v" the buffer
    // is 10 bytes and 3 are kept.
    QByteArray out(in.size() * 2 + 4, '\0');
    iconv_t cd = iconv_open("GBK", "UTF-8");
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // iconv returns size_t(-1) when a character has no GBK form. An expectation that cannot be
    // built aborts the run through qFatal rather than comparing against partial bytes.
    if (r == size_t(-1))
        qFatal("test text not representable in GBK");
    // dst has advanced past the last converted byte, so this trims the zero padding.
    out.resize(dst - out.data());
    return out;
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    // A distinct marker instead of an empty array keeps a missing or unreadable file from
    // comparing equal to expected empty content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed check here returns from this helper only; QtTest has already recorded the failure,
    // so the calling test still fails.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // write returns the count of bytes written, so a short write shows up as a mismatch.
    QCOMPARE(f.write(bytes), bytes.size());
}

// Bytes of a literal that may hold NUL.
template <qsizetype N> QByteArray raw(const char (&s)[N]) {
    // N counts the literal's terminating NUL, which is dropped. Building from a plain char pointer
    // would stop at the first embedded NUL, whereas raw("\x00\xFF junk\r\n") yields all 9 bytes, N
    // being 10.
    return QByteArray(s, N - 1);
}

// Every byte value but the line feed, for a line of binary junk.
QByteArray allBytesButLineFeed() {
    // The result is 255 bytes, including NUL, CR, '=', ';', '[' and ']'. A following "\n" closes
    // it as a single line that a parser must step over.
    QByteArray junk;
    for (int b = 0; b < 256; ++b)
        if (b != '\n')
            junk += char(b);
    return junk;
}

// Root passes every permission check. For the read-only cases this thread gives up
// that power for a while, so they meet what an ordinary user meets.
class UserPermissions {
public:
    // Without an effective user id of 0 nothing is changed and m_dropped stays false, so the
    // destructor does nothing either.
    UserPermissions() {
        if (::geteuid() != 0)
            return;
        // A pid of 0 names the calling thread. Version 3 of the interface uses two data structs of
        // 32 capability bits each, hence the arrays of two.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        if (syscall(SYS_capget, &header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2];
        // Starting from a copy keeps the permitted and inheritable sets. Only effective bits are
        // cleared, and since they stay permitted, the saved effective bits can be raised again
        // later.
        std::memcpy(reduced, m_saved, sizeof reduced);
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        // Set only when capset succeeds, so the destructor restores only a change that really
        // happened.
        m_dropped = syscall(SYS_capset, &header, reduced) == 0;
    }
    ~UserPermissions() {
        // Writing the saved sets back returns the thread to the power it had before construction.
        if (m_dropped) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            syscall(SYS_capset, &header, m_saved);
        }
    }
    // Copies are deleted so the saved sets are written back once.
    UserPermissions(const UserPermissions&) = delete;
    UserPermissions& operator=(const UserPermissions&) = delete;

private:
    // Zeroed until capget fills both structs.
    __user_cap_data_struct m_saved[2]{};
    bool m_dropped = false;
};

// Whether a read-only folder refuses a new file for this thread as it is now.
bool readOnlyFoldersEnforced(const QString& scratch) {
    // The scratch folder gets owner read and search but no write. If the probe still opens, as it
    // does for a root thread with its capabilities intact, modes are not enforced and the caller
    // skips.
    QDir().mkpath(scratch);
    QFile::setPermissions(scratch, QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(scratch + "/probe");
    const bool refused = !probe.open(QIODevice::WriteOnly);
    // Write permission comes back before returning, so the folder, and a probe file created in it,
    // can be removed with the temporary folder.
    QFile::setPermissions(scratch, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return refused;
}

// Folder modes keep search permission for everyone so the file stays reachable. kFolderRo drops
// only owner write, which for an ordinary user blocks creating, renaming or deleting entries in
// the folder.
const QFile::Permissions kFolderRw = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                     QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                     QFile::ExeOther;
const QFile::Permissions kFolderRo = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
// The two file modes differ only in owner write.
const QFile::Permissions kFileRw =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
const QFile::Permissions kFileRo = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;

} // namespace

// Each test slot works on one settings file inside a temporary folder made fresh by init and
// removed by cleanup; folder and iniPath are valid only between those two calls.
class SettingsFileTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString folder() const { return m_dir->path(); }
    QString iniPath() const { return m_dir->filePath(kFileName); }

private slots:
    void init() {
        // QtTest calls init before each test function and before each data row, so every row
        // starts without a settings file.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    // Resetting deletes the folder and everything in it.
    void cleanup() { m_dir.reset(); }

    // The start-up selections as the main window stores them: the file appears with
    // the first write, in GBK with CRLF line ends, and a second object sees each
    // write at once.
    void firstWriteCreatesGbkFile() {
        SettingsFile settings(iniPath());
        QCOMPARE(settings.path(), iniPath());
        // A missing file reads as no value and leaves lastError empty; it is not an error.
        QCOMPARE(settings.readString(u"开启参数"_qs, u"仪器类型"_qs), QString());
        QVERIFY(settings.readSection(u"开启参数"_qs).isEmpty());
        QVERIFY(settings.lastError().isEmpty());
        // Erasing from a missing file succeeds and must not create the file.
        QVERIFY(settings.eraseSection(u"开启参数"_qs));
        QVERIFY(!QFile::exists(iniPath()));

        QVERIFY(settings.writeString(u"开启参数"_qs, u"仪器类型"_qs, u"QLTV-5200综合测斜仪"_qs));
        // [开启参数] / 仪器类型=QLTV-5200综合测斜仪, spelled out in GBK bytes.
        const QByteArray expected = "[" + QByteArray::fromHex("bfaac6f4b2cecafd") + "]\r\n" +
                                    QByteArray::fromHex("d2c7c6f7c0e0d0cd") + "=QLTV-5200" +
                                    QByteArray::fromHex("d7dbbacfb2e2d0b1d2c7") + "\r\n";
        // Header and key line each end in CRLF, with no byte order mark in front.
        QCOMPARE(readBytes(iniPath()), expected);

        QVERIFY(settings.writeString(u"开启参数"_qs, u"数据类型"_qs, u"测斜数据"_qs));
        // other is a separate object built after both writes, so its reads come from the file on
        // disk and not from state held in settings.
        const SettingsFile other(iniPath());
        QCOMPARE(other.readString(u"开启参数"_qs, u"仪器类型"_qs), u"QLTV-5200综合测斜仪"_qs);
        QCOMPARE(other.readString(u"开启参数"_qs, u"数据类型"_qs), u"测斜数据"_qs);
        // The second key is appended after the first in the same section rather than under a new
        // header.
        QCOMPARE(readBytes(iniPath()), expected + gbk(u"数据类型=测斜数据\r\n"_qs));
        // QDir::Hidden makes a leftover hidden temporary file show up in the listing.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{kFileName});
    }

    void readString_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // Two occurrences of [s]: lookups stop in the first, so k reads 1, and j, found only in
        // the second, reads as missing.
        const QByteArray dup = "[s]\r\nk=1\r\n[s]\r\nk=2\r\nj=3\r\n";
        QTest::newRow("GBK text") << gbk(u"[开启参数]\r\n仪器类型=综合测斜仪\r\n"_qs)
                                  << u"开启参数"_qs << u"仪器类型"_qs << u"综合测斜仪"_qs;
        // Section and key match regardless of ASCII case.
        QTest::newRow("ASCII case ignored") << QByteArray("[Alias]\r\nSensorA=x\r\n") << "aLIAS"
                                            << "sensora"
                                            << "x";
        // The line is split at its first "=", so every later "=" belongs to the value.
        QTest::newRow("value keeps later equals") << QByteArray("[s]\r\n12=A=B==\r\n") << "s"
                                                  << "12"
                                                  << "A=B==";
        // Blanks are trimmed in the header name, key and value, and also in the arguments of the
        // lookup.
        QTest::newRow("blanks trimmed") << QByteArray("[ s ]\r\n \t k  = v v \t\r\n") << " s"
                                        << " k "
                                        << "v v";
        QTest::newRow("missing section") << QByteArray("[s]\r\nk=1\r\n") << "t"
                                         << "k" << QString();
        QTest::newRow("missing key") << QByteArray("[s]\r\nk=1\r\n") << "s"
                                     << "x" << QString();
        // A section ends at the next header line.
        QTest::newRow("key of the next section") << QByteArray("[s]\r\n[t]\r\nk=1\r\n") << "s"
                                                 << "k" << QString();
        // Keys match across case, so K=2 duplicates k and the first one wins.
        QTest::newRow("duplicate key: first") << QByteArray("[s]\r\nk=1\r\nK=2\r\n") << "s"
                                              << "k"
                                              << "1";
        QTest::newRow("duplicate section: first") << dup << "s"
                                                  << "k"
                                                  << "1";
        QTest::newRow("key only in a later duplicate") << dup << "s"
                                                       << "j" << QString();
        // A line starting with ';' is a comment, so only k=2 is a key.
        QTest::newRow("comment is no key") << QByteArray("[s]\r\n;k=1\r\nk=2\r\n") << "s"
                                           << "k"
                                           << "2";
        // The bare line k already matches, so the search stops there with no value and never
        // reaches k=2.
        QTest::newRow("line without equals has no value")
            << QByteArray("[s]\r\nk\r\nk=2\r\n") << "s"
            << "k" << QString();
        // Lines before the first header belong to no section.
        QTest::newRow("lines before any section") << QByteArray("k=0\r\n[s]\r\nk=1\r\n") << "s"
                                                  << "k"
                                                  << "1";
        // Text after the closing bracket is ignored.
        QTest::newRow("header with trailing note") << QByteArray("[s] ; note\r\nk=1\r\n") << "s"
                                                   << "k"
                                                   << "1";
        // Without a closing bracket the line is no header, so k=1 still belongs to [s].
        QTest::newRow("unclosed bracket is no header") << QByteArray("[s]\r\n[t\r\nk=1\r\n") << "s"
                                                       << "k"
                                                       << "1";
        QTest::newRow("LF line ends") << QByteArray("[s]\nk=1\nj=2\n") << "s"
                                      << "j"
                                      << "2";
        QTest::newRow("no final line end") << QByteArray("[s]\r\nk=1") << "s"
                                           << "k"
                                           << "1";
        // 0xFF is decoded as U+FFFD and the byte after it is kept, so the value is "a", the
        // replacement character, then "b".
        QTest::newRow("invalid GBK byte") << QByteArray("[s]\r\nk=a\xFF") + "b\r\n"
                                          << "s"
                                          << "k" << u"a\uFFFDb"_qs;
        // 0x81 starts a two-byte GBK character, but '=' cannot finish it. Only the lead byte
        // becomes U+FFFD, and the '=' survives in the value.
        QTest::newRow("broken lead byte keeps the equals")
            << QByteArray("[s]\r\nk=\x81=v\r\n") << "s"
            << "k" << u"\uFFFD=v"_qs;
        // Lines holding every byte but LF, among them '=', '[' and ']', neither end the section
        // nor hide k.
        QTest::newRow("binary junk around")
            << allBytesButLineFeed() + "\n[s]\r\n" + allBytesButLineFeed() + "\nk=1\r\n"
            << "s"
            << "k"
            << "1";
        // With a byte order mark and valid UTF-8 after it, the file is read as UTF-8.
        QTest::newRow("UTF-8 with byte order mark")
            << kBom + u"[开启参数]\r\n仪器类型=综合测斜仪\r\n"_qs.toUtf8() << u"开启参数"_qs
            << u"仪器类型"_qs << u"综合测斜仪"_qs;
        // Here the bytes after the mark are GBK; the mark alone does not switch decoding to UTF-8.
        QTest::newRow("GBK behind a stray byte order mark")
            << kBom + gbk(u"[开启参数]\r\n仪器类型=综合测斜仪\r\n"_qs) << u"开启参数"_qs
            << u"仪器类型"_qs << u"综合测斜仪"_qs;
    }

    void readString() {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        writeBytes(iniPath(), file);
        const SettingsFile settings(iniPath());
        QCOMPARE(settings.readString(section, key), expected);
        // A successful lookup, even of a missing key, leaves lastError empty.
        QVERIFY(settings.lastError().isEmpty());
    }

    // The alias window shows the entries in file order and splits them at the first
    // "="; the decoders look the names up in the map.
    void readSectionAndMap() {
        // The section holds a comment, a blank line, a bare key, an empty value, and keys repeated
        // with and without case changes, followed by a second section.
        writeBytes(iniPath(),
                   gbk(u"[传感器名称]\r\n12=A=B\r\n; note\r\n\r\n 3 = 右岸 \r\n"
                       "bare\r\n7=\r\nAb=1\r\n3=dup\r\naB=2\r\n[测孔名称]\r\n1=x\r\n"_qs));
        const SettingsFile settings(iniPath());
        // readSection gives the trimmed lines in file order, with comments and blank lines dropped
        // and duplicates kept. " 3 = 右岸 " comes back as "3=右岸", so the blanks around the first '='
        // go too.
        QCOMPARE(settings.readSection(u"传感器名称"_qs),
                 (QStringList{"12=A=B", u"3=右岸"_qs, "bare", "7=", "Ab=1", "3=dup", "aB=2"}));
        QCOMPARE(settings.readSection(u"测孔名称"_qs), QStringList{"1=x"});
        QVERIFY(settings.readSection("none").isEmpty());

        // The map keeps the first of each key: 3 maps to 右岸, not dup, and aB is absent because Ab
        // came first. Both bare and 7= map to an empty value.
        const QHash<QString, QString> expected{
            {"12", "A=B"}, {"3", u"右岸"_qs}, {"bare", ""}, {"7", ""}, {"Ab", "1"}};
        QCOMPARE(settings.sectionMap(u"传感器名称"_qs), expected);
        const QHash<QString, QString> folded = settings.sectionMapFolded(u"传感器名称"_qs);
        // Looking up the folded form of " AB " finds the entry spelled Ab, so the folded map keys
        // entries by Text::foldKey.
        QCOMPARE(folded.value(Text::foldKey(u" AB ")), QString("1"));
        QCOMPARE(folded.value(Text::foldKey(u"3")), u"右岸"_qs);
        QVERIFY(settings.sectionMap("none").isEmpty());
    }

    void writeString_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // A null before means no file exists when the write starts; see the isNull check in
        // writeString.
        QTest::newRow("new file") << QByteArray() << "s"
                                  << "k"
                                  << "v" << QByteArray("[s]\r\nk=v\r\n");
        // The new key goes after the section's last non-blank line (the comment here) and before
        // the blank line that separates it from [t].
        QTest::newRow("new key after last non-blank line")
            << QByteArray("[s]\r\na=1\r\n; end\r\n\r\n[t]\r\nb=2\r\n") << "s"
            << "k"
            << "v" << QByteArray("[s]\r\na=1\r\n; end\r\nk=v\r\n\r\n[t]\r\nb=2\r\n");
        QTest::newRow("new key in empty section") << QByteArray("[s]\r\n[t]\r\n") << "s"
                                                  << "k"
                                                  << "v" << QByteArray("[s]\r\nk=v\r\n[t]\r\n");
        // A new section is appended at the end, after the existing blank line, with no blank line
        // added.
        QTest::newRow("new section at the end")
            << QByteArray("[t]\r\nb=2\r\n\r\n") << "s"
            << "k"
            << "v" << QByteArray("[t]\r\nb=2\r\n\r\n[s]\r\nk=v\r\n");
        const QByteArray junk = allBytesButLineFeed();
        // Only the k line changes. NUL, invalid GBK and binary junk on every other line come back
        // byte for byte.
        QTest::newRow("junk and invalid bytes kept around the edit")
            << raw("\x00\xFF junk\r\n") + junk + "\n[s]\r\n\x81\x30 bad\r\n" + junk +
                   "\nk=old\r\n\xFE\xFE=\xFF\r\n[t]\r\nk=x\r\n"
            << "s"
            << "k"
            << "new"
            << raw("\x00\xFF junk\r\n") + junk + "\n[s]\r\n\x81\x30 bad\r\n" + junk +
                   "\nk=new\r\n\xFE\xFE=\xFF\r\n[t]\r\nk=x\r\n";
        // The indent and the blanks around '=' stay, while the old value's trailing blanks go with
        // it.
        QTest::newRow("layout around equals kept") << QByteArray("[s]\r\n  k =  old  \r\n") << "s"
                                                   << "k"
                                                   << "new" << QByteArray("[s]\r\n  k =  new\r\n");
        // The match ignores case, and the file keeps its own spelling of section and key.
        QTest::newRow("spelling of names kept") << QByteArray("[S]\r\nKEY=1\r\n") << "s"
                                                << "key"
                                                << "2" << QByteArray("[S]\r\nKEY=2\r\n");
        QTest::newRow("first duplicate key changed") << QByteArray("[s]\r\nk=1\r\nk=2\r\n") << "s"
                                                     << "k"
                                                     << "3" << QByteArray("[s]\r\nk=3\r\nk=2\r\n");
        // The key is added to the first occurrence, even though only the second one holds it.
        QTest::newRow("first duplicate section gets the key")
            << QByteArray("[s]\r\na=1\r\n[s]\r\nk=2\r\n") << "s"
            << "k"
            << "3" << QByteArray("[s]\r\na=1\r\nk=3\r\n[s]\r\nk=2\r\n");
        QTest::newRow("equals inside value") << QByteArray() << "s"
                                             << "12"
                                             << "A=B" << QByteArray("[s]\r\n12=A=B\r\n");
        // Section, key and value are trimmed before writing.
        QTest::newRow("blanks trimmed") << QByteArray() << " s "
                                        << "\tk "
                                        << "  v v \t" << QByteArray("[s]\r\nk=v v\r\n");
        // A null value writes the key with nothing after the '='.
        QTest::newRow("empty value") << QByteArray("[s]\r\nk=1\r\n") << "s"
                                     << "k" << QString() << QByteArray("[s]\r\nk=\r\n");
        // A bare line matching the key gains "=v", and its trailing blank is dropped.
        QTest::newRow("line without equals gets a value") << QByteArray("[s]\r\nk \r\n") << "s"
                                                          << "k"
                                                          << "v" << QByteArray("[s]\r\nk=v\r\n");
        // The new line takes LF when the file uses LF; in the mixed case below it takes CRLF.
        QTest::newRow("LF file stays LF: key") << QByteArray("[s]\na=1\n") << "s"
                                               << "k"
                                               << "v" << QByteArray("[s]\na=1\nk=v\n");
        QTest::newRow("LF file stays LF: section") << QByteArray("[t]\n") << "s"
                                                   << "k"
                                                   << "v" << QByteArray("[t]\n[s]\nk=v\n");
        QTest::newRow("mixed line ends kept") << QByteArray("[s]\r\na=1\nb=2\r\n") << "s"
                                              << "k"
                                              << "v" << QByteArray("[s]\r\na=1\nb=2\r\nk=v\r\n");
        // A line end is put before the new line and none after it, so the file still ends without
        // one.
        QTest::newRow("no final line end: new key") << QByteArray("[s]\r\na=1") << "s"
                                                    << "k"
                                                    << "v" << QByteArray("[s]\r\na=1\r\nk=v");
        QTest::newRow("no final line end: value") << QByteArray("[s]\r\nk=1") << "s"
                                                  << "k"
                                                  << "2" << QByteArray("[s]\r\nk=2");
        QTest::newRow("no final line end: new section")
            << QByteArray("[t]\r\nb=2") << "s"
            << "k"
            << "v" << QByteArray("[t]\r\nb=2\r\n[s]\r\nk=v");
        // A file starting with a byte order mark stays UTF-8, mark included.
        QTest::newRow("UTF-8 file stays UTF-8")
            << kBom + "[s]\r\n"
            << "s" << u"名称"_qs << u"右岸"_qs << kBom + u"[s]\r\n名称=右岸\r\n"_qs.toUtf8();
        // The GBK file behind a mark is rewritten as GBK and keeps the mark.
        QTest::newRow("GBK behind a stray byte order mark stays GBK")
            << kBom + gbk(u"[s]\r\n名称=左岸\r\n"_qs) << "s" << u"名称"_qs << u"右岸"_qs
            << kBom + gbk(u"[s]\r\n名称=右岸\r\n"_qs);
    }

    void writeString() {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        // isNull separates rows with no file from rows whose file exists but is empty.
        if (!before.isNull())
            writeBytes(iniPath(), before);
        SettingsFile settings(iniPath());
        QVERIFY(settings.writeString(section, key, value));
        QVERIFY(settings.lastError().isEmpty());
        QCOMPARE(readBytes(iniPath()), after);
        // Reading back gives the trimmed value; for the null value, the empty result compares
        // equal.
        QCOMPARE(settings.readString(section, key), value.trimmed());
    }

    // Texts that would change the file's structure or could not be stored as given
    // are refused before anything is written.
    void rejectedWrite_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        // A section name that trims to empty leaves no header to write.
        QTest::newRow("empty section") << " "
                                       << "k"
                                       << "v";
        // A line break in any argument would add lines of its own, here a header.
        QTest::newRow("line break in section") << "s\r\n[t]"
                                               << "k"
                                               << "v";
        QTest::newRow("blank key") << "s"
                                   << " \t"
                                   << "v";
        // An '=' in a key would move the split point when the line is read back.
        QTest::newRow("key holding equals") << "s"
                                            << "a=b"
                                            << "v";
        // A key starting with '[' or ';' would read back as a header or a comment.
        QTest::newRow("key like a header") << "s"
                                           << "[t]"
                                           << "v";
        QTest::newRow("key like a comment") << "s"
                                            << ";k"
                                            << "v";
        QTest::newRow("line break in value") << "s"
                                             << "k"
                                             << "a\n[t]\nx=1";
        // Characters with no GBK form are refused rather than replaced.
        QTest::newRow("character outside GBK") << "s"
                                               << "k" << u"右岸\U0001F600"_qs;
        QTest::newRow("section outside GBK") << u"\U0001F600"_qs << "k"
                                             << "v";
    }

    void rejectedWrite() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray before("[s]\r\nk=1\r\n");
        writeBytes(iniPath(), before);
        SettingsFile settings(iniPath());

        // Both writers refuse the same texts. replaceSection also gets one acceptable entry, and
        // the whole call still fails.
        QVERIFY(!settings.writeString(section, key, value));
        QVERIFY(!settings.lastError().isEmpty());
        QVERIFY(!settings.replaceSection(section, {{"ok", "1"}, {key, value}}));
        QVERIFY(!settings.lastError().isEmpty());
        // Neither refused call touched the file.
        QCOMPARE(readBytes(iniPath()), before);

        // A successful write clears lastError, so an error from an earlier call does not linger.
        QVERIFY(settings.writeString("s", "k", "2"));
        QVERIFY(settings.lastError().isEmpty());
    }

    void eraseSection_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");

        // Every occurrence goes, whatever its case, together with its comments and blank lines;
        // the last one ends without a line end.
        QTest::newRow("every occurrence with all its lines")
            << QByteArray("pre=1\r\n[s]\r\na=1\r\n; c\r\n\r\n[t]\r\nb=2\r\n[S]\r\nc=3")
            << QByteArray("pre=1\r\n[t]\r\nb=2\r\n");
        // raw keeps the NUL, and bytes outside the erased section, invalid ones included, stay
        // untouched.
        QTest::newRow("junk elsewhere kept") << raw("\xFF\x00\r\n[t]\r\nb=\x81\r\n[s]\r\na=1\r\n")
                                             << raw("\xFF\x00\r\n[t]\r\nb=\x81\r\n");
        // Erasing a missing section still succeeds and leaves the bytes as they were.
        QTest::newRow("missing section") << QByteArray("[t]\nb=2") << QByteArray("[t]\nb=2");
    }

    void eraseSection() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        writeBytes(iniPath(), before);
        SettingsFile settings(iniPath());
        QVERIFY(settings.eraseSection("s"));
        QCOMPARE(readBytes(iniPath()), after);
        QVERIFY(settings.readSection("s").isEmpty());
    }

    void replaceSection_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<int>("shown"); // entries the caller showed; -1 all
        QTest::addColumn<QByteArray>("after");

        const Entries two{{"1", "A"}, {"2", "B"}};
        QTest::newRow("new file") << QByteArray() << two << -1
                                  << QByteArray("[s]\r\n1=A\r\n2=B\r\n");
        QTest::newRow("new section at the end")
            << QByteArray("[t]\r\nb=2\r\n") << two << -1
            << QByteArray("[t]\r\nb=2\r\n[s]\r\n1=A\r\n2=B\r\n");
        // The new entries take the old key's place, and the comment and the blank line before [t]
        // are kept after them.
        QTest::newRow("in place, comment and separating blank lines kept")
            << QByteArray("[s]\r\nold=1\r\n; c\r\n\r\n[t]\r\nb=2\r\n") << two << -1
            << QByteArray("[s]\r\n1=A\r\n2=B\r\n; c\r\n\r\n[t]\r\nb=2\r\n");
        // Nobody was shown the entries of a second occurrence.
        QTest::newRow("later duplicates kept")
            << QByteArray("[s]\r\nx=1\r\n[t]\r\nb=2\r\n[S]\r\ny=2\r\n") << Entries{{"1", "A"}} << -1
            << QByteArray("[s]\r\n1=A\r\n[t]\r\nb=2\r\n[S]\r\ny=2\r\n");
        // [尾 lacks its closing bracket, so 2=B still belongs to [s] and is replaced. The broken
        // line itself is kept and ends up after the new entries.
        QTest::newRow("broken header line kept, the keys after it replaced")
            << gbk(u"[s]\r\n1=A\r\n[尾\r\n2=B\r\n[t]\r\nb=2\r\n"_qs)
            << Entries{{"1", "X"}, {"2", "Y"}} << -1
            << gbk(u"[s]\r\n1=X\r\n2=Y\r\n[尾\r\n[t]\r\nb=2\r\n"_qs);
        // With shown at 2, only 1=A and 2=B, the first two entries, give way to 9=Z; 3=C was never
        // shown and stays.
        QTest::newRow("only the shown entries replaced")
            << QByteArray("[s]\r\n1=A\r\n2=B\r\n3=C\r\n") << Entries{{"9", "Z"}} << 2
            << QByteArray("[s]\r\n9=Z\r\n3=C\r\n");
        // With shown at 0, no entry is removed, and the new one follows 3=C, before the blank
        // line.
        QTest::newRow("none shown: new entries after the others")
            << QByteArray("[s]\r\n3=C\r\n\r\n[t]\r\nb=2\r\n") << Entries{{"1", "A"}} << 0
            << QByteArray("[s]\r\n3=C\r\n1=A\r\n\r\n[t]\r\nb=2\r\n");
        // " 1 " trims to the key 1, so it keeps the place of the first 1 and takes the value C of
        // the last.
        QTest::newRow("repeated key: first place, last value")
            << QByteArray() << Entries{{"1", "A"}, {"2", "B"}, {" 1 ", "C"}} << -1
            << QByteArray("[s]\r\n1=C\r\n2=B\r\n");
        // With nothing left in the section, its header goes too.
        QTest::newRow("no entries erase the section")
            << QByteArray("[s]\r\nx=1\r\n[t]\r\nb=2\r\n") << Entries{} << -1
            << QByteArray("[t]\r\nb=2\r\n");
        QTest::newRow("no entries, a comment keeps the header")
            << QByteArray("[s]\r\n; c\r\nx=1\r\n[t]\r\nb=2\r\n") << Entries{} << -1
            << QByteArray("[s]\r\n; c\r\n[t]\r\nb=2\r\n");
        QTest::newRow("no entries, a second occurrence kept")
            << QByteArray("[s]\r\nx=1\r\n[t]\r\nb=2\r\n[s]\r\ny=2\r\n") << Entries{} << -1
            << QByteArray("[t]\r\nb=2\r\n[s]\r\ny=2\r\n");
        // No entries and no file: the call succeeds, and the file is still not created.
        QTest::newRow("no entries and no file") << QByteArray() << Entries{} << -1 << QByteArray();
        // The header matches despite case and blanks, and its bytes, note included, stay as they
        // were.
        QTest::newRow("header bytes kept")
            << QByteArray("[ S ] ;x\r\nold=1\r\n") << Entries{{"1", "A"}} << -1
            << QByteArray("[ S ] ;x\r\n1=A\r\n");
        QTest::newRow("LF, no final line end") << QByteArray("[t]\nb=2") << Entries{{"1", "A"}}
                                               << -1 << QByteArray("[t]\nb=2\n[s]\n1=A");
        // A header without a line end gets CRLF before the first entry, and the last entry ends
        // without one.
        QTest::newRow("header is the last line")
            << QByteArray("[t]\r\nb=2\r\n[s]") << Entries{{"1", "A"}} << -1
            << QByteArray("[t]\r\nb=2\r\n[s]\r\n1=A");
        QTest::newRow("GBK names")
            << QByteArray() << Entries{{"3", u"右岸"_qs}} << -1 << gbk(u"[s]\r\n3=右岸\r\n"_qs);
    }

    void replaceSection() {
        QFETCH(QByteArray, before);
        QFETCH(Entries, entries);
        QFETCH(int, shown);
        QFETCH(QByteArray, after);
        if (!before.isNull())
            writeBytes(iniPath(), before);
        SettingsFile settings(iniPath());
        QVERIFY(settings.replaceSection("s", entries, shown));
        QVERIFY(settings.lastError().isEmpty());
        // A null after means the call must leave no file at all.
        if (after.isNull())
            QVERIFY(!QFile::exists(iniPath()));
        else
            QCOMPARE(readBytes(iniPath()), after);
    }

    // What an editor is shown: entries of the first occurrence only, without
    // comments and without a broken header line.
    void entries() {
        // The first [s] holds a comment, a broken header, padded blanks and a bare key; the second
        // [s] holds 3=C.
        writeBytes(iniPath(), gbk(u"[s]\r\n1=A=B\r\n; c\r\n[尾\r\n 2 = 乙 \r\nbare\r\n"
                                  u"[t]\r\nb=2\r\n[s]\r\n3=C\r\n"_qs));
        const SettingsFile settings(iniPath());
        // Only the first occurrence is listed, each pair trimmed and split at the first '='. The
        // comment and the broken header line are left out, and bare gets an empty value.
        QCOMPARE(settings.entries("s"), (Entries{{"1", "A=B"}, {"2", u"乙"_qs}, {"bare", ""}}));
        QVERIFY(settings.entries("missing").isEmpty());
    }

    // A write the disk refuses part-way (full disk, file-size limit) must report failure
    // and leave the file as it was: the write runs in a child process whose file-size
    // limit stops it, as a full disk would.
    void failedWriteKeepsTheFile_data() {
        QTest::addColumn<int>("entriesBefore"); // file size grows with these
        QTest::addColumn<int>("valueBytes");    // the value written
        QTest::addColumn<int>("limit");         // largest file the child may write
        QTest::addColumn<bool>("fits");

        // A limit of 0 lets the child write no byte at all.
        QTest::newRow("small file, no byte fits") << 1 << 100 << 0 << false;
        // The file starts at 18 bytes and the new line adds 106 more, so the 124 bytes overrun the
        // 60-byte limit part-way.
        QTest::newRow("small file, cut short") << 1 << 100 << 60 << false;
        // The 12000-byte value alone is larger than the 8192-byte limit.
        QTest::newRow("larger than a write buffer, cut at 8 KB") << 10 << 12000 << 8192 << false;
        // The thousand entries already make the file larger than 8192 bytes, so even a short new
        // line cannot be written in full.
        QTest::newRow("file of 20 KB, cut at 8 KB") << 1000 << 10 << 8192 << false;
        // 1 << 20 is 1048576 bytes, far above the roughly 12.1 KB the file reaches.
        QTest::newRow("room enough") << 10 << 12000 << (1 << 20) << true;
    }
    void failedWriteKeepsTheFile() {
        QFETCH(int, entriesBefore);
        QFETCH(int, valueBytes);
        QFETCH(int, limit);
        QFETCH(bool, fits);
        QByteArray before("[s]\r\n");
        for (int i = 0; i < entriesBefore; ++i)
            before += "key" + QByteArray::number(i) + "=value" + QByteArray::number(i) + "\r\n";
        writeBytes(iniPath(), before);
        // Each 'v' is one byte in GBK, so valueBytes is also the value's byte count.
        const QString value(valueBytes, u'v');

        // The size limit applies to the whole process, so the write runs in a forked child while
        // the test process keeps writing freely.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
            // Soft and hard limits are both set, so the child cannot raise them again.
            const rlimit rl{rlim_t(limit), rlim_t(limit)};
            // Exit codes tell the parent what happened: 3 the limit could not be set, 0 the write
            // succeeded, 1 it failed with the file named in lastError, 2 it failed without. _exit
            // skips the test framework's shutdown inside the child.
            if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
                ::_exit(3);
            SettingsFile settings(iniPath());
            if (settings.writeString("s", "new", value))
                ::_exit(0);
            ::_exit(settings.lastError().contains(kFileName) ? 1 : 2);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // Rows that fit expect 0; all others expect 1, a failure that names the file.
        QCOMPARE(WEXITSTATUS(status), fits ? 0 : 1);
        if (fits)
            QCOMPARE(SettingsFile(iniPath()).readString("s", "new"), value);
        else
            QCOMPARE(readBytes(iniPath()), before);
        // A cut-off write must not leave a partial temporary file beside the settings file.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{kFileName});
    }

    // A read-only folder or file refuses every write cleanly: false with a reason,
    // the file as it was, no temporary left behind; reading goes on. A file that
    // cannot be read must not be replaced by one holding only the new key.
    void unwritable_data() {
        QTest::addColumn<QFile::Permissions>("folderMode");
        QTest::addColumn<QFile::Permissions>("fileMode");
        QTest::addColumn<bool>("readable");

        QTest::newRow("read-only folder") << kFolderRo << kFileRw << true;
        QTest::newRow("read-only file") << kFolderRw << kFileRo << true;
        // With owner write only, the file can be written but not read, so a writer that cannot
        // read it must not replace it with just the new key.
        QTest::newRow("unreadable file")
            << kFolderRw << QFile::Permissions(QFile::WriteOwner) << false;
    }

    void unwritable() {
        QFETCH(QFile::Permissions, folderMode);
        QFETCH(QFile::Permissions, fileMode);
        QFETCH(bool, readable);
        const QByteArray before("[s]\r\nk=1\r\n");
        writeBytes(iniPath(), before);
        // The scratch folder is a subfolder, which entryList with QDir::Files does not list, so
        // the final listing is unaffected.
        const QString scratch = m_dir->filePath("scratch");
        QDir().mkpath(scratch);

        // Modes are set before the capabilities drop, while the process still has whatever power
        // it started with.
        QVERIFY(QFile::setPermissions(iniPath(), fileMode));
        QVERIFY(QFile::setPermissions(folder(), folderMode));
        // The guard restores write access on every exit, QSKIP and failed checks included, so the
        // temporary folder can still be removed.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(folder(), kFolderRw);
            QFile::setPermissions(iniPath(), kFileRw);
        });
        {
            // Capabilities are dropped only inside this block; the destructor restores them before
            // the explicit restore below.
            UserPermissions asUser;
            // When the probe shows that modes are not enforced, none of the refusals can be
            // expected, so the row is skipped.
            if (!readOnlyFoldersEnforced(scratch))
                QSKIP("file permissions are not enforced for this process");
            SettingsFile settings(iniPath());
            // Each writer is tried (changing a key, adding a key, adding a section, erasing and
            // replacing), and every one must fail.
            QVERIFY(!settings.writeString("s", "k", "2"));
            QVERIFY2(settings.lastError().contains(kFileName), qPrintable(settings.lastError()));
            QVERIFY(!settings.writeString("s", "new", "2"));
            QVERIFY(!settings.writeString("t", "new", "2"));
            QVERIFY(!settings.eraseSection("s"));
            QVERIFY(!settings.replaceSection("s", {{"a", "b"}}));
            QVERIFY(!settings.lastError().isEmpty());

            // When the file is readable, reading still works and clears lastError; an unreadable
            // file reads as empty and sets lastError.
            QCOMPARE(settings.readString("s", "k"), readable ? QString("1") : QString());
            QCOMPARE(settings.lastError().isEmpty(), readable);
        }
        // Restored here as well as by the guard, because the bytes must be readable for the checks
        // below.
        QFile::setPermissions(folder(), kFolderRw);
        QFile::setPermissions(iniPath(), kFileRw);
        QCOMPARE(readBytes(iniPath()), before);
        // Only the settings file remains, so no temporary was left behind.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{kFileName});
    }

    // Failures that hold for every user, root included.
    void unusablePath() {
        // The parent folder gone does not exist.
        const QString missing = m_dir->filePath("gone/" + kFileName);
        SettingsFile inMissingFolder(missing);
        QVERIFY(!inMissingFolder.writeString("s", "k", "v"));
        QVERIFY(!inMissingFolder.lastError().isEmpty());
        QVERIFY(!inMissingFolder.replaceSection("s", {{"k", "v"}}));
        // A failed write must not create the missing folder.
        QVERIFY(!QFileInfo::exists(m_dir->filePath("gone")));
        QCOMPARE(inMissingFolder.readString("s", "k"), QString());

        // A folder now sits at the settings path, so it can be neither read nor written as a file.
        QVERIFY(QDir().mkpath(iniPath()));
        SettingsFile onFolder(iniPath());
        QVERIFY(!onFolder.writeString("s", "k", "v"));
        QVERIFY(!onFolder.lastError().isEmpty());
        QVERIFY(!onFolder.eraseSection("s"));
        QCOMPARE(onFolder.readString("s", "k"), QString());
        // Unlike a missing file, a path that is a folder sets lastError on reading.
        QVERIFY(!onFolder.lastError().isEmpty());
        // The folder is not replaced by a file.
        QVERIFY(QFileInfo(iniPath()).isDir());
    }
};

// Expands to a main that runs every test slot under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(SettingsFileTest)
#include "app_settingsfile_test.moc"
