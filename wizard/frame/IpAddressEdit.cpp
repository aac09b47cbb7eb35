#include "wizard/frame/IpAddressEdit.h"

#include <QRegularExpressionValidator>
#include <QStringList>

namespace {

const QString Octet = QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])");

} // namespace

IpAddressEdit::IpAddressEdit(QWidget *parent) : QLineEdit(parent)
{
    // Partial addresses are intermediate input, so typing is never blocked
    // half-way; each octet is held to 0-255 as it is typed.
    const QRegularExpression re(QStringLiteral("^%1?(\\.%1?){0,3}$").arg(Octet));
    setValidator(new QRegularExpressionValidator(re, this));
}

std::optional<std::array<int, 4>> IpAddressEdit::Octets() const
{
    static const QRegularExpression whole(QStringLiteral("^%1\\.%1\\.%1\\.%1$").arg(Octet));
    const auto m = whole.match(text());
    if (!m.hasMatch())
        return std::nullopt;
    std::array<int, 4> octets{};
    for (int i = 0; i < 4; ++i)
        octets[i] = m.captured(i + 1).toInt();
    return octets;
}

void IpAddressEdit::SetOctets(const std::array<int, 4> &octets)
{
    QStringList parts;
    for (int o : octets)
        parts.append(QString::number(qBound(0, o, 255)));
    setText(parts.join(QLatin1Char('.')));
}
