#pragma once

#include <QString>

// GetRes("[да]") for true, GetRes("[нет]") for false.
QString BoolToYesNo(bool Value);
