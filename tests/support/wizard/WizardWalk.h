#pragma once

// Steps of a walk through the wizard's main window on the emulated register
// at COM1, for the walk tests of several test programs.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "wizard/frame/fmuMain.h"
#include "wizard/pages/fmuSelectWorkType.h"
#include "wizard/search/SerialPorts.h"
#include "wizard/search/TCPDeviceSearch.h"
#include "wizard/search/fmuSearchDevice.h"
#include "wizard/search/fmuTCPParams.h"

class TWizardWalk
{
protected:
    // The customer marker looked for in Marker (empty unless the test writes
    // it), the computer's ports the bench's register at COM1 only,
    // announcements on a port of the system's choice.
    void SetUpWalk()
    {
        SetBrennMarkerFolder(Marker.path());
        SetPortSource([] { return QList<TPortDevice>{{QStringLiteral("Эмулятор ККТ (COM1)"), QStringLiteral("KELVO\\EMULATOR")}}; });
        TfmTCPParams::SetAnnouncementPort(0);
    }
    // Closes the window and undoes SetUpWalk.
    void TearDownWalk()
    {
        Window.reset();
        SetBrennMarkerFolder(QString());
        SetPortSource({});
        TfmTCPParams::SetAnnouncementPort(TTCPDeviceSearch::DefaultPort);
    }

    TfmMain &Open()
    {
        Window = std::make_unique<TfmMain>();
        Window->show();
        return *Window;
    }
    int Index() const { return Window->PageIndex(); }
    template <typename T>
    T *PageOf() const
    {
        return qobject_cast<T *>(Window->PageByClass(&T::staticMetaObject));
    }
    void ClickNext() { QTest::mouseClick(Window->btnNext, Qt::LeftButton); }
    void ClickPrev() { QTest::mouseClick(Window->btnPrev, Qt::LeftButton); }
    // Page 0, the port type, the search (the register at COM1), then the task
    // in row of the work-type page.
    void ToTask(int row)
    {
        ClickNext();
        ASSERT_EQ(Index(), 18);
        ClickNext();
        ASSERT_EQ(Index(), 1);
        auto *search = PageOf<TfmSearchDevice>();
        ASSERT_TRUE(QTest::qWaitFor([&] { return search->lvDevices->count() == 1; }, 10000));
        search->lvDevices->setCurrentRow(0);
        ClickNext();
        ASSERT_EQ(Index(), 2);
        PageOf<TfmSelectWorkType>()->listBox->setCurrentRow(row);
        ClickNext();
    }

    QTemporaryDir Marker;
    std::unique_ptr<TfmMain> Window;
};
