#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "SearchFixture.h"
#include "wizard/frame/fmuMain.h"
#include "wizard/search/fmuSearchDevice.h"

namespace {

// Sixteen ports whose registers answer only at the last rate, each wrong
// rate a short silence: the searchers are mid-probe when they are released.
class SearchThreadTest : public SearchTest
{
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        Bench::Instance().Clear();
        // Long enough that all sixteen are still probing when a slow (sanitized) run looks.
        Bench::Instance().SetWrongRateSilence(200);
        QList<TPortDevice> ports;
        for (int com = 1; com <= 16; ++com) {
            PlaceAt(com, 2400);
            ports.append(UsbPort(com));
        }
        SetPorts(ports);
    }
    static bool Probing(const TfmSearchDevice &page)
    {
        int probing = 0;
        for (const ISearchDevicePtr &s : page.SearchDevices())
            probing += s->GetState().Text.startsWith(QStringLiteral("Поиск: ")) && !s->GetState().Finished;
        return probing == 16;
    }
};

TEST_F(SearchThreadTest, PageDestroyedMidSearch)
{
    auto page = std::make_unique<TfmSearchDevice>();
    page->show();
    page->PageShow();
    ASSERT_TRUE(WaitFor([&] { return Probing(*page); }));
    page.reset(); // waits for every thread, each after its current step
    SUCCEED();
}

TEST_F(SearchThreadTest, RepeatMidSearchReleasesTheOldSearchers)
{
    TfmSearchDevice page;
    page.show();
    page.PageShow();
    ASSERT_TRUE(WaitFor([&] { return Probing(page); }));
    const ISearchDevice *first = page.SearchDevices().first().get();
    // What "Повторить поиск" does.
    page.StopSearch();
    page.StartSearch();
    ASSERT_EQ(page.SearchDevices().size(), 16);
    EXPECT_NE(page.SearchDevices().first().get(), first);
    Bench::Instance().SetWrongRateSilence(0);
    ASSERT_TRUE(WaitFor([&] { return page.lblStatus->text() == QStringLiteral("Поиск завершен"); }, 30000));
    EXPECT_EQ(page.lvDevices->count(), 16);
}

TEST_F(SearchThreadTest, ClosingTheWindowStopsTheSearch)
{
    Controller() = TController();
    TfmMain window;
    window.show();
    auto *page = qobject_cast<TfmSearchDevice *>(window.PageByClass(&TfmSearchDevice::staticMetaObject));
    ASSERT_TRUE(page);
    window.ShowPage(1);
    ASSERT_TRUE(WaitFor([&] { return Probing(*page); }));
    window.close();
    ASSERT_TRUE(WaitFor([&] {
        for (const ISearchDevicePtr &s : page->SearchDevices())
            if (!s->GetState().Finished)
                return false;
        return true;
    }));
    for (const ISearchDevicePtr &s : page->SearchDevices())
        EXPECT_EQ(s->GetState().Text, QStringLiteral("Поиск отменен"));
}

} // namespace
