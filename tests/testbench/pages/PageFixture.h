#pragma once

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "kelvo/emulator/EmulatedFiscalStorage.h"
#include "support/LayoutCheck.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/FrameFixture.h"

#include <ostream>
#include <stdexcept>
#include <string>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A page test: the frame's fixture, a fixed Russian locale, the emulated
// register's clock standing at 01.03.2024 10:00:00.
class PageTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        SetClock(QTime(10, 0));
    }

    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        FrameTest::TearDown();
    }

    void SetClock(const QTime &time)
    {
        Register()->SetClock(QDateTime(QDate(2024, 3, 1), time), true);
    }

    void Storage(const std::function<void(EmulatedFiscalStorage &)> &f) { Register()->WithFiscalStorage(f); }

    static void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

    // The page's button of that object name; throws (failing the test) when missing.
    static QPushButton *Button(const QWidget &page, const char *name)
    {
        if (QPushButton *b = ButtonByName(&page, name))
            return b;
        throw std::runtime_error(std::string("no button ") + name);
    }

    // The shared layout check of a shown page at size; with SUITE_SCREENSHOTS
    // set to a folder the page is also saved there as <object name>.png.
    static void SaveAndCheckLayout(QWidget &page, QSize size)
    {
        const QString folder = qEnvironmentVariable("SUITE_SCREENSHOTS");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(page.grab().save(QDir(folder).filePath(page.objectName() + ".png")));
        }
        EXPECT_EQ(LayoutCheck::PageFindings(&page, size), QStringList()) << page.objectName().toStdString();
    }

    // The page shown at 600x480, after a click of button when one is named,
    // through the shared layout check.
    static void ShowAndCheck(QWidget &page, const char *button = nullptr)
    {
        const QSize size(600, 480);
        page.resize(size);
        page.show();
        if (button)
            Click(Button(page, button));
        SaveAndCheckLayout(page, size);
    }

    // The file's bytes, "<missing>" when it cannot be read.
    static QByteArray FileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    static QStringList Lines(QPlainTextEdit *memo)
    {
        const QString text = memo->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
};
