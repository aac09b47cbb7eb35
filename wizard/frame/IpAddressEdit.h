#pragma once

#include <QLineEdit>
#include <array>
#include <optional>

// An edit for an IPv4 address: up to four dotted octets of 0-255 can be
// typed; a text set from code stays as it is (a computer name, say).
class IpAddressEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit IpAddressEdit(QWidget *parent = nullptr);

    // The four octets, when the text is a whole address.
    std::optional<std::array<int, 4>> Octets() const;
    void SetOctets(const std::array<int, 4> &octets);
};
