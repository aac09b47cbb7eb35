// Anchor of the embedded translation catalogues (":/i18n/<lang>.qm").
#include <QtGlobal>

void suiteTranslationsAnchor() {}
