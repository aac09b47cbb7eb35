#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "support/LayoutCheck.h"
#include "wizard/frame/fmuMain.h"

// A page shown in the wizard's window, once its events are processed: saved
// as marovia-<object name><suffix>.png when SUITE_SCREENSHOTS names a folder
// (the picture first: the check resizes the page), then the layout check.
inline void SaveAndCheckPage(TfmMain &form, TParamPage *page, const QString &suffix = {})
{
    QApplication::processEvents();
    const QString folder = qEnvironmentVariable("SUITE_SCREENSHOTS");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(form.grab().save(QDir(folder).filePath(QStringLiteral("marovia-%1%2.png").arg(page->objectName(), suffix))));
    }
    EXPECT_EQ(LayoutCheck::PageFindings(page, page->DesignSize()).join("; ").toStdString(), "");
}
