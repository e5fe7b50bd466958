#pragma once
// The settings file "系统配置.ini": an INI text file in the GBK code page, read and
// written with the semantics of the Windows profile functions.
//
// Every call reads the file afresh (it is small and other windows write it too);
// every write replaces the whole file atomically, so a crash or a full disk never
// leaves it half written: a write that fails (full disk, size limit) says so and the
// file stays exactly as it was. Lines that an operation does not change are written back
// byte for byte: the user's comments, junk, invalid bytes and line endings survive.
//
// Names of sections and keys compare without regard to ASCII case and are trimmed
// of surrounding blanks, as are values. With duplicate sections or keys, reads see
// and writes change the first occurrence.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class SettingsFile {
public:
    // Does not touch the disk.
    explicit SettingsFile(QString path);

    QString path() const;

    // The value of key in section; empty when the file, the section or the key is
    // missing (or the file cannot be read, see lastError()).
    QString readString(const QString& section, const QString& key) const;

    // Sets key in section to value, creating the file, the section or the key as
    // needed: a new key goes after the last non-blank line of its section, a new
    // section at the end of the file. Returns false with lastError() set when the
    // file cannot be written, or when a name or the value cannot be stored (empty
    // name, line break, a key holding "=" or starting with "[" or ";", a character
    // outside the file's code page); the file is then left as it was.
    bool writeString(const QString& section, const QString& key, const QString& value);

    // All entries of the section in file order, each as "key=value" (a line without
    // "=" as its bare text); comments and blank lines are left out.
    QStringList readSection(const QString& section) const;

    // The section's entries keyed as written; of keys that differ only in ASCII case
    // the first one counts, as in readString().
    QHash<QString, QString> sectionMap(const QString& section) const;

    // The same entries keyed by Text::foldKey(key), for case-insensitive lookups:
    // map.value(Text::foldKey(number)).
    QHash<QString, QString> sectionMapFolded(const QString& section) const;

    // Removes every occurrence of the section with all its lines. A missing file or
    // section is not an error and creates nothing.
    bool eraseSection(const QString& section);

    // The entries of the section's first occurrence that a user can edit, in file
    // order, as (key, value); a line without "=" has an empty value. Comments and
    // broken header lines ("[尾") are left out.
    QList<QPair<QString, QString>> entries(const QString& section) const;

    // Replaces the entries a caller showed with the given ones, in one atomic file
    // write: the first `shown` entries of entries(section) (all of them when
    // negative) go, and the new ones take the place of the first that went (after
    // the section's last non-blank line when none went; a new section at the end of
    // the file). Everything else stays byte for byte: comments, broken lines, entries
    // beyond the shown ones and later occurrences of the section. A key given twice
    // keeps its first place and its last value. A first occurrence left with nothing
    // but blank lines is removed. Nothing is written unless every entry can be stored.
    bool replaceSection(const QString& section, const QList<QPair<QString, QString>>& entries,
                        qsizetype shown = -1);

    // Why the last operation failed; empty after a success.
    QString lastError() const;

private:
    QString m_path;
    // Reads report failures here too, so a caller can tell a missing key from an
    // unreadable file.
    mutable QString m_lastError;
};
