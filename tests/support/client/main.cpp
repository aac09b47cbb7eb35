// A command-line client of the data-block protocol, for trying the server by
// hand:
//   zelmo_client (--tcp HOST:PORT | --local PATH) STEP...
// Steps: create NAME | getid NAME | call NAME ARG... ; | put NAME ARG | free | servers
// Arguments: i:NUMBER, s:TEXT, b:0|1, r:NUMBER (an integer out argument),
// v: (an unassigned Variant out argument).
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

#include "support/client/DataBlockClient.h"

using DataBlock::TWireVariant;

namespace {

// Turns one command-line word into a variant by its two-character prefix: "i:42" becomes the
// integer 42. toInt yields 0 for text that isn't a number.
TWireVariant Arg(const QString &a)
{
    const QString v = a.mid(2);
    if (a.startsWith(QLatin1String("i:")))
        return TWireVariant::I4(v.toInt());
    if (a.startsWith(QLatin1String("s:")))
        return TWireVariant::Text(v);
    if (a.startsWith(QLatin1String("b:")))
        return TWireVariant::Bool(v == QLatin1String("1"));
    if (a.startsWith(QLatin1String("r:"))) {
        TWireVariant r = TWireVariant::I4(v.toInt());
        // The flag makes it a by-reference argument that still carries its starting value, so
        // "r:5" sends 5.
        r.Tag |= DataBlock::VT_BYREF;
        return r;
    }
    // The whole word is compared, so "v:" followed by anything is refused as a bad argument.
    if (a == QLatin1String("v:"))
        return TWireVariant::Wrapper(TWireVariant::Empty());
    throw EClientError(QStringLiteral("Bad argument: %1").arg(a));
}

QString Show(const TWireVariant &v)
{
    // A wrapper is shown through its inner value; value(0) gives a default variant when Items is
    // empty, where plain indexing would be invalid.
    if (v.IsWrapper())
        return QStringLiteral("var ") + Show(v.Items.value(0));
    switch (v.BaseType()) {
    case DataBlock::VT_EMPTY: return QStringLiteral("(empty)");
    case DataBlock::VT_NULL: return QStringLiteral("(null)");
    case DataBlock::VT_BSTR: return QLatin1Char('"') + v.Str + QLatin1Char('"');
    case DataBlock::VT_R4:
    case DataBlock::VT_R8:
    // A date is printed as its raw number, not as a calendar date.
    case DataBlock::VT_DATE: return QString::number(v.Real);
    default: return QString::number(v.Int);
    }
}

void Print(const QString &text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // The connection kind and its address are required, but steps are not: without them the
    // program just connects and returns 0. Exit code 2 means wrong usage, 1 a failure while
    // running.
    if (args.size() < 2) {
        Print(QStringLiteral("usage: zelmo_client (--tcp HOST:PORT | --local PATH) STEP..."));
        return 2;
    }
    TDataBlockClient client;
    // The current object: each create replaces it, and getid, call, put and free act on it.
    int obj = -1;
    try {
        const QString how = args.takeFirst();
        const QString where = args.takeFirst();
        if (how == QLatin1String("--tcp")) {
            const int colon = where.lastIndexOf(QLatin1Char(':'));
            client.ConnectTcp(where.left(colon), where.mid(colon + 1).toInt());
        } else {
            client.ConnectLocal(where);
        }
        while (!args.isEmpty()) {
            const QString step = args.takeFirst();
            if (step == QLatin1String("create")) {
                obj = client.CreateObject(args.takeFirst());
                Print(QStringLiteral("object %1").arg(obj));
            } else if (step == QLatin1String("getid")) {
                Print(QStringLiteral("dispid %1").arg(client.GetID(obj, args.takeFirst())));
            } else if (step == QLatin1String("call")) {
                const QString name = args.takeFirst();
                QList<TWireVariant> callArgs;
                // Arguments run up to ";" or the end of the line, so only a call followed by
                // another step needs the ";", as in: call Add i:1 i:2 ";" free. A shell needs it
                // quoted.
                while (!args.isEmpty() && args.first() != QLatin1String(";"))
                    callArgs.append(Arg(args.takeFirst()));
                if (!args.isEmpty())
                    args.removeFirst();
                // Call returns a failing HResult instead of raising, so the failure is printed
                // below and the next step still runs. Error replies and unknown names do raise and
                // end the run.
                const auto r = client.Call(obj, name, callArgs);
                QStringList outs;
                // The out values are listed as Invoke collected them, last argument first.
                for (const TWireVariant &v : r.ByRef)
                    outs.append(Show(v));
                Print(QStringLiteral("%1: hresult %2, result %3%4")
                          .arg(name)
                          .arg(uint32_t(r.HResult), 8, 16, QLatin1Char('0'))
                          .arg(Show(r.Result))
                          .arg(outs.isEmpty() ? QString() : QStringLiteral(", out ") + outs.join(QStringLiteral(", "))));
            } else if (step == QLatin1String("put")) {
                const QString name = args.takeFirst();
                client.PutProperty(obj, name, Arg(args.takeFirst()));
                Print(QStringLiteral("%1 set").arg(name));
            } else if (step == QLatin1String("free")) {
                client.FreeObject(obj);
                // Printed once the request is sent; the server doesn't confirm it.
                Print(QStringLiteral("freed %1").arg(obj));
            } else if (step == QLatin1String("servers")) {
                Print(client.GetServers().join(QLatin1Char('\n')));
            } else {
                throw EClientError(QStringLiteral("Unknown step: %1").arg(step));
            }
        }
    } catch (const Exception &e) {
        Print(QStringLiteral("error: ") + e.Message());
        return 1;
    }
    return 0;
}
