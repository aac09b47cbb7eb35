/*
 * Translates the programs' Russian texts and keeps the chosen language in locale.ini. GetRes looks
 * a text up in the installed catalogue and falls back to the text itself, so Russian needs no
 * catalogue. InstallTranslation swaps that catalogue and Qt's own translator; it does not read or
 * write the saved setting, which GetLanguage and SetLanguage handle. The catalogue and the cached
 * language each have their own lock.
 */
#include "shared/LangUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStringList>
#include <QTranslator>
#include <memory>

#include "platform/Exceptions.h"
#include "shared/DriverTypes.h"
#include "shared/FileUtils.h"

namespace {

// QTranslator is reentrant, not thread-safe: one lock serialises lookups and
// (un)installing, so workers may call GetRes at any time.
QMutex &CatalogueLock()
{
    static QMutex m;
    return m;
}

// Null while texts stay Russian. Touch it only with CatalogueLock held, as another thread may
// replace the object during a lookup.
std::unique_ptr<QTranslator> &Catalogue()
{
    static std::unique_ptr<QTranslator> t;
    return t;
}

QMutex &CacheLock()
{
    static QMutex m;
    return m;
}

// Empty means not read yet; guarded by CacheLock.
QString &LanguageCache()
{
    static QString s;
    return s;
}

// locale.ini is read and written as the profile-string functions do: section
// and key names compare without case, the value is the rest of the line
// trimmed with one pair of enclosing quotes dropped, other lines are kept as
// they are.
QString ReadIniValue(const QByteArray &content, const QString &section, const QString &key,
                     const QString &def)
{
    bool inSection = false;
    for (const QByteArray &raw : content.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Every header sets the flag anew, so a section that appears twice is searched in both
            // places and the first matching key wins.
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            const QString value = line.mid(eq + 1).trimmed();
            // The length test keeps a lone quote, which is both first and last character, from
            // being taken as a pair.
            if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
                && value.back() == value.front())
                return value.mid(1, value.size() - 2);
            return value;
        }
    }
    return def;
}

// Returns the new content: the key's line is replaced in place, or added at the section's end, or
// a new section is appended. Only the first section of that name is searched.
QByteArray WriteIniValue(const QByteArray &content, const QString &section, const QString &key,
                         const QString &value)
{
    // Content ending in a line break splits with an empty last piece. It is dropped because the
    // join below adds a final break again; otherwise each write would add a blank line. Empty
    // content also ends up with no lines.
    QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const QByteArray entry = (key + QLatin1Char('=') + value).toUtf8();
    qsizetype sectionAt = -1;
    qsizetype sectionEnd = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // The end is tested before the start is set, or the section's own header would close
            // it at once.
            if (sectionAt >= 0 && sectionEnd < 0)
                sectionEnd = i;
            if (line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0
                && sectionAt < 0)
                sectionAt = i;
            continue;
        }
        if (sectionAt >= 0 && sectionEnd < 0) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
                lines[i] = entry;
                return lines.join('\n') + '\n';
            }
        }
    }
    if (sectionAt < 0) {
        lines.append('[' + section.toUtf8() + ']');
        lines.append(entry);
    } else {
        // After the last non-blank line of the section.
        qsizetype at = sectionEnd < 0 ? lines.size() : sectionEnd;
        // Steps back over blank lines so the gap before the next header stays: with "[Locale]",
        // "A=1", "" and "[X]", at goes from 3 to 2. It stops right after the header in an empty
        // section.
        while (at > sectionAt + 1 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, entry);
    }
    return lines.join('\n') + '\n';
}

} // namespace

QString GetRes(const char *russianText)
{
    if (!russianText)
        return QString();
    {
        // Held through translate, so the catalogue cannot be destroyed in the middle of a lookup.
        QMutexLocker lock(&CatalogueLock());
        if (const auto &t = Catalogue()) {
            const QString s = t->translate("", russianText);
            if (!s.isEmpty())
                return s;
        }
    }
    return QString::fromUtf8(russianText);
}

// The first variable that is not empty decides, even if it yields no language; later ones are then
// not consulted.
QString TranslationLanguage()
{
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(name);
        if (value.isEmpty())
            continue;
        QString lang = value;
        // Cutting at each mark in turn leaves the part before the earliest: "de_DE.UTF-8" and
        // "de:en" both give "de", and "C.UTF-8" gives "C", which counts as Russian.
        for (QChar stop : {QLatin1Char(':'), QLatin1Char('_'), QLatin1Char('.'), QLatin1Char('@')}) {
            const qsizetype at = lang.indexOf(stop);
            if (at >= 0)
                lang.truncate(at);
        }
        if (lang.isEmpty() || lang == QLatin1String("C") || lang == QLatin1String("POSIX"))
            return QStringLiteral("RU");
        return lang.toUpper();
    }
    return QStringLiteral("RU");
}

// Replaces the translator for Qt's own texts. The static pointer keeps it alive, since
// installTranslator does not take ownership.
bool InstallQtTranslation(const QString &lang)
{
    static std::unique_ptr<QTranslator> qt;
    if (!qApp)
        return false;
    // The old translator goes before the new one is loaded, so a failed load leaves Qt's English
    // texts instead of the previous language.
    if (qt)
        QCoreApplication::removeTranslator(qt.get());
    qt.reset();
    const QString name = lang.toLower();
    if (name.isEmpty() || name == QLatin1String("en"))
        return false; // Qt's own texts are English
    auto t = std::make_unique<QTranslator>();
    if (!t->load(QStringLiteral("qtbase_") + name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(t.get());
    qt = std::move(t);
    return true;
}

// The result speaks only for the programs' catalogue: "ru" returns false although Qt's Russian
// texts may have been installed. A catalogue that fails to load still displaces the former one,
// and texts return to Russian.
bool InstallTranslation(const QString &lang)
{
    InstallQtTranslation(lang);
    const QString name = lang.toLower();
    std::unique_ptr<QTranslator> t;
    if (!name.isEmpty() && name != QLatin1String("ru")) {
        t = std::make_unique<QTranslator>();
        if (!t->load(QStringLiteral(":/i18n/") + name + QStringLiteral(".qm")))
            t.reset();
    }
    // Taken only after loading, so lookups in other threads wait just for the swap.
    QMutexLocker lock(&CatalogueLock());
    Catalogue() = std::move(t);
    return Catalogue() != nullptr;
}

// Drops the programs' catalogue only; Qt's translator stays installed.
void RemoveTranslation()
{
    QMutexLocker lock(&CatalogueLock());
    Catalogue().reset();
}

QString GetLanguageParamsFileName()
{
    return GetUserVelkorPath() + QStringLiteral("/locale.ini");
}

// Reads the file once and then answers from the cache. Only the exact value "EN" is accepted;
// anything else, "en" included, gives "RU", as does a file that cannot be read.
QString GetLanguage()
{
    QMutexLocker lock(&CacheLock());
    QString &cache = LanguageCache();
    if (!cache.isEmpty())
        return cache;
    QString lang = QStringLiteral("RU");
    if (const auto content = ReadSmallFile(GetLanguageParamsFileName())) {
        const QString value = ReadIniValue(*content, QStringLiteral("Locale"), QStringLiteral("Lang"),
                                           QStringLiteral("RU"));
        if (value == QLatin1String("EN"))
            lang = value;
    }
    cache = lang;
    return cache;
}

// Changes the file only: once GetLanguage has cached an answer, it keeps giving it until
// ClearLanguageCache is called.
void SetLanguage(const QString &Lang)
{
    const QString fileName = GetLanguageParamsFileName();
    const QByteArray content = ReadSmallFile(fileName).value_or(QByteArray());
    QSaveFile out(fileName);
    bool ok = out.open(QIODevice::WriteOnly);
    if (ok) {
        // A failed write needs no check here, because QSaveFile remembers it and commit then
        // returns false.
        out.write(WriteIniValue(content, QStringLiteral("Locale"), QStringLiteral("Lang"), Lang));
        ok = out.commit();
    }
    if (!ok)
        throw Exception(QStringLiteral("Unable to write to %1").arg(fileName));
}

void ClearLanguageCache()
{
    QMutexLocker lock(&CacheLock());
    LanguageCache().clear();
}
