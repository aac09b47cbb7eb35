/*
 * Maps the result codes of operations to the Russian texts that reach ResultCodeDescription. A
 * device that does not override resultText gets the shared table; TKelvo asks for the text after a
 * success, or when a failed operation left no description of its own.
 */
#include "kelvo/Device.h"

QString Device::resultText(int code) const
{
    return KelvoResultText(code);
}

// Negative codes go by their KELVO_E_ names and positive ones by number, all in one switch, so a
// code can be listed only once. An unlisted code gives an empty string, and TKelvo::Execute then
// builds a text from the number: 3 becomes "Неизвестная ошибка (3)".
QString KelvoResultText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Ошибок нет");
    case KELVO_E_NOLINK: return QStringLiteral("Нет связи");
    case KELVO_E_NOTSUPPORTED: return QStringLiteral("Операция не поддерживается");
    case KELVO_E_FILE: return QStringLiteral("Ошибка открытия файла");
    case KELVO_E_FILEACCESS: return QStringLiteral("Ошибка доступа к файлу");
    case KELVO_E_FILEFORMAT: return QStringLiteral("Ошибка формата файла");
    case KELVO_E_PORTLOCKED: return QStringLiteral("Порт заблокирован");
    case KELVO_E_DBEND: return QStringLiteral("Нет больше документов");
    case KELVO_E_DBPATH: return QStringLiteral("Папка базы данных не найдена");
    case KELVO_E_NOLD: return QStringLiteral("Логическое устройство не найдено");
    case 2: return QStringLiteral("Другое состояние ФН");
    case 8: return QStringLiteral("Нет запрошенных данных");
    case 51: return QStringLiteral("Некорректный параметр в команде");
    case 55: return QStringLiteral("Команда не поддерживается в данной реализации ККТ");
    case 69: return QStringLiteral("Сумма оплаты меньше итога чека");
    case 70: return QStringLiteral("Не хватает наличности в кассе");
    case 75: return QStringLiteral("Переполнение буфера печати");
    case 79: return QStringLiteral("Неверный пароль");
    case 80: return QStringLiteral("Идет печать предыдущей команды");
    case 93: return QStringLiteral("Таблица не определена");
    case 114: return QStringLiteral("Команда не поддерживается в данном подрежиме");
    case 115: return QStringLiteral("Команда не поддерживается в данном режиме");
    case 125: return QStringLiteral("Заводской номер уже введен");
    case 142: return QStringLiteral("Сумма безналичных оплат превышает итог чека");
    default: return QString();
    }
}
