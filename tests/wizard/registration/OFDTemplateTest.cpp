/*
 * Checks that nine OFD settings survive the trip to an XML template and back, and that template
 * files are listed in the right order. The texts travel as a list whose positions stand for fixed
 * elements, so order matters on both sides. Parsing has three outcomes: the list is replaced, a
 * foreign root is turned down with false, or malformed XML raises; in the last two the caller's
 * list stays as it was. Files live in temporary directories that are removed with their objects.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Exceptions.h"
#include "wizard/registration/OFDTemplate.h"

namespace {

// In the order of the elements in the file. The third text holds markup characters and Cyrillic,
// so escaping and UTF-8 are exercised by each test that saves the list.
const QStringList Nine = {
    QStringLiteral("ofd.example"), QStringLiteral("7790"), QStringLiteral("ОФД <Первый> & Ко"),
    QStringLiteral("www.ofd.example"), QStringLiteral("7704211201"), QStringLiteral("www.tax-service.example"),
    QStringLiteral("km.example"), QStringLiteral("8080"), QStringLiteral("a@b.example"),
};

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A fatal assertion returns from this helper only, not from the calling test, and needs a void
    // function.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(OFDTemplateTest, SavedFileHasTheExpectedBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xml"));
    QStringList texts = Nine;
    // Position 6 is ServerKM: an empty text must still give an element with a start and an end
    // tag.
    texts[6].clear();
    SaveOFDTemplate(path, texts);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray expected = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                  "<OFDParams>\n"
                                                  "  <OFDServer>ofd.example</OFDServer>\n"
                                                  "  <OFDPort>7790</OFDPort>\n")
        + QStringLiteral("  <OFDName>ОФД &lt;Первый&gt; &amp; Ко</OFDName>\n").toUtf8()
        + QByteArrayLiteral("  <OFDUrl>www.ofd.example</OFDUrl>\n"
                            "  <INNOFD>7704211201</INNOFD>\n"
                            "  <TaxOfficeURL>www.tax-service.example</TaxOfficeURL>\n"
                            "  <ServerKM></ServerKM>\n"
                            "  <PortKM>8080</PortKM>\n"
                            "  <SenderEmail>a@b.example</SenderEmail>\n"
                            "</OFDParams>\n");
    EXPECT_EQ(f.readAll(), expected);
}

TEST(OFDTemplateTest, RoundTripRestoresTheNineTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xml"));
    SaveOFDTemplate(path, Nine);
    QStringList back;
    ASSERT_TRUE(LoadOFDTemplate(path, back));
    EXPECT_EQ(back, Nine);
}

TEST(OFDTemplateTest, ReadsWhatItAcceptsAndLeavesTheRestAlone)
{
    // Each case starts from nine filled texts, so an empty result proves that the position was
    // cleared, not merely left unset.
    const QStringList before = Nine;
    const struct
    {
        const char *name;
        QByteArray xml;
        bool taken;
        QStringList expected; // when taken
    } cases[] = {
        {"missing element empties it, <X/> and blanks accepted, BOM accepted",
         QByteArrayLiteral("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<OFDParams>\n  <OFDServer> s </OFDServer>\n  <PortKM/>\n"
                           "  <Unknown>x</Unknown>\n</OFDParams>\n"),
         true,
         {QStringLiteral(" s "), {}, {}, {}, {}, {}, {}, {}, {}}},
        {"another root", QByteArrayLiteral("<Other><OFDServer>x</OFDServer></Other>"), false, {}},
    };
    for (const auto &c : cases) {
        QStringList texts = before;
        EXPECT_EQ(ParseOFDTemplate(c.xml, texts), c.taken) << c.name;
        EXPECT_EQ(texts, c.taken ? c.expected : before) << c.name;
    }
}

TEST(OFDTemplateTest, MalformedXmlRaisesWithPositionAndChangesNothing)
{
    QStringList texts = Nine;
    try {
        ParseOFDTemplate(QByteArrayLiteral("<OFDParams>\n<OFDServer>x</OFDServer>\n<OFDName>y</OFDPort>\n</OFDParams>"), texts);
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("строка 3"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("столбец"))) << e.Message().toStdString();
    }
    EXPECT_EQ(texts, Nine);
}

TEST(OFDTemplateTest, NeverReadsAnExternalEntity)
{
    QTemporaryDir dir;
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    // The file really exists, so a parser that resolved the entity would have something to insert.
    WriteFile(secret, "TOP-SECRET");
    const QByteArray xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE OFDParams [<!ENTITY x SYSTEM \"file://" + secret.toUtf8()
        + "\">]>\n<OFDParams><OFDServer>a&x;b</OFDServer></OFDParams>";
    QStringList texts = Nine;
    try {
        ParseOFDTemplate(xml, texts);
    } catch (const Exception &) {
    }
    for (const QString &t : texts)
        EXPECT_FALSE(t.contains(QStringLiteral("TOP-SECRET")));
}

TEST(OFDTemplateTest, ListsTopLevelXmlInNameOrderPreferredFirst)
{
    QTemporaryDir dir;
    EXPECT_TRUE(OFDTemplateFiles(dir.filePath(QStringLiteral("missing")), QStringLiteral("x")).isEmpty());
    // Created out of name order, with a text file and later a subdirectory that must not be
    // listed.
    for (const char *name : {"b.xml", "a.xml", "c-pref.xml", "d-pref.xml", "e.txt"})
        WriteFile(dir.filePath(QString::fromLatin1(name)), "<OFDParams/>");
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    WriteFile(dir.filePath(QStringLiteral("sub/0.xml")), "<OFDParams/>");
    const auto names = [&](const QString &preferred) {
        QStringList out;
        for (const QString &p : OFDTemplateFiles(dir.path(), preferred))
            out << QFileInfo(p).fileName();
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(names({}), QStringLiteral("a.xml b.xml c-pref.xml d-pref.xml"));
    // Two names contain "pref": the later, d-pref.xml, moves to the front and c-pref.xml keeps its
    // place. Empty or unmatched text moves nothing.
    EXPECT_EQ(names(QStringLiteral("pref")), QStringLiteral("d-pref.xml a.xml b.xml c-pref.xml"));
    EXPECT_EQ(names(QStringLiteral("nothing")), QStringLiteral("a.xml b.xml c-pref.xml d-pref.xml"));
}
