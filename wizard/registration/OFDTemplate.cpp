/*
 * Writes and reads the operator page's texts as a small XML document and locates the template
 * files. OFDTemplateElements ties both directions together: a text's position in the list is its
 * element's position in that array, so reordering the names moves texts to other fields. Saving
 * builds the document in memory before the file is written; loading collects into a separate list
 * and hands it over once the whole document has been read.
 */
#include "wizard/registration/OFDTemplate.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "platform/Exceptions.h"
#include "platform/UserFolders.h"

const char *const OFDTemplateElements[OFDTemplateCount] = {
    "OFDServer", "OFDPort", "OFDName", "OFDUrl", "INNOFD", "TaxOfficeURL", "ServerKM", "PortKM", "SenderEmail",
};

namespace {
const QString RootName = QStringLiteral("OFDParams");
}

QByteArray OFDTemplateBytes(const QStringList &Texts)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(RootName);
    // A list that is too short yields empty elements for the rest, and extra texts are ignored.
    for (int i = 0; i < OFDTemplateCount; ++i)
        w.writeTextElement(QString::fromLatin1(OFDTemplateElements[i]), Texts.value(i));
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}

void SaveOFDTemplate(const QString &Path, const QStringList &Texts)
{
    QSaveFile file(Path);
    // The chain stops at the first failure. The target keeps its old content until commit
    // succeeds; otherwise the temporary file is discarded.
    if (!file.open(QIODevice::WriteOnly) || file.write(OFDTemplateBytes(Texts)) < 0 || !file.commit())
        throw Exception(QStringLiteral("Не удалось сохранить файл \"%1\": %2").arg(Path, file.errorString()));
}

bool ParseOFDTemplate(const QByteArray &Data, QStringList &Texts)
{
    // The reader never fetches external entities; DTD tokens are skipped.
    QXmlStreamReader r(Data);
    QStringList values(OFDTemplateCount);
    bool rootSeen = false;
    bool isOurs = false;
    int depth = 0;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1) {
                rootSeen = true;
                // Elements under a foreign root are still read to the end, but not collected.
                isOurs = r.name() == RootName;
            } else if (depth == 2 && isOurs) {
                const QString name = r.name().toString();
                const QString text = r.readElementText(QXmlStreamReader::SkipChildElements);
                --depth; // readElementText consumed the end element
                // Unknown names are ignored, and of repeated elements the last one wins.
                for (int i = 0; i < OFDTemplateCount; ++i)
                    if (name == QLatin1String(OFDTemplateElements[i]))
                        values[i] = text;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // Errors come before the root test, so a malformed document raises even when its root is
    // foreign. Empty input raises too.
    if (r.hasError())
        throw Exception(QStringLiteral("%1 (строка %2, столбец %3)")
                            .arg(r.errorString())
                            .arg(r.lineNumber())
                            .arg(r.columnNumber()));
    if (!rootSeen || !isOurs)
        return false;
    Texts = values;
    return true;
}

bool LoadOFDTemplate(const QString &Path, QStringList &Texts)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(Path, file.errorString()));
    return ParseOFDTemplate(file.readAll(), Texts);
}

QString OFDTemplateFolder()
{
    const QString common = GetCommonAppDataPath();
    QDir(common).mkdir(QStringLiteral("Ostrevan"));
    return common + QStringLiteral("/Ostrevan/Marovia/Templates");
}

QStringList OFDTemplateFiles(const QString &Folder, const QString &Preferred)
{
    QStringList files;
    const QDir dir(Folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    if (!Preferred.isEmpty()) {
        // Searching from the end finds the last match, and the others keep their order: a.xml,
        // shop1.xml, shop2.xml with "shop" become shop2.xml, a.xml, shop1.xml. The comparison is
        // case-sensitive.
        for (qsizetype i = files.size() - 1; i >= 0; --i)
            if (files[i].contains(Preferred)) {
                files.move(i, 0);
                break;
            }
    }
    return files;
}
