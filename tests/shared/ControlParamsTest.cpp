/*
 * Saves the values of a form's controls to a registry key and checks both the stored data and what
 * a later load does with it. Form builds a widget tree in memory, Fill gives it known values,
 * SaveControlParams writes them under dotted paths of object names, and LoadControlParams puts
 * them into another tree. Some tests skip the save and plant values in the key by hand, to see how
 * a load treats bad or older data. The fixture gives each test an open, empty key, and the paths
 * start with the name passed as first argument, here fmTest.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "platform/ProtectedData.h"
#include "platform/Registry.h"
#include "shared/BaseForm.h"
#include "shared/ControlParams.h"
#include "shared/RadioGroup.h"

namespace {

// Deleted with everything in it before and after each test, so it must not name a key that holds
// anything else.
const QString Key = QStringLiteral("\\SOFTWARE\\Ostrevan\\Tests\\ControlParamsTest");

// A form with one control of every kind, some of them nested.
struct Form
{
    // The object names are part of what is tested, since stored paths are built from them: edtText
    // inside grpMain is kept as fmTest.grpMain.edtText. Renaming a control or moving it to another
    // parent changes its path, and the expected lists below must follow.
    Form()
    {
        root = std::make_unique<QWidget>();
        root->setObjectName(QStringLiteral("fmTest"));
        auto *panel = Add<QGroupBox>(root.get(), "grpMain");
        edit = Add<QLineEdit>(panel, "edtText");
        readOnly = Add<QLineEdit>(panel, "edtReadOnly");
        readOnly->setReadOnly(true);
        memo = Add<QPlainTextEdit>(panel, "memText");
        spin = Add<QSpinBox>(panel, "seCount");
        // QSpinBox clamps values to its range, whose default minimum is 0, so without this the -42
        // set by Fill would become 0.
        spin->setRange(-1000, 1000);
        combo = Add<QComboBox>(panel, "cbKind");
        combo->addItems({"a", "b", "c"});
        check = Add<QCheckBox>(panel, "chkFlag");
        radio1 = Add<QRadioButton>(panel, "rbOne");
        radio2 = Add<QRadioButton>(panel, "rbTwo");
        group = Add<TRadioGroup>(panel, "rgMode");
        // Three items make 0 to 2 the valid indexes; the range test below relies on 3 being the
        // first one too high.
        group->SetItems({"x", "y", "z"});
        date = Add<QDateTimeEdit>(panel, "dtpDate");
        tabs = Add<QTabWidget>(root.get(), "PageControl");
        // The page has no object name, and that shows in the path as an empty part between two
        // dots: fmTest.PageControl..edtOnTab.
        auto *sheet = new QWidget;
        tabs->addTab(sheet, QStringLiteral("tab"));
        tabEdit = Add<QLineEdit>(sheet, "edtOnTab");
        hidden = Add<QGroupBox>(root.get(), "pnlSecret");
        // The tag sits on the outer box only, while edtHidden lies two levels further down, so the
        // tests also show that the whole subtree is left out.
        SetTag(hidden, TAG_NOT_SAVED);
        auto *inner = Add<QGroupBox>(hidden, "pnlInner");
        hiddenEdit = Add<QLineEdit>(inner, "edtHidden");
        scroll = Add<QScrollArea>(root.get(), "scrlbx");
        // This widget has no name either, but unlike the tab page it leaves no empty part: the
        // path is fmTest.scrlbx.chkInScroll. Its layout must exist before setWidget, because
        // QScrollArea does not show a widget whose layout is added later.
        auto *content = new QWidget;
        scrollCheck = Add<QCheckBox>(content, "chkInScroll");
        scroll->setWidget(content);
        secret = Add<QLineEdit>(root.get(), "edtPassword");
        // From here on the edit's text is expected in the key as binary data that UnprotectData
        // can turn back, not as a string.
        SetProtectedValue(secret);
    }

    // The first child gives its parent a vertical layout and later ones join it. Each widget
    // belongs to its Qt parent, so nothing made here is deleted by hand.
    template <class T>
    static T *Add(QWidget *parent, const char *name)
    {
        auto *w = new T(parent);
        w->setObjectName(QLatin1String(name));
        if (parent->layout() == nullptr)
            new QVBoxLayout(parent);
        parent->layout()->addWidget(w);
        return w;
    }

    // The values differ from what the Qt controls show when new (spin 0, combo 0, boxes unchecked,
    // edits empty), so a control that a load passes over is noticed when compared.
    void Fill()
    {
        edit->setText(QStringLiteral("текст"));
        readOnly->setText(QStringLiteral("ro"));
        memo->setPlainText(QStringLiteral("line 1\nline 2"));
        spin->setValue(-42);
        combo->setCurrentIndex(2);
        check->setChecked(true);
        radio2->setChecked(true);
        group->SetItemIndex(1);
        date->setDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)));
        tabEdit->setText(QStringLiteral("on tab"));
        hiddenEdit->setText(QStringLiteral("hidden"));
        scrollCheck->setChecked(true);
        secret->setText(QStringLiteral("12345"));
    }

    // Owns the whole tree; the raw pointers below are valid only as long as it lives.
    std::unique_ptr<QWidget> root;
    QLineEdit *edit, *readOnly, *tabEdit, *hiddenEdit, *secret;
    QPlainTextEdit *memo;
    QSpinBox *spin;
    QComboBox *combo;
    QCheckBox *check, *scrollCheck;
    QRadioButton *radio1, *radio2;
    TRadioGroup *group;
    QDateTimeEdit *date;
    QTabWidget *tabs;
    QGroupBox *hidden;
    QScrollArea *scroll;
};

class ControlParamsTest : public ::testing::Test
{
protected:
    // Deleting first clears what an aborted run may have left. The key then stays open in reg for
    // the whole test, which is why values are addressed by name alone.
    void SetUp() override
    {
        reg.DeleteKey(Key);
        ASSERT_TRUE(reg.OpenKey(Key, true));
    }
    void TearDown() override
    {
        reg.CloseKey();
        reg.DeleteKey(Key);
    }

    TRegistry reg;
};

TEST_F(ControlParamsTest, SavesOneValuePerControlUnderItsPath)
{
    Form f;
    f.Fill();
    SaveControlParams(QStringLiteral("fmTest"), f.root.get(), reg);

    QStringList names = reg.GetValueNames();
    // Sorting both lists keeps the test independent of the order in which controls are visited and
    // names are listed.
    names.sort();
    QStringList expected = {
        "fmTest.grpMain.edtText", "fmTest.grpMain.memText", "fmTest.grpMain.seCount", "fmTest.grpMain.cbKind",
        "fmTest.grpMain.chkFlag", "fmTest.grpMain.rbOne", "fmTest.grpMain.rbTwo", "fmTest.grpMain.rgMode",
        "fmTest.grpMain.dtpDate", "fmTest.PageControl..edtOnTab", "fmTest.scrlbx.chkInScroll",
        "fmTest.edtPassword",
    };
    expected.sort();
    EXPECT_EQ(names, expected); // no read-only edit, nothing under Tag 1000, no inner parts

    EXPECT_EQ(reg.ReadString("fmTest.grpMain.edtText"), QStringLiteral("текст"));
    // Line breaks are stored as CR LF although the memo itself uses a bare LF; the load test
    // expects the LF back.
    EXPECT_EQ(reg.ReadString("fmTest.grpMain.memText"), QStringLiteral("line 1\r\nline 2"));
    EXPECT_EQ(reg.ReadInteger("fmTest.grpMain.seCount"), -42);
    EXPECT_EQ(reg.ReadInteger("fmTest.grpMain.cbKind"), 2);
    EXPECT_EQ(reg.ReadInteger("fmTest.grpMain.chkFlag"), 1);
    // An unchecked button is stored as 0 and not left out, so a load can also clear a button.
    EXPECT_EQ(reg.ReadInteger("fmTest.grpMain.rbOne"), 0);
    EXPECT_EQ(reg.ReadInteger("fmTest.grpMain.rgMode"), 1);
    // The date is a single 8-byte double: whole days, plus the time as a fraction of a day. The
    // tolerance of 1e-9 day used below is less than a tenth of a millisecond.
    EXPECT_EQ(reg.GetDataType("fmTest.grpMain.dtpDate"), rdBinary);
    EXPECT_EQ(reg.GetDataSize("fmTest.grpMain.dtpDate"), 8);
    // 2024-02-29 is day 45351 after 1899-12-30; 13:45:30 is 0.5732638... of a day.
    EXPECT_NEAR(reg.ReadDateTime("fmTest.grpMain.dtpDate"), 45351 + (13 * 3600 + 45 * 60 + 30) / 86400.0, 1e-9);
    EXPECT_EQ(reg.GetDataType("fmTest.edtPassword"), rdBinary);
    QByteArray blob = reg.ReadBinaryData("fmTest.edtPassword");
    // Both checks are needed: the first shows that the text cannot be read in the blob, the second
    // that it is still recoverable.
    EXPECT_FALSE(blob.contains("12345"));
    EXPECT_EQ(UnprotectData(blob), QByteArray("12345"));
}

TEST_F(ControlParamsTest, LoadBringsEveryKindBack)
{
    {
        // This form is destroyed before the second one is built, so only the registry can carry
        // the values across.
        Form f;
        f.Fill();
        SaveControlParams(QStringLiteral("fmTest"), f.root.get(), reg);
    }
    Form g;
    // The spies are attached after the form is built and before the load, so they count only
    // signals that the load causes.
    QSignalSpy edited(g.edit, &QLineEdit::textChanged);
    QSignalSpy toggled(g.check, &QCheckBox::toggled);
    QSignalSpy comboChanged(g.combo, &QComboBox::currentIndexChanged);
    LoadControlParams(QStringLiteral("fmTest"), g.root.get(), reg);

    EXPECT_EQ(g.edit->text(), QStringLiteral("текст"));
    EXPECT_EQ(g.memo->toPlainText(), QStringLiteral("line 1\nline 2"));
    EXPECT_EQ(g.spin->value(), -42);
    EXPECT_EQ(g.combo->currentIndex(), 2);
    EXPECT_TRUE(g.check->isChecked());
    EXPECT_FALSE(g.radio1->isChecked());
    EXPECT_TRUE(g.radio2->isChecked());
    EXPECT_EQ(g.group->ItemIndex(), 1);
    EXPECT_EQ(g.date->dateTime(), QDateTime(QDate(2024, 2, 29), QTime(13, 45, 30)));
    EXPECT_EQ(g.tabEdit->text(), QStringLiteral("on tab"));
    EXPECT_TRUE(g.scrollCheck->isChecked());
    EXPECT_EQ(g.secret->text(), QStringLiteral("12345"));
    // These two stay empty because the save wrote nothing for them, although Fill had given both a
    // text.
    EXPECT_TRUE(g.readOnly->text().isEmpty());
    EXPECT_TRUE(g.hiddenEdit->text().isEmpty());
    // Restores run the edit's and check box's handlers, not the combo box's.
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_EQ(comboChanged.count(), 0);
}

TEST_F(ControlParamsTest, SavingTwiceWritesTheSameNamesAndCutsLongTexts)
{
    Form f;
    f.Fill();
    // Both texts are over the limit, by 904 and by 4 characters, and both must come back as
    // exactly 4096.
    f.memo->setPlainText(QString(5000, QLatin1Char('m')));
    f.edit->setText(QString(4100, QLatin1Char('e')));
    SaveControlParams(QStringLiteral("fmTest"), f.root.get(), reg);
    QStringList first = reg.GetValueNames();
    SaveControlParams(QStringLiteral("fmTest"), f.root.get(), reg);
    // Compared unsorted, so the second save must neither add names nor change their order.
    EXPECT_EQ(reg.GetValueNames(), first);
    EXPECT_EQ(reg.ReadString("fmTest.grpMain.memText").size(), 4096);
    EXPECT_EQ(reg.ReadString("fmTest.grpMain.edtText").size(), 4096);
}

// Each row plants one raw value, loads it into a new form and checks the control. An index that
// does not fit is treated differently by kind: the combo box falls back to its first item, while
// the radio group keeps what it had.
TEST_F(ControlParamsTest, StoredValuesAreCheckedAgainstTheControl)
{
    struct Case
    {
        const char *name;
        std::function<void(TRegistry &)> write;
        std::function<void(Form &)> verify;
    };
    const Case cases[] = {
        {"combo -1 gives the first item", [](TRegistry &r) { r.WriteInteger("fmTest.grpMain.cbKind", -1); },
         [](Form &f) { EXPECT_EQ(f.combo->currentIndex(), 0); }},
        {"combo past a shorter list gives the first item",
         [](TRegistry &r) { r.WriteInteger("fmTest.grpMain.cbKind", 7); },
         [](Form &f) { EXPECT_EQ(f.combo->currentIndex(), 0); }},
        {"check box 5 is checked", [](TRegistry &r) { r.WriteInteger("fmTest.grpMain.chkFlag", 5); },
         [](Form &f) { EXPECT_TRUE(f.check->isChecked()); }},
        {"radio group out of range is ignored", [](TRegistry &r) { r.WriteInteger("fmTest.grpMain.rgMode", 3); },
         [](Form &f) { EXPECT_EQ(f.group->ItemIndex(), 2); }},
        {"radio group -1 is ignored", [](TRegistry &r) { r.WriteInteger("fmTest.grpMain.rgMode", -1); },
         [](Form &f) { EXPECT_EQ(f.group->ItemIndex(), 2); }},
        {"damaged protected text reads as missing",
         [](TRegistry &r) { r.WriteBinaryData("fmTest.edtPassword", QByteArray(48, 'x')); },
         [](Form &f) { EXPECT_EQ(f.secret->text(), QStringLiteral("keep")); }},
        {"plain text of a protected field from earlier runs",
         [](TRegistry &r) { r.WriteString("fmTest.edtPassword", QStringLiteral("777")); },
         [](Form &f) { EXPECT_EQ(f.secret->text(), QStringLiteral("777")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting each row from an empty key keeps a value planted by an earlier row from being
        // loaded again.
        reg.DeleteKey(Key);
        ASSERT_TRUE(reg.OpenKey(Key, true));
        c.write(reg);
        Form f;
        // The starting values make the outcomes distinguishable: the combo starts at 1, so a
        // fallback to 0 is visible, while the group at 2 and the text "keep" show that a rejected
        // value left the control alone.
        f.group->SetItemIndex(2);
        f.combo->setCurrentIndex(1);
        f.secret->setText(QStringLiteral("keep"));
        LoadControlParams(QStringLiteral("fmTest"), f.root.get(), reg);
        c.verify(f);
    }
}

// Values of the wrong type or size stand next to good ones in the same group, on the tab page and
// in the scroll area. The good ones must still arrive, so a bad value may cost only its own
// control.
TEST_F(ControlParamsTest, MistypedValueIsSkippedAndTheWalkGoesOn)
{
    reg.WriteString("fmTest.grpMain.seCount", QStringLiteral("twelve"));   // text for a number
    reg.WriteInteger("fmTest.grpMain.edtText", 12);                         // number for a text
    reg.WriteBinaryData("fmTest.grpMain.dtpDate", QByteArray(4, '\0'));     // not 8 bytes
    reg.WriteInteger("fmTest.grpMain.chkFlag", 1);
    reg.WriteString("fmTest.PageControl..edtOnTab", QStringLiteral("reached"));
    reg.WriteInteger("fmTest.scrlbx.chkInScroll", 1);
    Form f;
    // Set to something other than the default 0, so that a reset would not pass for a skipped
    // value.
    f.spin->setValue(3);
    QDateTime before = f.date->dateTime();
    LoadControlParams(QStringLiteral("fmTest"), f.root.get(), reg);
    EXPECT_EQ(f.spin->value(), 3);
    // The number is not turned into the text "12"; a value of the wrong type is not converted.
    EXPECT_TRUE(f.edit->text().isEmpty());
    EXPECT_EQ(f.date->dateTime(), before);
    EXPECT_TRUE(f.check->isChecked());
    EXPECT_EQ(f.tabEdit->text(), QStringLiteral("reached"));
    EXPECT_TRUE(f.scrollCheck->isChecked());
}

TEST_F(ControlParamsTest, CompoundWidgetsAreOneControl)
{
    Form f;
    QStringList visited;
    // The lambda calls itself, so it needs a std::function it can capture by reference. Qt gives
    // inner parts, such as a scroll area's viewport, names that begin with qt_, so meeting one
    // means that ChildControls has exposed the inside of a compound widget.
    std::function<void(QWidget *)> walk = [&](QWidget *w) {
        for (QWidget *c : ChildControls(w)) {
            visited << c->objectName();
            walk(c);
        }
    };
    walk(f.root.get());
    for (const QString &name : visited)
        EXPECT_FALSE(name.startsWith(QLatin1String("qt_"))) << name.toStdString();
    // The opposite mistake is checked too: Qt places tab pages and scroll contents beneath such
    // inner parts, so skipping a part together with its children would lose these two controls.
    EXPECT_TRUE(visited.contains(QStringLiteral("edtOnTab")));
    EXPECT_TRUE(visited.contains(QStringLiteral("chkInScroll")));
}

} // namespace
