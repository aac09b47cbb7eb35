/*
 * Classifies a product code by its length or, when no listed length fits, walks it as a chain of
 * GS1 application identifiers (AIs). parse_gs1 gathers digits until gs1_check_ai_size accepts the
 * run; gs1_process_ai then records the AI in the shared TMarkingDesc and returns how many bytes to
 * skip. GetGTIN runs the same parse and cuts its answer from the original string.
 */
#include "testbench/fiscal-data/gs1_parser.h"

#include <cstring>

const gs1_tag_size_desc gs1_tag_sizes[] = {
    {24, 3}, {25, 3}, {40, 3}, {41, 3}, {70, 4}, {80, 4}, {0xFFFF, 0},
};

// Where these differ from the GS1 table, the devices' own limits apply.
const gs1_tag_desc gs1_tags[] = {
    {0, 1, 18},    {1, 1, 14},    {2, 1, 14},    {10, 0, 20},   {11, 1, 6},    {13, 1, 6},
    {15, 1, 6},    {17, 0, 6},    {21, 0, 20},   {240, 0, 30},  {250, 0, 30},  {253, 0, 30},
    {30, 0, 8},    {37, 0, 8},    {402, 1, 17},  {410, 1, 13},  {411, 1, 13},  {412, 1, 13},
    {413, 1, 13},  {414, 1, 13},  {7003, 0, 10}, {8005, 0, 6},  {91, 0, 4},    {92, 0, 88},
    {93, 0, 4},    {94, 1, 1},    {0xFFFF, 0, 0},
};

// Divides away all but the first two digits: 8005 becomes 80 and gives 4, 240 becomes 24 and gives
// 3. A prefix that is not in the table means a two-digit AI.
quint8 gs1_check_ai_size(quint16 digits)
{
    quint16 n = digits;
    if (n >= 1000)
        n /= 100;
    if (n >= 100)
        n /= 10;
    for (const gs1_tag_size_desc *row = gs1_tag_sizes; row->first_digits != 0xFFFF; ++row) {
        if (row->first_digits == n)
            return row->len;
    }
    return 2;
}

void gs1_post_process_ai(quint16 ai, TMarkingDesc &result, quint8 size)
{
    if (ai == 21)
        result.serial_size = size;
    else if (ai == 8005)
        result.up_size = size;
}

// pos is the first byte of the value. Returns the bytes to skip, or 0 to end the walk; table
// lengths are far below the two error codes, so they cannot collide.
quint16 gs1_process_ai(quint16 ai, const QByteArray &data, quint16 pos, TMarkingDesc &result)
{
    const gs1_tag_desc *desc = gs1_tags;
    while (desc->tag != 0xFFFF && desc->tag != ai)
        ++desc;
    if (desc->tag == 0xFFFF)
        return GS1_UNKNOWN_AI;

    const quint16 at = quint16(pos - 2);
    switch (ai) {
    case 0:
        result.is_sscc_present = 1;
        result.kiz_id_offset = at;
        break;
    case 1:
        result.is_gtin_present = 1;
        result.kiz_id_offset = at;
        break;
    case 17:
        result.is_expdate_present = 1;
        result.expdate_offset = at;
        break;
    case 21:
        result.is_serial_present = 1;
        result.serial_offset = at;
        break;
    case 91:
        result.is_crypto_asymmetric = 1;
        result.kpkiz_id_offset = at;
        break;
    case 8005:
        result.up_offset = at;
        break;
    // AIs 92 and 93 end the walk, so their values are neither measured nor tested for being empty.
    case 92:
        result.kpkiz_sign_offset = at;
        return 0;
    case 93:
        result.is_crypto_symmetric = 1;
        result.kpkiz_id_offset = at;
        return 0;
    default:
        break;
    }

    if (desc->is_fixed) {
        gs1_post_process_ai(ai, result, desc->len);
        return desc->len;
    }
    // A separator right after a value of full length is consumed too.
    const qsizetype size = data.size();
    // Thirteen bytes and a separator give size 13 and skip 14; thirteen bytes that end the data
    // skip 13.
    for (quint8 j = 0;; ++j) {
        const qsizetype i = qsizetype(pos) + j;
        if (i >= size || data[i] == GS1_SEPARATOR) {
            // The end of the data ends a value as a separator does.
            if (j == 0)
                return GS1_EMPTY_VALUE;
            gs1_post_process_ai(ai, result, j);
            return i >= size ? j : quint16(j + 1);
        }
        if (j == desc->len) {
            gs1_post_process_ai(ai, result, j);
            return j;
        }
    }
}

int parse_gs1(const QByteArray &data, quint16 length, TMarkingDesc &result)
{
    std::memset(&result, 0, sizeof(result));
    // Never beyond the bytes that are there.
    const QByteArray code = data.left(qMin<qsizetype>(length, data.size()));
    const quint16 n = quint16(code.size());

    switch (n) {
    case 8:
        result.data_type = pckEAN8;
        return 0;
    case 13:
        result.data_type = pckEAN13;
        return 0;
    case 14:
        result.data_type = pckITF14;
        return 0;
    case 29:
        result.is_crypto_tobacco = 1;
        result.data_type = pckGS1DataMatrix;
        return 0;
    case 20:
        if (code[2] == '-' && code[9] == '-') {
            result.data_type = pckFurTag;
            return 0;
        }
        return 5;
    default:
        break;
    }

    result.data_type = pckGS1DataMatrix;
    // Wider than n, so adding a skip near 65535 cannot wrap and restart the walk.
    quint32 pos = 0;
    quint16 run = 0;
    int runLength = 0;
    while (pos < n) {
        const char ch = code[pos];
        if (ch < '0' || ch > '9')
            return 1;
        run = quint16(run * 10 + (ch - '0'));
        ++runLength;
        // Digits are counted apart from the value because leading zeros vanish: "01" is run 1 with
        // runLength 2. For 8005, the run 80 asks for 4 digits, so two more are read.
        if (runLength >= 2 && gs1_check_ai_size(run) == runLength) {
            ++pos;
            const quint16 skip = gs1_process_ai(run, code, quint16(pos), result);
            if (skip == GS1_UNKNOWN_AI)
                return 1;
            if (skip == GS1_EMPTY_VALUE)
                return 3;
            if (skip == 0)
                break;
            pos += skip;
            run = 0;
            runLength = 0;
        } else {
            ++pos;
        }
    }
    return 0;
}

QString GetGTIN(const QString &code)
{
    if (code.size() < 8 || code.size() > 0xFFFF)
        return QString();
    QByteArray bytes(code.size(), '\0');
    // One byte per character keeps byte offsets equal to string positions; UTF-8 could shift them.
    for (qsizetype i = 0; i < code.size(); ++i)
        bytes[i] = char(code[i].unicode() & 0xFF);
    TMarkingDesc desc;
    if (parse_gs1(bytes, quint16(code.size()), desc) != 0 || desc.data_type != pckGS1DataMatrix)
        return QString();
    if (desc.is_crypto_tobacco)
        return code.left(14);
    // For a code starting with 01 the stored offset is 0, and adding 2 reaches the value.
    return code.mid(desc.kiz_id_offset + 2, 14);
}
