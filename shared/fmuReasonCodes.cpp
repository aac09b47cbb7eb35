/*
 * Shows a scrollable list of check boxes built from the ReasonCodes table and converts between
 * their ticks and a 32-bit mask. Each box carries its bit number as its tag, and GetCode and
 * SetCode work through that tag, not through the row's position or object name. The constructor
 * creates the boxes before it restores saved ticks, and the destructor saves them while the boxes
 * still exist. Wheel events over the list are intercepted and take the same path as those over the
 * rest of the form.
 */
#include "shared/fmuReasonCodes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/Registry.h"
#include "shared/ControlParams.h"

TfmReasonCodes *fmReasonCodes = nullptr;

// Row index and bit agree only up to 21: row 22 holds bit 31, so a bit must not be used as an
// index here. A row left out would be zero-filled, giving a second bit 0 with a null text.
const TReasonCode ReasonCodes[ReasonCodeCount] = {
    {0, "Замена фискального накопителя"},
    {1, "Замена оператора фискальных данных"},
    {2, "Изменение наименования пользователя контрольно-кассовой техники"},
    {3, "Изменение адреса и (или) места установки (применения) контрольно-кассовой техники"},
    {4, "Перевод ККТ из автономного режима в режим передачи данных"},
    {5, "Перевод ККТ из режима передачи данных в автономный режим"},
    {6, "Изменение версии модели ККТ"},
    {7, "Изменение перечня систем налогообложения, применяемых при осуществлении расчетов"},
    {8, "Изменение номера автоматического устройства для расчетов, в составе которого применяется ККТ"},
    {9, "Перевод ККТ из автоматического режима в неавтоматический режим (осуществление расчетов кассиром)"},
    {10, "Перевод ККТ из неавтоматического режима (осуществление расчетов кассиром) в автоматический режим"},
    {11, "Перевод ККТ из режима, не позволяющего формировать БСО, в режим, позволяющий формировать БСО"},
    {12, "Перевод ККТ из режима, позволяющего формировать БСО, в режим, не позволяющий формировать БСО"},
    {13, "Перевод ККТ из режима расчетов в сети Интернет (позволяющего не печатать кассовый чек и БСО) в режим, "
         "позволяющий печатать кассовый чек и БСО"},
    {14, "Перевод ККТ из режима, позволяющего печатать кассовый чек и БСО, в режим расчетов в сети Интернет "
         "(позволяющего не печатать кассовый чек и БСО)"},
    {15, "Перевод ККТ из режима, позволяющего оказывать услуги платежного агента (субагента) или банковского "
         "платежного агента, в режим, не позволяющий оказывать услуги платежного агента (субагента) или банковского "
         "платежного агента"},
    {16, "Перевод ККТ из режима, не позволяющего оказывать услуги платежного агента (субагента) или банковского "
         "платежного агента в режим, позволяющий оказывать услуги платежного агента (субагента) или банковского "
         "платежного агента"},
    {17, "Перевод ККТ из режима, позволяющего применять ККТ при приеме ставок и выплате денежных средств в виде "
         "выигрыша при осуществлении деятельности по проведению азартных игр, в режим, не позволяющий применять ККТ "
         "при приеме ставок и выплате денежных средств в виде выигрыша при осуществлении деятельности по проведению "
         "азартных игр"},
    {18, "Перевод ККТ из режима, не позволяющего применять ККТ при приеме ставок и выплате денежных средств в виде "
         "выигрыша при осуществлении деятельности по проведению азартных игр, в режим, позволяющий применять ККТ при "
         "приеме ставок и выплате денежных средств в виде выигрыша при осуществлении деятельности по проведению "
         "азартных игр"},
    {19, "Перевод ККТ из режима, позволяющего применять ККТ при приеме денежных средств при реализации лотерейных "
         "билетов, электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных средств в виде "
         "выигрыша при осуществлении деятельности по проведению лотерей, в режим, не позволяющий применять ККТ при "
         "приеме денежных средств при реализации лотерейных билетов, электронных лотерейных билетов, приеме "
         "лотерейных ставок и выплате денежных средств в виде выигрыша при осуществлении деятельности по проведению "
         "лотерей"},
    {20, "Перевод ККТ из режима, не позволяющего применять ККТ при приеме денежных средств при реализации "
         "лотерейных билетов, электронных лотерейных билетов, приеме лотерейных ставок и выплате денежных средств в "
         "виде выигрыша при осуществлении деятельности по проведению лотерей, в режим, позволяющий применять ККТ при "
         "приеме денежных средств при реализации лотерейных билетов, электронных лотерейных билетов, приеме "
         "лотерейных ставок и выплате денежных средств в виде выигрыша при осуществлении деятельности по проведению "
         "лотерей"},
    {21, "Изменение версии ФФД"},
    {31, "Иные причины"},
};

namespace fmuReasonCodes {

// The bit number is taken modulo 32 because shifting a 32-bit value by 32 or more is undefined; 33
// therefore sets bit 1.
void SetBit(uint32_t &Value, uint32_t Bit)
{
    Value |= uint32_t(1) << (Bit % 32);
}

bool TestBit(uint32_t Value, uint32_t Bit)
{
    return (Value >> (Bit % 32)) & 1;
}

} // namespace fmuReasonCodes

namespace {

// A check box whose caption wraps over as many lines as the width needs.
class TWrapCheckBox : public QCheckBox
{
public:
    TWrapCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
    {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // Tells the layout that the height depends on the width, so a row grows when a narrower
        // form wraps its caption over more lines.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }

    // Measures the caption wrapped into the width right of the indicator, in a rectangle tall
    // enough not to limit it. The 40-pixel floor keeps the wrapping width positive in a very
    // narrow box. With a text 32 pixels high and a 13-pixel indicator the result is max(32, 13) +
    // 2 = 34.
    int heightForWidth(int width) const override
    {
        QRect r = fontMetrics().boundingRect(QRect(0, 0, qMax(40, width - TextLeft()), 100000),
                                             Qt::TextWordWrap, text());
        return qMax(r.height(), IndicatorSize().height()) + 2;
    }

    // The suggested height follows the current width; 705 is used only while the width is not
    // positive.
    QSize sizeHint() const override { return QSize(300, heightForWidth(width() > 0 ? width() : 705)); }
    QSize minimumSizeHint() const override { return QSize(100, IndicatorSize().height() + 2); }

protected:
    // Draws the box by hand because the wrapped caption must start at the top, beside an indicator
    // that stays level with its first line. The text rectangle has to match the one heightForWidth
    // measures, otherwise the last lines would be cut off.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        // The option still carries the checked, enabled and hover state for the indicator; only
        // the caption is removed, as it is drawn separately below.
        opt.text.clear();
        QRect ind = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
        // Only the horizontal position comes from the style. The top is fixed at 1, since a
        // centred indicator would sit halfway down a long caption.
        opt.rect = QRect(ind.left(), 1, ind.width(), ind.height());
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, &p, this);
        // Text drawn directly does not grey out by itself, so the disabled colour is chosen here.
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(QRect(TextLeft(), 0, width() - TextLeft(), height()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                   text());
        if (hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            focus.rect = QRect(TextLeft() - 2, 0, width() - TextLeft() + 2, height());
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }

    // Makes the whole row clickable, including wrapped lines and the space after them, rather than
    // just the area the style reports.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    QSize IndicatorSize() const
    {
        return QSize(style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this),
                     style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this));
    }
    // Left edge of the caption, shared by measuring and painting so that both wrap at the same
    // width. A 13-pixel indicator with a spacing of 6 gives 13 + 6 + 2 = 21.
    int TextLeft() const
    {
        return IndicatorSize().width() + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this) + 2;
    }
};

} // namespace

TfmReasonCodes::TfmReasonCodes(QWidget *parent, bool savedValues) : TBaseForm(parent), FSavedValues(savedValues)
{
    setObjectName(QStringLiteral("fmReasonCodes"));
    setWindowTitle(QStringLiteral("Коды причин изменения сведений о ККТ"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumWidth(736);
    resize(730, 519);

    scrlbx = new QScrollArea(this);
    scrlbx->setObjectName(QStringLiteral("scrlbx"));
    scrlbx->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so captions rewrap on resizing instead of keeping a
    // fixed width.
    scrlbx->setWidgetResizable(true);
    scrlbx->verticalScrollBar()->setTracking(true);
    auto *content = new QWidget;
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(8, 4, 8, 4);
    list->setSpacing(4);
    for (int i = 0; i < ReasonCodeCount; ++i) {
        const TReasonCode &row = ReasonCodes[i];
        // The visible number is the bit plus one: bit 0 is shown as 1 and bit 31 as 32.
        auto *box = new TWrapCheckBox(QStringLiteral("%1. %2").arg(row.Bit + 1).arg(QString::fromUtf8(row.Text)), content);
        // The name counts table rows while the tag holds the bit, so the last box is chk22 with
        // tag 31.
        box->setObjectName(QStringLiteral("chk%1").arg(i));
        SetTag(box, row.Bit);
        list->addWidget(box);
    }
    // Takes up spare height below the last row, so that the rows are not spread apart in a tall
    // form.
    list->addStretch(1);
    scrlbx->setWidget(content);
    // The scroll area would otherwise handle wheel events itself, and they would not reach this
    // form's wheelEvent.
    scrlbx->viewport()->installEventFilter(this);

    pnlBotton = new QWidget(this);
    pnlBotton->setObjectName(QStringLiteral("pnlBotton"));
    pnlBotton->setFixedHeight(41);
    auto *bottom = new QHBoxLayout(pnlBotton);
    bottom->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("OK"), pnlBotton);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnOk->setMinimumWidth(90);
    bottom->addWidget(btnOk);
    bottom->addStretch(1);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(scrlbx, 1);
    main->addWidget(pnlBotton);

    Bind(btnOk, &QPushButton::clicked, &TfmReasonCodes::btnOkClick);

    // Has to come after the loop above, because the stored ticks are put into the boxes it
    // creates.
    if (FSavedValues)
        Guard([this] { LoadParams(); });
    UpdateObject();
}

// The child widgets are destroyed only later, by the base class, so their ticks can still be read
// here. Errors go to a handler that logs them, since an exception must not leave a destructor.
TfmReasonCodes::~TfmReasonCodes()
{
    if (FSavedValues)
        RunGuarded([this] { SaveParams(); }, [](const QString &message) { qWarning("%s", qPrintable(message)); });
    // Another instance may be destroyed while the global one lives on, so the pointer is cleared
    // only by the form it refers to.
    if (fmReasonCodes == this)
        fmReasonCodes = nullptr;
}

// Starts from zero and sets the tagged bit of every ticked box. Ticks on the rows shown as 1, 3
// and 32 are bits 0, 2 and 31 and give 0x80000005.
uint32_t TfmReasonCodes::GetCode() const
{
    uint32_t code = 0;
    for (QWidget *w : ChildControls(scrlbx))
        if (auto *box = qobject_cast<QCheckBox *>(w); box && box->isChecked())
            fmuReasonCodes::SetBit(code, uint32_t(GetTag(box)));
    return code;
}

// Replaces the whole selection: a box whose bit is clear gets unticked. Bits without a box (22 to
// 30) are dropped, so after SetCode(0x00400001) GetCode returns 1.
void TfmReasonCodes::SetCode(uint32_t Value)
{
    for (uint32_t bit = 0; bit < 32; ++bit)
        if (QCheckBox *box = FindCheckBox(int(bit)))
            box->setChecked(fmuReasonCodes::TestBit(Value, bit));
}

// Searches by tag, which is the bit and not the row number. Callers must expect nullptr for a bit
// that has no row, such as 22.
QCheckBox *TfmReasonCodes::FindCheckBox(int Tag) const
{
    for (QWidget *w : ChildControls(scrlbx))
        if (auto *box = qobject_cast<QCheckBox *>(w); box && GetTag(box) == Tag)
            return box;
    return nullptr;
}

void TfmReasonCodes::LoadParams()
{
    LoadFormParams(this);
}

void TfmReasonCodes::SaveParams()
{
    SaveFormParams(this);
}

void TfmReasonCodes::FormMouseWheel(Qt::KeyboardModifiers shift, int wheelDelta)
{
    QScrollBar *bar = (shift & Qt::ShiftModifier) ? scrlbx->horizontalScrollBar() : scrlbx->verticalScrollBar();
    // The delta is subtracted because a smaller scroll value means further up: at 300, a delta of
    // 120 moves to 180. The bar itself limits the value to its range.
    bar->setValue(bar->value() - wheelDelta);
}

bool TfmReasonCodes::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == scrlbx->viewport() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        // Reporting the event as handled keeps the scroll area from scrolling a second time for
        // the same turn.
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}

void TfmReasonCodes::wheelEvent(QWheelEvent *event)
{
    // Shift+wheel arrives as a horizontal delta on some platforms.
    int delta = event->angleDelta().y() ? event->angleDelta().y() : event->angleDelta().x();
    FormMouseWheel(event->modifiers(), delta);
    // An accepted event is not passed on to the parent widget.
    event->accept();
}

void TfmReasonCodes::btnOkClick()
{
    UpdateObject();
    accept();
}
