/*
 * Builds and shows the modal about box. The constructor reads the firm's details from the
 * registry, with a built-in text for each one that is absent, and lays out the labels, links and
 * button. ShowAboutBox then fills in the program's title and version lines before it runs the
 * dialog, and showEvent centres it on the screen.
 */
#include "shared/fmuAbout.h"

#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

#include "platform/Registry.h"
#include "platform/Shell.h"

namespace {

// A value that is stored but empty counts as absent, so a label never comes out blank for it; when
// the key did not open, the registry is not asked at all.
QString ReadSetting(TRegistry &reg, bool open, const char *name, const QString &def)
{
    if (!open)
        return def;
    const QString value = reg.ReadString(QLatin1String(name), QString());
    return value.isEmpty() ? def : value;
}

// Draws the firm's name on a gradient in place of an image. The size equals the fixed size of
// imgLogo, so the label shows it without stretching; change both together.
QPixmap PlaceholderLogo(const QString &text)
{
    QPixmap pix(324, 86);
    QPainter p(&pix);
    QLinearGradient g(0, 0, 324, 86);
    g.setColorAt(0, QColor(0x1f, 0x3a, 0x6e));
    g.setColorAt(1, QColor(0x4a, 0x78, 0xb8));
    p.fillRect(pix.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pix.rect(), Qt::AlignCenter, text);
    return pix;
}

} // namespace

TAboutSettings AboutSettings()
{
    TRegistry reg;
    bool open = reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\Ostrevan\\About"));
    TAboutSettings s;
    s.FirmName = ReadSetting(reg, open, "FirmName", QStringLiteral("Компания-разработчик"));
    s.Address = ReadSetting(reg, open, "Address", QStringLiteral("Почтовый адрес компании"));
    s.WebSite = ReadSetting(reg, open, "WebSite", QStringLiteral("https://www.example.com/"));
    s.SupportMail = ReadSetting(reg, open, "SupportMail", QStringLiteral("support@example.com"));
    return s;
}

TfmAbout::TfmAbout(QWidget *parent) : TBaseForm(parent), FSettings(AboutSettings())
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    // The title-bar hints are listed one by one, so the window gets a close button but none to
    // minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumSize(343, 259);
    resize(376, 332);

    // This text stands only until ShowAboutBox sets the caller's title.
    NameLabel = new QLabel(QStringLiteral("Название программы"), this);
    NameLabel->setObjectName(QStringLiteral("NameLabel"));
    NameLabel->setAlignment(Qt::AlignCenter);
    QFont title = NameLabel->font();
    title.setBold(true);
    title.setPixelSize(21);
    NameLabel->setFont(title);
    NameLabel->setStyleSheet(QStringLiteral("color: navy;"));

    lblFirmName = new QLabel(FSettings.FirmName, this);
    lblFirmName->setObjectName(QStringLiteral("lblFirmName"));
    lblFirmName->setAlignment(Qt::AlignCenter);
    QFont bold = lblFirmName->font();
    bold.setBold(true);
    lblFirmName->setFont(bold);

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setFixedSize(324, 86);
    imgLogo->setScaledContents(true);
    imgLogo->setPixmap(PlaceholderLogo(FSettings.FirmName));

    Label1 = new QLabel(FSettings.Address, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);

    lbVersion = new QListWidget(this);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    lbVersion->setFrameShape(QFrame::NoFrame);
    lbVersion->setFocusPolicy(Qt::NoFocus);
    // The height is fixed, so lines that do not fit are reached by scrolling and the dialog does
    // not grow with them.
    lbVersion->setFixedHeight(34);
    lbVersion->setMinimumWidth(300);
    lbVersion->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));

    lblWebSite = new QLabel(QStringLiteral("Наш Web-сайт:"), this);
    lblWebSite->setObjectName(QStringLiteral("lblWebSite"));
    lblURL = new QLabel(this);
    lblURL->setObjectName(QStringLiteral("lblURL"));
    // Escaping keeps a character such as & or a quote in the stored address from breaking the tag.
    // Both values go into one arg call, which fills the markers in a single pass, so a percent
    // code inside the address is not taken for a marker.
    lblURL->setText(QStringLiteral("<a href=\"%1\" style=\"color: blue;\">%2</a>")
                        .arg(FSettings.WebSite.toHtmlEscaped(), FSettings.WebSite.toHtmlEscaped()));
    lblURL->setCursor(Qt::PointingHandCursor);
    lblSupport = new QLabel(QStringLiteral("Тех. поддержка:"), this);
    lblSupport->setObjectName(QStringLiteral("lblSupport"));
    lblSupportMail = new QLabel(this);
    lblSupportMail->setObjectName(QStringLiteral("lblSupportMail"));
    lblSupportMail->setText(QStringLiteral("<a href=\"mailto:%1\" style=\"color: blue; text-decoration: none;\">%2</a>")
                                .arg(FSettings.SupportMail.toHtmlEscaped(), FSettings.SupportMail.toHtmlEscaped()));
    lblSupportMail->setCursor(Qt::PointingHandCursor);
    // The shell opens the links (through the dialogs hook in tests).
    for (QLabel *link : {lblURL, lblSupportMail}) {
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
        // With this on, QLabel would open the address itself and not emit linkActivated, and the
        // handler below would not run.
        link->setOpenExternalLinks(false);
        connect(link, &QLabel::linkActivated, this, [](const QString &url) { OpenUrl(QUrl(url)); });
    }

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter anywhere in the dialog presses this button.
    btnOK->setDefault(true);
    btnOK->setMinimumWidth(90);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *links = new QGridLayout;
    links->addWidget(lblWebSite, 0, 0);
    links->addWidget(lblURL, 0, 1);
    links->addWidget(lblSupport, 1, 0);
    links->addWidget(lblSupportMail, 1, 1);
    // The second column takes the spare width, so the captions stay narrow and the links line up
    // beside them.
    links->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(NameLabel);
    layout->addWidget(lblFirmName);
    layout->addWidget(imgLogo, 0, Qt::AlignHCenter);
    layout->addWidget(Label1);
    layout->addWidget(lbVersion);
    layout->addLayout(links);
    // Takes the spare height when the dialog is enlarged, which keeps the button at the bottom.
    layout->addStretch(1);
    layout->addWidget(btnOK, 0, Qt::AlignHCenter);
}

// Moves the dialog at each show, whatever place it had. On a 1920 by 1080 screen at the origin the
// centre is 959, 539, so a frame of 380 by 360 goes to 769, 359.
void TfmAbout::showEvent(QShowEvent *event)
{
    TBaseForm::showEvent(event);
    // Centred on the screen, not over the window that opened it.
    if (QScreen *s = screen())
        move(s->geometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

void ShowAboutBox(QWidget *parent, const QString &Title, const QStringList &Lines)
{
    auto dlg = std::make_unique<TfmAbout>(parent);
    dlg->NameLabel->setText(Title);
    dlg->lbVersion->addItems(Lines);
    // Returns only when the dialog is closed; the pointer then deletes it, so it does not stay
    // behind as a child of parent.
    dlg->exec();
}
