/*
 * Converts decimal text to an int strictly, raising EConvertError on anything else, overflow
 * included.
 */
#include "wizard/registration/WizardConvert.h"

int StrToInt(const QString &Text)
{
    bool ok = false;
    const int value = Text.toInt(&ok, 10);
    // toInt accepts surrounding blanks, so the trimmed comparison rejects them.
    if (!ok || Text.trimmed() != Text)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return value;
}
