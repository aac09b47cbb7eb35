/*
 * Describes one settings page as data: the base class gets the number 12, a label and a table of
 * nineteen entries, and the body only sets the name and title. The page has no handlers of its
 * own.
 */
#include "testbench/pages/device/TfmPrintCheckAttributeParams.h"

// Each entry holds a number from 0 to 18, a check box name ending in that number and a caption
// with tags in brackets. The captions differ in sense: 6 to 13, 15 and 17 name what is not
// printed, while 14, 16 and 18 name what is printed. When adding an entry, keep its number and
// name in step.
TfmPrintCheckAttributeParams::TfmPrintCheckAttributeParams(QWidget *owner)
    : TBitMaskPage(
          owner, 12, QStringLiteral("Значение Т17 П12:"),
          {
              {0, "chkAttribute0", "(1048) Наименование пользователя"},
              {1, "chkAttribute1", "(1009) Адрес расчетов"},
              {2, "chkAttribute2", "(1178) Место расчетов"},
              {3, "chkAttribute3", "(1117) Эл. почта отправителя"},
              {4, "chkAttribute4", "(1008) Тел. или адр. покупателя"},
              {5, "chkAttribute5", "(1212) Признак предмета расчета"},
              {6, "chkAttribute6", "(1060) Не печатать сайт ФНС"},
              {7, "chkAttribute7", " (1102, 1103, 1104, 1105, 1106, 1107) Не печатать налог на весь чек целиком"},
              {8, "chkAttribute8", " (1199, 1200) Не печатать ставку и сумму НДС за предмет расчета"},
              {9, "chkAttribute9", "(1227) Не печатать наименование покупателя"},
              {10, "chkAttribute10",
               " (1222, 1223, 1005, 1016, 1026, 1044, 1073, 1074, 1075) Не печатать признак и данные агента по "
               "предмету расчета"},
              {11, "chkAttribute11", " (1224, 1171, 1225, 1226) Не печатать данные и ИНН поставщика"},
              {12, "chkAttribute12", "(1229) Не печатать акциз"},
              {13, "chkAttribute13", "(1230) Не печатать код страны происхождения"},
              {14, "chkAttribute14", "(1038, 1042) Печатать номер смены и номер чека в смене"},
              {15, "chkAttribute15", " (2106) Не печатать результат проверки КТ"},
              {16, "chkAttribute16", "(1055) Печатать СНО на 6, 7 и 9 форматах чека"},
              {17, "chkAttribute17", "(1208) (ФФД 1.2) Не печатать меру количества предмета расчета"},
              {18, "chkAttribute18", "(1228) (ФФД 1.2) Печатать ИНН покупателя"},
          })
{
    setObjectName(QStringLiteral("fmPrintCheckAttributeParams"));
    setWindowTitle(QStringLiteral("Печать реквизитов"));
}
