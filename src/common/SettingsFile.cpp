#include "SettingsFile.h"

#include "common/Text.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iconv.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The file is GBK; a file someone saved as UTF-8 with a byte order mark stays UTF-8,
// so that lines we add match the rest of it.
enum class Codec { Gbk, Utf8 };

const char* codecName(Codec c) {
    return c == Codec::Gbk ? "GBK" : "UTF-8";
}

const char* utf16Name() {
    return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
}

class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (valid())
            iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Decodes line after line with one converter. A byte that starts no valid
// sequence becomes U+FFFD and decoding goes on with the next byte, so a broken
// byte never swallows the "=" or "]" after it.
class Decoder {
public:
    explicit Decoder(Codec c) : m_cv(utf16Name(), codecName(c)) {}
    bool valid() const { return m_cv.valid(); }
    qsizetype invalidBytes() const { return m_invalid; }

    QString decode(const QByteArray& raw) {
        iconv(m_cv.handle(), nullptr, nullptr, nullptr, nullptr);
        // No byte yields more than two UTF-16 units, replacements included.
        std::vector<char16_t> buf(size_t(raw.size()) * 2 + 2);
        char* in = const_cast<char*>(raw.constData());
        size_t inLeft = size_t(raw.size());
        char* out = reinterpret_cast<char*>(buf.data());
        size_t outLeft = buf.size() * sizeof(char16_t);
        while (inLeft > 0) {
            if (iconv(m_cv.handle(), &in, &inLeft, &out, &outLeft) != size_t(-1))
                break;
            if (errno != EILSEQ && errno != EINVAL)
                break;
            const char16_t replacement = 0xFFFD;
            std::memcpy(out, &replacement, sizeof replacement);
            out += sizeof replacement;
            outLeft -= sizeof replacement;
            ++in;
            --inLeft;
            ++m_invalid;
            iconv(m_cv.handle(), nullptr, nullptr, nullptr, nullptr);
        }
        const auto units =
            (out - reinterpret_cast<char*>(buf.data())) / qsizetype(sizeof(char16_t));
        return QString(reinterpret_cast<const QChar*>(buf.data()), units);
    }

private:
    Iconv m_cv;
    qsizetype m_invalid = 0;
};

// Empty when the text holds a character the code page cannot store: writing a
// substitute would silently change the user's name.
std::optional<QByteArray> encode(const QString& text, Codec c) {
    Iconv cv(codecName(c), utf16Name());
    if (!cv.valid())
        return std::nullopt;
    QByteArray out(text.size() * 4 + 8, Qt::Uninitialized);
    char* in = reinterpret_cast<char*>(const_cast<ushort*>(text.utf16()));
    size_t inLeft = size_t(text.size()) * sizeof(char16_t);
    char* o = out.data();
    size_t oLeft = size_t(out.size());
    if (iconv(cv.handle(), &in, &inLeft, &o, &oLeft) == size_t(-1))
        return std::nullopt;
    if (iconv(cv.handle(), nullptr, nullptr, &o, &oLeft) == size_t(-1))
        return std::nullopt;
    out.resize(o - out.data());
    return out;
}

QString trimBlanks(QStringView s) {
    return Text::trimmed(s);
}

char16_t foldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool sameName(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldAscii(a[i].unicode()) != foldAscii(b[i].unicode()))
            return false;
    return true;
}

struct Line {
    QByteArray content; // raw bytes without the line end
    QByteArray eol;     // "\r\n", "\n", or empty for a last line without one
    bool fresh = false; // written by this operation
};

enum class Kind { Blank, Comment, Header, Entry };

struct Parsed {
    Kind kind = Kind::Blank;
    QString name; // section of a header, key of an entry
    QString value;
    bool hasEquals = false;
};

Parsed classify(const QString& text) {
    Parsed p;
    const QString t = trimBlanks(text);
    if (t.isEmpty())
        return p;
    if (t.startsWith(u';')) {
        p.kind = Kind::Comment;
        return p;
    }
    if (t.startsWith(u'[')) {
        const qsizetype close = t.lastIndexOf(u']');
        if (close > 0) {
            p.kind = Kind::Header;
            p.name = trimBlanks(QStringView(t).mid(1, close - 1));
            return p;
        }
    }
    p.kind = Kind::Entry;
    const qsizetype eq = t.indexOf(u'=');
    p.hasEquals = eq >= 0;
    p.name = p.hasEquals ? trimBlanks(QStringView(t).left(eq)) : t;
    if (p.hasEquals)
        p.value = trimBlanks(QStringView(t).mid(eq + 1));
    return p;
}

// An entry the user can edit as key and value. A line that opens with "[" but is no
// header ("[尾") is somebody's broken section line: it is neither shown nor replaced.
bool editableEntry(const Parsed& p) {
    return p.kind == Kind::Entry && !p.name.startsWith(u'[');
}

struct Document {
    QByteArray bom;
    Codec codec = Codec::Gbk;
    QByteArray newline = "\r\n"; // for lines we add; a new file uses CRLF
    QList<Line> lines;
    QList<Parsed> parsed; // parallel to lines as loaded

    bool endsWithoutNewline() const { return !lines.isEmpty() && lines.last().eol.isEmpty(); }

    QByteArray bytes() const {
        QByteArray out = bom;
        for (const Line& l : lines)
            out += l.content + l.eol;
        return out;
    }
};

QList<Line> splitLines(const QByteArray& data) {
    QList<Line> lines;
    qsizetype pos = 0;
    while (pos < data.size()) {
        Line l;
        const qsizetype nl = data.indexOf('\n', pos);
        if (nl < 0) {
            l.content = data.mid(pos);
            pos = data.size();
        } else {
            qsizetype end = nl;
            if (end > pos && data[end - 1] == '\r') {
                --end;
                l.eol = "\r\n";
            } else {
                l.eol = "\n";
            }
            l.content = data.mid(pos, end - pos);
            pos = nl + 1;
        }
        lines.append(std::move(l));
    }
    return lines;
}

bool parseLines(Document& doc, Codec codec) {
    Decoder dec(codec);
    if (!dec.valid())
        return false;
    doc.codec = codec;
    doc.parsed.clear();
    qsizetype nonAscii = 0;
    for (const Line& l : std::as_const(doc.lines)) {
        doc.parsed.append(classify(dec.decode(l.content)));
        nonAscii += std::count_if(l.content.cbegin(), l.content.cend(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    }
    // A mark in front of text that is mostly not UTF-8 is a stray prefix of a GBK
    // file; a few broken bytes in UTF-8 text are just junk.
    if (codec == Codec::Utf8 && dec.invalidBytes() * 2 > nonAscii)
        return parseLines(doc, Codec::Gbk);
    return true;
}

QString systemReason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// Loads the file; a missing file is an empty document. Fails only when the file is
// there but cannot be read: a write must then not replace it with a fresh one.
bool load(const QString& path, Document& doc, bool& exists, QString& error) {
    const QFileInfo info(path);
    exists = info.exists();
    if (!exists)
        return true;
    const QString prefix = QStringLiteral("无法读取设置文件“%1”：").arg(path);
    if (info.isDir()) {
        error = prefix + systemReason(EISDIR);
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = prefix + f.errorString();
        return false;
    }
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        error = prefix + f.errorString();
        return false;
    }
    if (data.startsWith(kUtf8Bom)) {
        doc.bom = kUtf8Bom;
        data.remove(0, kUtf8Bom.size());
    }
    doc.lines = splitLines(data);
    for (const Line& l : std::as_const(doc.lines)) {
        if (!l.eol.isEmpty()) {
            doc.newline = l.eol;
            break;
        }
    }
    if (!parseLines(doc, doc.bom.isEmpty() ? Codec::Gbk : Codec::Utf8)) {
        error = prefix + QStringLiteral("系统不支持GBK编码转换");
        return false;
    }
    return true;
}

// Writes every byte and forces it to the disk before the new file takes the old
// one's name: a full disk or a size limit fails here, with the user's file untouched.
// (QSaveFile buffers small writes and has reported a commit as done after its last
// write failed, leaving an empty or cut file.)
bool writeReplacing(const QString& target, const QByteArray& bytes, int& err) {
    const QFileInfo info(target);
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") +
                                        info.fileName() + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return false;
    }
    auto fail = [&](int e) {
        err = e;
        ::unlink(temp.constData());
        return false;
    };
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    const char* p = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : ENOSPC;
            ::close(fd);
            return fail(e);
        }
        p += n;
        left -= size_t(n);
    }
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        return fail(e);
    }
    if (::close(fd) != 0)
        return fail(errno);
    if (::rename(temp.constData(), QFile::encodeName(target).constData()) != 0)
        return fail(errno);
    return true;
}

bool save(const QString& path, const QByteArray& bytes, bool exists, QString& error) {
    const QString prefix = QStringLiteral("无法写入设置文件“%1”：").arg(path);
    // Replacing a read-only file by renaming over it would succeed on this
    // platform; the user marked it read-only, so leave it.
    if (exists) {
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            error = prefix + systemReason(errno);
            return false;
        }
        ::close(fd);
    }
    // A link to the file stays a link; the file it names is replaced.
    const QString target = exists ? QFileInfo(path).canonicalFilePath() : path;
    int err = 0;
    if (!writeReplacing(target.isEmpty() ? path : target, bytes, err)) {
        error = prefix + systemReason(err) + QStringLiteral("，文件保持原样");
        return false;
    }
    return true;
}

struct Range {
    qsizetype header; // index of the "[name]" line
    qsizetype end;    // one past the section's last line
};

QList<Range> sectionRanges(const Document& doc, const QString& name) {
    QList<Range> out;
    qsizetype open = -1;
    for (qsizetype i = 0; i < doc.parsed.size(); ++i) {
        if (doc.parsed[i].kind != Kind::Header)
            continue;
        if (open >= 0)
            out.append({open, i});
        open = sameName(doc.parsed[i].name, name) ? i : -1;
    }
    if (open >= 0)
        out.append({open, doc.parsed.size()});
    return out;
}

qsizetype findKey(const Document& doc, const Range& r, const QString& key) {
    for (qsizetype i = r.header + 1; i < r.end; ++i)
        if (doc.parsed[i].kind == Kind::Entry && sameName(doc.parsed[i].name, key))
            return i;
    return -1;
}

// Index after the section's last non-blank line: where a new key goes, and where
// the blank lines that separate it from the next section begin.
qsizetype afterLastNonBlank(const Document& doc, const Range& r) {
    for (qsizetype i = r.end - 1; i > r.header; --i)
        if (doc.parsed[i].kind != Kind::Blank)
            return i + 1;
    return r.header + 1;
}

// Line ends after an edit: a line that has followers needs one; lines we appended
// to a file without a final line end leave it without one.
void settleLineEnds(QList<Line>& lines, const QByteArray& newline, bool endsWithoutNewline) {
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].eol.isEmpty())
            lines[i].eol = newline;
    if (!lines.isEmpty() && lines.last().fresh && endsWithoutNewline)
        lines.last().eol.clear();
}

bool hasLineBreak(const QString& s) {
    return s.contains(u'\n') || s.contains(u'\r');
}

bool checkSection(const QString& section, QString& error) {
    if (section.isEmpty())
        error = QStringLiteral("设置文件的节名不能为空");
    else if (hasLineBreak(section))
        error = QStringLiteral("节名“%1”不能含有换行").arg(section);
    return error.isEmpty();
}

bool checkEntry(const QString& key, const QString& value, QString& error) {
    if (key.isEmpty())
        error = QStringLiteral("设置文件的键名不能为空");
    else if (hasLineBreak(key) || key.contains(u'=') || key.startsWith(u'[') ||
             key.startsWith(u';'))
        error = QStringLiteral("键名“%1”不能含有换行或“=”，也不能以“[”或“;”开头").arg(key);
    else if (hasLineBreak(value))
        error = QStringLiteral("键“%1”的值不能含有换行").arg(key);
    return error.isEmpty();
}

std::optional<QByteArray> encodeOrFail(const QString& text, Codec c, QString& error) {
    auto bytes = encode(text, c);
    if (!bytes)
        error = QStringLiteral("“%1”含有%2编码无法保存的字符")
                    .arg(text, QString::fromLatin1(codecName(c)));
    return bytes;
}

Line freshLine(QByteArray content, const Document& doc) {
    return Line{std::move(content), doc.newline, true};
}

// The lines of a section, header first, ready to be placed in the document.
std::optional<QList<Line>> freshSection(const QString& section,
                                        const QList<QPair<QString, QString>>& entries,
                                        const Document& doc, QString& error) {
    QList<Line> out;
    const auto header = encodeOrFail(u'[' + section + u']', doc.codec, error);
    if (!header)
        return std::nullopt;
    out.append(freshLine(*header, doc));
    for (const auto& [key, value] : entries) {
        const auto line = encodeOrFail(key + u'=' + value, doc.codec, error);
        if (!line)
            return std::nullopt;
        out.append(freshLine(*line, doc));
    }
    return out;
}

// Keeps the key's bytes and the blanks after "=" as the user wrote them and puts the
// new value behind them.
void setValue(Line& line, const QByteArray& value) {
    QByteArray prefix = line.content;
    const qsizetype eq = prefix.indexOf('=');
    if (eq < 0) {
        while (!prefix.isEmpty() &&
               (prefix.endsWith(' ') || prefix.endsWith('\t') || prefix.endsWith('\r')))
            prefix.chop(1);
        prefix += '=';
    } else {
        qsizetype end = eq + 1;
        while (!value.isEmpty() && end < prefix.size() &&
               (prefix[end] == ' ' || prefix[end] == '\t'))
            ++end;
        prefix.truncate(end);
    }
    line.content = prefix + value;
}

using Edit = std::function<bool(Document&, QString& error)>;

// Reads the file, applies the edit and writes the result in one atomic replace.
// Nothing is written when the bytes would not change.
bool rewrite(const QString& path, QString& error, const Edit& edit) {
    Document doc;
    bool exists = false;
    if (!load(path, doc, exists, error))
        return false;
    const QByteArray before = doc.bytes();
    const bool endsWithoutNewline = doc.endsWithoutNewline();
    if (!edit(doc, error))
        return false;
    settleLineEnds(doc.lines, doc.newline, endsWithoutNewline);
    const QByteArray after = doc.bytes();
    if (after == before)
        return true;
    return save(path, after, exists, error);
}

// Drops every occurrence of the section; the lines of the others stay as they are.
void eraseRanges(Document& doc, const QList<Range>& ranges) {
    for (qsizetype i = ranges.size() - 1; i >= 0; --i)
        doc.lines.remove(ranges[i].header, ranges[i].end - ranges[i].header);
}

// Loads the file and finds the first occurrence of a section, which is the one the
// read functions use; false when the file cannot be read or has no such section.
bool firstSection(const QString& path, const QString& section, Document& doc, Range& range,
                  QString& error) {
    bool exists = false;
    if (!load(path, doc, exists, error))
        return false;
    const QList<Range> ranges = sectionRanges(doc, trimBlanks(section));
    if (ranges.isEmpty())
        return false;
    range = ranges.first();
    return true;
}

} // namespace

SettingsFile::SettingsFile(QString path) : m_path(std::move(path)) {}

QString SettingsFile::path() const {
    return m_path;
}

QString SettingsFile::lastError() const {
    return m_lastError;
}

QString SettingsFile::readString(const QString& section, const QString& key) const {
    m_lastError.clear();
    Document doc;
    Range range{};
    if (!firstSection(m_path, section, doc, range, m_lastError))
        return {};
    const QString k = trimBlanks(key);
    if (k.isEmpty())
        return {};
    const qsizetype i = findKey(doc, range, k);
    return i < 0 ? QString() : doc.parsed[i].value;
}

QStringList SettingsFile::readSection(const QString& section) const {
    m_lastError.clear();
    Document doc;
    Range range{};
    if (!firstSection(m_path, section, doc, range, m_lastError))
        return {};
    QStringList out;
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const Parsed& p = doc.parsed[i];
        if (p.kind == Kind::Entry)
            out.append(p.hasEquals ? p.name + u'=' + p.value : p.name);
    }
    return out;
}

QList<QPair<QString, QString>> SettingsFile::entries(const QString& section) const {
    m_lastError.clear();
    Document doc;
    Range range{};
    if (!firstSection(m_path, section, doc, range, m_lastError))
        return {};
    QList<QPair<QString, QString>> out;
    for (qsizetype i = range.header + 1; i < range.end; ++i)
        if (const Parsed& p = doc.parsed[i]; editableEntry(p))
            out.append({p.name, p.value});
    return out;
}

QHash<QString, QString> SettingsFile::sectionMap(const QString& section) const {
    m_lastError.clear();
    Document doc;
    Range range{};
    if (!firstSection(m_path, section, doc, range, m_lastError))
        return {};
    QHash<QString, QString> out;
    QSet<QString> seen;
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const Parsed& p = doc.parsed[i];
        if (p.kind != Kind::Entry || p.name.isEmpty())
            continue;
        const QString folded = Text::foldKey(p.name);
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        out.insert(p.name, p.value);
    }
    return out;
}

QHash<QString, QString> SettingsFile::sectionMapFolded(const QString& section) const {
    const QHash<QString, QString> asWritten = sectionMap(section);
    QHash<QString, QString> out;
    out.reserve(asWritten.size());
    for (auto it = asWritten.cbegin(); it != asWritten.cend(); ++it)
        out.insert(Text::foldKey(it.key()), it.value());
    return out;
}

bool SettingsFile::writeString(const QString& section, const QString& key, const QString& value) {
    m_lastError.clear();
    const QString s = trimBlanks(section), k = trimBlanks(key), v = trimBlanks(value);
    if (!checkSection(s, m_lastError) || !checkEntry(k, v, m_lastError))
        return false;
    return rewrite(m_path, m_lastError, [&](Document& doc, QString& error) {
        const QList<Range> ranges = sectionRanges(doc, s);
        if (ranges.isEmpty()) {
            const auto lines = freshSection(s, {{k, v}}, doc, error);
            if (!lines)
                return false;
            doc.lines.append(*lines);
            return true;
        }
        const qsizetype at = findKey(doc, ranges.first(), k);
        if (at >= 0) {
            const auto bytes = encodeOrFail(v, doc.codec, error);
            if (!bytes)
                return false;
            setValue(doc.lines[at], *bytes);
            return true;
        }
        const auto line = encodeOrFail(k + u'=' + v, doc.codec, error);
        if (!line)
            return false;
        doc.lines.insert(afterLastNonBlank(doc, ranges.first()), freshLine(*line, doc));
        return true;
    });
}

bool SettingsFile::eraseSection(const QString& section) {
    m_lastError.clear();
    const QString s = trimBlanks(section);
    if (!checkSection(s, m_lastError))
        return false;
    return rewrite(m_path, m_lastError, [&](Document& doc, QString&) {
        eraseRanges(doc, sectionRanges(doc, s));
        return true;
    });
}

bool SettingsFile::replaceSection(const QString& section,
                                  const QList<QPair<QString, QString>>& entries, qsizetype shown) {
    m_lastError.clear();
    const QString s = trimBlanks(section);
    if (!checkSection(s, m_lastError))
        return false;
    // As successive writes would leave them: a repeated key keeps its first place and
    // spelling and takes the last value.
    QList<QPair<QString, QString>> merged;
    QHash<QString, qsizetype> place;
    for (const auto& [key, value] : entries) {
        const QString k = trimBlanks(key), v = trimBlanks(value);
        if (!checkEntry(k, v, m_lastError))
            return false;
        const QString folded = Text::foldKey(k);
        if (const auto it = place.constFind(folded); it != place.cend()) {
            merged[*it].second = v;
        } else {
            place.insert(folded, merged.size());
            merged.append({k, v});
        }
    }
    return rewrite(m_path, m_lastError, [&](Document& doc, QString& error) {
        const QList<Range> ranges = sectionRanges(doc, s);
        if (ranges.isEmpty()) {
            if (merged.isEmpty())
                return true;
            const auto fresh = freshSection(s, merged, doc, error);
            if (!fresh)
                return false;
            doc.lines.append(*fresh);
            return true;
        }
        // Only the entries the caller was shown go; comments, broken lines, the
        // entries after the shown ones and later occurrences stay byte for byte.
        const Range first = ranges.first();
        QList<qsizetype> replaced;
        bool othersLeft = false;
        for (qsizetype i = first.header + 1; i < first.end; ++i) {
            if (editableEntry(doc.parsed[i]) && (shown < 0 || replaced.size() < shown))
                replaced.append(i);
            else if (doc.parsed[i].kind != Kind::Blank)
                othersLeft = true;
        }
        if (merged.isEmpty() && !othersLeft) {
            eraseRanges(doc, {first});
            return true;
        }
        QList<Line> fresh;
        if (!merged.isEmpty()) {
            const auto lines = freshSection(s, merged, doc, error);
            if (!lines)
                return false;
            fresh = lines->mid(1);
        }
        const qsizetype at = replaced.isEmpty() ? afterLastNonBlank(doc, first) : replaced.first();
        QList<Line> out;
        out.reserve(doc.lines.size() + fresh.size());
        for (qsizetype i = 0; i <= doc.lines.size(); ++i) {
            if (i == at)
                out.append(fresh);
            if (i < doc.lines.size() && !replaced.contains(i))
                out.append(doc.lines[i]);
        }
        doc.lines = std::move(out);
        return true;
    });
}
