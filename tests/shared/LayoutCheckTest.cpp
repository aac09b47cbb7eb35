/*
 * Builds small pages with known layout faults and checks that LayoutCheck reports the expected
 * finding, and nothing for a tidy page. Each FaultCase places its widgets by hand on a 300x200
 * page; LayoutFaultTest runs Findings on it and looks for a part of the message. The two plain
 * tests go through PageFindings, which measures a page at the given size and again at its minimum.
 * The expected parts repeat the message wording, so a change of wording in LayoutCheck has to be
 * made here too.
 */
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

#include "support/LayoutCheck.h"

namespace {

TEST(LayoutCheckTest, TidyLayoutHasNoFindings)
{
    QWidget page;
    auto *grid = new QGridLayout(&page);
    grid->addWidget(new QLabel(QStringLiteral("Номер ФН:")), 0, 0);
    grid->addWidget(new QPushButton(QStringLiteral("Запрос статуса ФН")), 0, 1);
    auto *box = new QGroupBox(QStringLiteral("Параметры"));
    (new QVBoxLayout(box))->addWidget(new QPushButton(QStringLiteral("Прервать")));
    grid->addWidget(box, 1, 0, 1, 2);
    EXPECT_EQ(LayoutCheck::PageFindings(&page, {400, 300}), QStringList());
}

struct FaultCase {
    const char *name;
    // Gets an empty page that already has its size; the widgets it creates are owned by that page
    // through their parent argument.
    std::function<void(QWidget &)> build;
    const char *expected; // a part of the one finding
};

class LayoutFaultTest : public testing::TestWithParam<FaultCase>
{
};

TEST_P(LayoutFaultTest, IsFound)
{
    QWidget page;
    // The page has no layout, so the widgets stay at the geometry a case sets, and the size is the
    // one named in the OutsideItsPage message.
    page.resize(300, 200);
    GetParam().build(page);
    const QStringList findings = LayoutCheck::Findings(&page);
    // A case whose widgets broke a second rule by accident would fail here, and the joined text
    // shows which.
    ASSERT_EQ(findings.size(), 1) << findings.join(u'\n').toStdString();
    EXPECT_TRUE(findings[0].contains(QString::fromUtf8(GetParam().expected)))
        << findings[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LayoutFaultTest,
    testing::Values(
        FaultCase{"ClippedButton",
                  [](QWidget &p) {
                      auto *b = new QPushButton(QStringLiteral("Обновление ключей ОКП"), &p);
                      b->setObjectName(QStringLiteral("btnUpdateKeys"));
                      b->setGeometry(10, 10, 60, 26);
                  },
                  "QPushButton btnUpdateKeys \"Обновление ключей ОКП\": text needs"},
        FaultCase{"ClippedLabel",
                  [](QWidget &p) {
                      auto *l = new QLabel(QStringLiteral("Дата и время последнего документа"), &p);
                      l->setGeometry(10, 10, 50, 20);
                  },
                  "QLabel \"Дата и время последнего документа\": text needs"},
        FaultCase{"WrappedLabelTooShort",
                  [](QWidget &p) {
                      auto *l = new QLabel(QStringLiteral("Очень длинный текст предупреждения, который "
                                                          "переносится на несколько строк"),
                                           &p);
                      l->setWordWrap(true);
                      // A wrapped label is judged by the height its text takes at 80 pixels wide,
                      // so the needed width in the message is 0.
                      l->setGeometry(10, 10, 80, 16);
                  },
                  "text needs 0x"},
        FaultCase{"OverlappingSiblings",
                  [](QWidget &p) {
                      auto *a = new QWidget(&p);
                      a->setObjectName(QStringLiteral("left"));
                      a->setGeometry(10, 10, 100, 50);
                      auto *b = new QWidget(&p);
                      b->setObjectName(QStringLiteral("right"));
                      // The left widget covers columns 10 to 109 and this one starts at 100, so
                      // ten columns are shared.
                      b->setGeometry(100, 10, 100, 50);
                  },
                  "QWidget left at 10,10 100x50 overlaps QWidget right"},
        FaultCase{"OutsideItsPage",
                  [](QWidget &p) {
                      auto *b = new QWidget(&p);
                      b->setObjectName(QStringLiteral("far"));
                      // 250 + 100 = 350 goes past the page's 300, while 150 + 30 = 180 stays
                      // within its 200.
                      b->setGeometry(250, 150, 100, 30);
                  },
                  "QWidget far at 250,150 100x30: outside QWidget (300x200)"}),
    [](const testing::TestParamInfo<FaultCase> &info) { return info.param.name; });

TEST(LayoutCheckTest, PageFindingsChecksTheSmallestSizeToo)
{
    // A button squeezed by a fixed maximum below its caption only at the
    // page's minimum width.
    QWidget page;
    auto *row = new QHBoxLayout(&page);
    auto *b = new QPushButton(QStringLiteral("Запрос итогов фискализации"));
    b->setMinimumWidth(40);
    // Ignored keeps the caption's width out of the layout's minimum, so the 40 set above counts
    // and the page can shrink until the caption no longer fits.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(b);
    const QStringList findings = LayoutCheck::PageFindings(&page, {600, 100});
    ASSERT_EQ(findings.size(), 1) << findings.join(u'\n').toStdString();
    EXPECT_TRUE(findings[0].startsWith(QStringLiteral("at "))) << findings[0].toStdString();
    EXPECT_TRUE(findings[0].contains(QStringLiteral("text needs"))) << findings[0].toStdString();
}

} // namespace
