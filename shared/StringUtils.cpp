/*
 * Brings a byte string to an exact length; a negative length gives an empty result.
 */
#include "shared/StringUtils.h"

QByteArray AddLeadingZeros(const QByteArray &S, int Len)
{
    if (S.size() > Len)
        return S.left(qMax(Len, 0));
    return QByteArray(Len - S.size(), '0') + S;
}
