#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "FrameFixture.h"
#include "testbench/frame/ButtonTable.h"
#include "testbench/frame/ReportPage.h"

namespace {

class TTablePage : public TReportPage
{
    Q_OBJECT
public:
    explicit TTablePage(QWidget *owner = nullptr);

    void btnRunClick() { Log.append("run"); }
    void btnAskClick() { Log.append(EnablesSeen()); }
    void btnThrowClick() { throw Exception("broken"); }
    QString EnablesSeen() { return ButtonByName(this, "btnRun")->isEnabled() ? "enabled" : "disabled"; }

    QGridLayout *Grid;
    QStringList Log;
};

const TButtonRow<TTablePage> Buttons[] = {
    {"btnRun", "Выполнить", "Run", &TTablePage::btnRunClick},
    {"btnAsk", "Спросить", nullptr, Guarded(&TTablePage::btnAskClick)},
    {"btnChecked", "Статус", "FNGetStatus", CheckedOp(&TKelvo::FNGetStatus)},
    {"btnUnchecked", "Синхр.", "FNCountersSync", UncheckedOp(&TKelvo::FNCountersSync)},
    {"btnThrow", "Сломать", nullptr, &TTablePage::btnThrowClick},
    {"btnSave", "Сохранить", nullptr, Guarded(&TTablePage::btnSaveAsClick)}, // a handler of the base
};

TTablePage::TTablePage(QWidget *owner) : TReportPage(owner)
{
    CreateReportMemo(MemoMode::ReadOnly);
    Grid = new QGridLayout;
    Grid->addWidget(new QLabel(QStringLiteral("в клетке"), this), 0, 1);
    AddButtonTable(this, Grid, Buttons, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(Grid);
    layout->addWidget(Memo);
}

// A row must name what it runs.
static_assert(!std::is_constructible_v<TButtonRow<TTablePage>, const char *, const char *, const char *>);
static_assert(!std::is_constructible_v<TButtonRun<TTablePage>, std::nullptr_t>);

class ButtonTableTest : public FrameTest
{
protected:
    QPushButton *Button(const char *name)
    {
        QPushButton *b = ButtonByName(&page, name);
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    void Click(const char *name) { QTest::mouseClick(Button(name), Qt::LeftButton); }

    void SetUp() override
    {
        FrameTest::SetUp();
        device = UseScriptedDevice();
    }

    std::shared_ptr<ScriptedDevice> device;
    TTablePage page;
};

TEST_F(ButtonTableTest, EveryRowBecomesANamedButtonWithItsCaptionAndHint)
{
    EXPECT_EQ(Button("btnRun")->text(), "Выполнить");
    EXPECT_EQ(Button("btnRun")->toolTip(), "Run");
    EXPECT_EQ(Button("btnAsk")->toolTip(), "");
    EXPECT_EQ(Button("btnChecked")->toolTip(), "FNGetStatus");
    EXPECT_EQ(ButtonByName(&page, "btnMissing"), nullptr);
}

TEST_F(ButtonTableTest, ButtonsFillColumnsTopDownAroundOccupiedCells)
{
    // Two to a column; the label holds (0, 1), so column 1 takes one button.
    struct Cell { const char *name; int row, column; };
    const Cell cells[] = {{"btnRun", 0, 0}, {"btnAsk", 1, 0}, {"btnChecked", 1, 1},
                          {"btnUnchecked", 0, 2}, {"btnThrow", 1, 2}, {"btnSave", 0, 3}};
    for (const Cell &c : cells) {
        int index = page.Grid->indexOf(Button(c.name));
        int row, column, rowSpan, columnSpan;
        page.Grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, c.row) << c.name;
        EXPECT_EQ(column, c.column) << c.name;
    }
}

TEST_F(ButtonTableTest, ColumnsShareTheWidestButtonsWidth)
{
    page.resize(800, 300);
    page.show();
    QCoreApplication::processEvents();
    const int width = Button("btnRun")->width();
    for (const char *name : {"btnAsk", "btnUnchecked", "btnSave"})
        EXPECT_EQ(Button(name)->width(), width) << name;
    EXPECT_GE(width, Button("btnChecked")->sizeHint().width());
}

TEST_F(ButtonTableTest, HandlerRowsRunAsPageActions)
{
    std::vector<TChangeType> changes;
    PageNotifier().OnChange = [&](QObject *, TChangeType c) { changes.push_back(c); };
    Click("btnRun");
    Click("btnAsk");
    PageNotifier().OnChange = {};
    // The guarded row starts no action: no start/stop, buttons stay enabled.
    EXPECT_EQ(page.Log, QStringList({"run", "enabled"}));
    EXPECT_EQ(changes, std::vector<TChangeType>({ctStart, ctStop}));
}

TEST_F(ButtonTableTest, CheckedOperationClearsTheMemoAndStopsOnAFailure)
{
    page.Memo->setPlainText("old");
    device->SetResults(KelvoOp::FNGetStatus, {3});
    Click("btnChecked");
    EXPECT_EQ(page.Memo->toPlainText(), "");
    EXPECT_EQ(device->Operations(), QStringList({"FNGetStatus"}));
    EXPECT_TRUE(Button("btnChecked")->isEnabled());
    EXPECT_EQ(answers.Count(), 0);
}

TEST_F(ButtonTableTest, UncheckedOperationKeepsTheMemo)
{
    page.Memo->setPlainText("kept");
    device->SetResults(KelvoOp::FNCountersSync, {2});
    Click("btnUnchecked");
    EXPECT_EQ(page.Memo->toPlainText(), "kept");
    EXPECT_EQ(device->Operations(), QStringList({"FNCountersSync"}));
}

TEST_F(ButtonTableTest, AFailingHandlerIsShownAndTheButtonsComeBack)
{
    Click("btnThrow");
    ASSERT_EQ(answers.Texts().size(), 1);
    EXPECT_TRUE(answers.Texts().first().contains("broken"));
    EXPECT_TRUE(Button("btnThrow")->isEnabled());
}

TEST_F(ButtonTableTest, StandardMemoIsFixedPitchAndReadOnlyWhenAsked)
{
    EXPECT_EQ(page.Memo->objectName(), "Memo");
    EXPECT_TRUE(page.Memo->isReadOnly());
    EXPECT_EQ(page.Memo->font().pixelSize(), ReportFontPixelSize);
    EXPECT_TRUE(QFontInfo(page.Memo->font()).fixedPitch());
    EXPECT_EQ(page.Memo->lineWrapMode(), QPlainTextEdit::NoWrap);
}

} // namespace

#include "ButtonTableTest.moc"
