/*
 * Turns a flag into bracketed yes or no text through GetRes.
 */
#include "shared/untTypes.h"

#include "shared/LangUtils.h"

QString BoolToYesNo(bool Value)
{
    return Value ? GetRes("[да]") : GetRes("[нет]");
}
