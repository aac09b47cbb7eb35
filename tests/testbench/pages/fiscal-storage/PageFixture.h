#pragma once

#include "testbench/pages/PageFixture.h"

// A fiscal-storage page test: the page fixture and the storage's set-up.
class FiscalPageTest : public PageTest
{
protected:
    // The golden file of that name; with SUITE_UPDATE_GOLDEN set it is first
    // rewritten from the file of its extension written at base.
    static QByteArray Golden(const char *name, const QString &base)
    {
        const QString path = QStringLiteral(SUITE_SOURCE_DIR "/tests/testbench/pages/fiscal-storage/golden/") + name;
        if (qEnvironmentVariableIsSet("SUITE_UPDATE_GOLDEN")) {
            const QString ext = QString::fromLatin1(name).mid(QString::fromLatin1(name).lastIndexOf('.'));
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(FileBytes(base + ext));
        }
        return FileBytes(path);
    }

    // A registration report as document 1.
    void Fiscalize(uint32_t reasonCodeEx = 0, bool reregistration = false)
    {
        Register()->WithFiscalStorage([&](EmulatedFiscalStorage &fs) {
            FiscalRegistration r;
            r.inn = QStringLiteral("7700000000");
            r.rnm = QStringLiteral("0000000001000001");
            r.innOfd = QStringLiteral("7700000001");
            r.taxType = 5;
            r.workMode = 0x21;
            r.workModeEx = 0x08;
            r.reasonCode = 4;
            r.reasonCodeEx = reasonCodeEx;
            fs.AddRegistration(r, false);
            if (reregistration)
                fs.AddRegistration(r, true);
        });
    }
};
