#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Kinds of product codes (tag 1162), as the fiscal data format numbers them.
enum TProductCodeKind : quint16 {
    pckUnknown = 0x0000,
    pckEAN8 = 0x4508,
    pckEAN13 = 0x450D,
    pckITF14 = 0x490E,
    pckGS1DataMatrix = 0x444D,
    pckFurTag = 0x5246,
    pckVolumeEAN8 = 0x4F08,
    pckVolumeEAN13 = 0x4F0D,
    pckVolumeITF14 = 0x4F0E,
    pckEGAIS20 = 0xC514,
    pckEGAIS30 = 0xC51E,
};

#pragma pack(push, 1)

// What parse_gs1 found; positions are 0-based, two bytes before the value.
struct TMarkingDesc
{
    quint8 is_gtin_present;
    quint8 is_sscc_present;
    quint8 is_serial_present;
    quint8 is_crypto_symmetric;
    quint8 is_crypto_asymmetric;
    quint8 is_crypto_asymmetric_short;
    quint8 is_crypto_tobacco;
    quint8 is_expdate_present;
    quint8 is_crypto_asymmetric_short_legacy;
    quint16 kpkiz_id_offset;
    quint16 kpkiz_sign_offset;
    quint16 kiz_id_offset;
    quint16 expdate_offset;
    quint16 serial_offset;
    quint16 serial_size;
    quint16 up_offset;
    quint16 up_size;
    quint16 data_type;
};

// AI length by its first two digits.
struct gs1_tag_size_desc
{
    quint16 first_digits;
    quint8 len;
};

// One application identifier: fixed value length, or at most len up to a
// group separator.
struct gs1_tag_desc
{
    quint16 tag;
    quint8 is_fixed;
    quint8 len;
};

#pragma pack(pop)

static_assert(sizeof(TMarkingDesc) == 27);
static_assert(sizeof(gs1_tag_size_desc) == 3);
static_assert(sizeof(gs1_tag_desc) == 4);

// Both tables end with a row of 0xFFFF.
extern const gs1_tag_size_desc gs1_tag_sizes[];
extern const gs1_tag_desc gs1_tags[];

inline constexpr quint16 GS1_UNKNOWN_AI = 0xFFFE;
inline constexpr quint16 GS1_EMPTY_VALUE = 0xFFFF;
inline constexpr char GS1_SEPARATOR = 0x1D;

// Classifies and walks the first length bytes of data (never beyond its
// end). 0 success; 1 a non-digit where an AI is expected, or an unknown AI;
// 3 an empty variable value; 5 a 20-character code that is no fur tag.
int parse_gs1(const QByteArray &data, quint16 length, TMarkingDesc &result);

// The 14-digit GTIN of a marking code, or empty.
QString GetGTIN(const QString &code);

quint8 gs1_check_ai_size(quint16 digits);
quint16 gs1_process_ai(quint16 ai, const QByteArray &data, quint16 pos, TMarkingDesc &result);
void gs1_post_process_ai(quint16 ai, TMarkingDesc &result, quint8 size);
