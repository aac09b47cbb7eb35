#pragma once

#include "testbench/frame/ReportPage.h"

class QSpinBox;

// The printer's fonts: metrics, a test print of a font's 256 codes, loading
// a user font or the small font beside the program, the fonts' hash, reset.
class TfmFont : public TReportPage
{
    Q_OBJECT
public:
    explicit TfmFont(QWidget *owner = nullptr);

    QSpinBox *seFontType;

    void btnGetFontMetricsClick();
    void btnGetFontsMetricsClick();
    void btnTestPrintClick();
    void btnLoadFontClick();
    void btnLoadSmallFontClick();
    void btnReadFontHashClick();

    // "../Fonts/font_9.spf" beside the program's folder.
    static QString SmallFontPath();

private:
    void LoadFontFile(const QString &fileName);
    void AddFontLines();
};
