#pragma once

#include <QString>
#include <QStringList>

// The operator-link template files: an XML document whose root OFDParams
// holds the nine texts of the operator page as child elements, in order.

inline constexpr int OFDTemplateCount = 9;
// The element names in file order.
extern const char *const OFDTemplateElements[OFDTemplateCount];

// The file's bytes: UTF-8 without BOM, two-space indent.
QByteArray OFDTemplateBytes(const QStringList &Texts);
// Writes the file as a whole (or not at all); raises on failure.
void SaveOFDTemplate(const QString &Path, const QStringList &Texts);

// Reads a template. False (Texts untouched) when the root is not OFDParams;
// a malformed document raises the reader's message with line and column and
// leaves Texts untouched. A missing element reads as empty. No DTD and no
// external entity is ever resolved.
bool ParseOFDTemplate(const QByteArray &Data, QStringList &Texts);
bool LoadOFDTemplate(const QString &Path, QStringList &Texts);

// <common app data>/Ostrevan/Marovia/Templates; "Ostrevan" is created when
// missing (a failure to do so is ignored).
QString OFDTemplateFolder();
// The folder's *.xml files (top level, name order) as full paths; the last
// one whose path holds Preferred (when not empty) goes first. A missing
// folder lists nothing.
QStringList OFDTemplateFiles(const QString &Folder, const QString &Preferred);
