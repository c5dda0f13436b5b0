#include "TestEnvironment.h"
#include "services/VncServerList.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orb;

namespace {

QVariantMap entry(const QVariant &name, const QVariant &url, const QVariant &menu = {})
{
    QVariantMap e;
    if (name.isValid())
        e.insert("name", name);
    if (url.isValid())
        e.insert("url", url);
    if (menu.isValid())
        e.insert("menu", menu);
    return e;
}

QStringList names(const std::vector<VncServerEntry> &entries)
{
    QStringList out;
    for (const VncServerEntry &e : entries)
        out << e.name;
    return out;
}

TEST(VncServerList, KeepsUsableEntriesInOrderAndTheMenuOnesWhenAsked)
{
    const QVariantList stored{
        entry("Office", "vnc://office.example:5901", true),
        entry("Lab", "vnc://lab.example"),                              // "menu" absent: not in the menu
        entry("Nameless", QVariant()),                                   // no url
        entry(QVariant(), "vnc://x.example", true),                      // no name
        entry("", "vnc://x.example", true),                              // empty name
        entry("Number", 5900, true),                                     // url not text
        entry("Evil", "vnc://-oProxyCommand=touch", true),               // hostile host
        entry("Spaces", "vnc://my host", true),                          // space in the host
        entry("Http", "http://office.example", true),                    // another scheme
        "not a dictionary",
        entry("anna:s3cret@mac.example", "vnc://anna:s3cret@mac.example", true),
        entry("Menu text", "vnc://t.example", "yes"),                    // a non-boolean is not a yes
        entry(QString::fromUtf8("Büro\n<b>&\u202Eabc"), QString::fromUtf8("vnc://bücher.de"), true),
    };
    const QVariantMap defaults{{"Vnc_ClientSortArray", stored}};

    const auto all = VncServerList::retVncSite(defaults, false);
    EXPECT_EQ(names(all), (QStringList{"Office", "Lab", "anna@mac.example", "Menu text",
                                       QString::fromUtf8("Büro <b>& abc")}));
    const auto menu = VncServerList::retVncSite(defaults, true);
    EXPECT_EQ(names(menu), (QStringList{"Office", "anna@mac.example", QString::fromUtf8("Büro <b>& abc")}));
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].address.openUrl(), "vnc://office.example:5901");
    // The password stays in the address that opens the connection, never in what is shown.
    EXPECT_EQ(menu[1].address.openUrl(), "vnc://anna:s3cret@mac.example");
    EXPECT_EQ(menu[1].address.shownUrl(), "vnc://anna@mac.example");

    EXPECT_TRUE(VncServerList::retVncSite({}, false).empty());
    EXPECT_TRUE(VncServerList::retVncSite({{"Vnc_ClientSortArray", "vnc://a.example"}}, false).empty());
}

TEST(VncServerList, AnUnusableSavedServerIsLoggedByPositionNotByAddress)
{
    test::LogCapture log;
    const QVariantList stored{entry("Ok", "vnc://ok.example", true),
                              entry("Bad", "vnc://user:hunter2@-evil", true)};
    EXPECT_EQ(VncServerList::entries(stored, true).size(), 1u);
    EXPECT_TRUE(log.has({"saved screen-sharing server", "2"}));
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains("hunter2")) << line.toStdString();
}

TEST(VncServerList, TypedAddressesNeedSixCharactersAndAUsableAddress)
{
    struct Case {
        const char *text;
        const char *url;  // nullptr: refused
        const char *name;
    };
    const Case cases[] = {
        {"a.b.c", nullptr, nullptr},
        {"  ab  ", nullptr, nullptr},
        {"a.b.cd", "vnc://a.b.cd", "a.b.cd"},
        {"office.example:5901", "vnc://office.example:5901", "office.example:5901"},
        {"anna:s3cret@mac.example", "vnc://anna:s3cret@mac.example", "anna@mac.example"},
        {"-oProxyCommand=touch /tmp/x", nullptr, nullptr},
        {"my host.example", nullptr, nullptr},
        {"office.example:99999", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QString reason;
        const auto e = VncServerList::entryForTypedAddress(c.text, &reason);
        if (!c.url) {
            EXPECT_FALSE(e);
            EXPECT_FALSE(reason.isEmpty());
            continue;
        }
        ASSERT_TRUE(e) << reason.toStdString();
        EXPECT_EQ(e->value("url").toString(), c.url);
        EXPECT_EQ(e->value("name").toString(), c.name);
        EXPECT_FALSE(e->contains("menu"));
    }
}

TEST(VncServerList, MovingARowDropsItBetweenTheOthers)
{
    const QVariantList rows{"A", "B", "C", "D"};
    struct Case {
        int from, to;
        QVariantList expected;
    };
    const Case cases[] = {
        {0, 0, {"A", "B", "C", "D"}},  // onto its own place
        {0, 1, {"A", "B", "C", "D"}},  // just below itself
        {0, 2, {"B", "A", "C", "D"}},
        {0, 4, {"B", "C", "D", "A"}},
        {3, 0, {"D", "A", "B", "C"}},
        {2, 1, {"A", "C", "B", "D"}},
        {1, 3, {"A", "C", "B", "D"}},
        {-1, 2, {"A", "B", "C", "D"}},
        {4, 0, {"A", "B", "C", "D"}},
        {1, 5, {"A", "B", "C", "D"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << "->" << c.to);
        EXPECT_EQ(VncServerList::moved(rows, c.from, c.to), c.expected);
    }
}

TEST(VncServerList, LocationFilesGiveTheirAddressUnderTheFileName)
{
    struct Case {
        const char *file;
        const char *url; // nullptr: not used
    };
    const Case cases[] = {
        {"Office.vncloc", "vnc://office.example:5901"},   // XML
        {"Studio.vncloc", "vnc://192.168.1.30"},          // binary
        {"Anna.vncloc", "vnc://anna:s3cret@mac.example"},
        {"garbage.vncloc", nullptr},
        {"no-url.vncloc", nullptr},
        {"url-number.vncloc", nullptr},
        {"array.vncloc", nullptr},
        {"hostile.vncloc", nullptr},
        {"missing.vncloc", nullptr},
    };
    test::LogCapture log;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const auto e = VncServerList::readLocationFile(test::fixturePath(QStringLiteral("vncloc/") + c.file));
        if (!c.url) {
            EXPECT_FALSE(e);
            EXPECT_TRUE(log.has({"location file", c.file}));
            continue;
        }
        ASSERT_TRUE(e);
        EXPECT_EQ(e->value("url").toString(), c.url);
        EXPECT_EQ(e->value("name").toString(), c.file);
    }
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
}

TEST(VncServerList, HugeFilesAndFifosAreNotRead)
{
    QTemporaryDir dir;
    // A well-formed list padded past the limit.
    const QByteArray padding(VncServerList::kMaxLocationFileBytes, 'x');
    test::writeFile(dir.filePath("huge.vncloc"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>URL</key>"
                    "<string>vnc://office.example</string><key>Pad</key><string>"
                        + padding + "</string></dict></plist>");
    test::LogCapture log;
    EXPECT_FALSE(VncServerList::readLocationFile(dir.filePath("huge.vncloc")));
    EXPECT_TRUE(log.has({"huge.vncloc", "larger than"}));

    const QString fifo = dir.filePath("pipe.vncloc");
    test::FifoTrap trap(fifo, 3000);
    ASSERT_TRUE(trap.created());
    EXPECT_FALSE(VncServerList::readLocationFile(fifo));
    EXPECT_FALSE(trap.stalled());
}

TEST(VncServerList, LabelsFromOutsideFitOnOneLine)
{
    EXPECT_EQ(VncServerList::plainLabel("Studio\tMac\r\nmini"), "Studio Mac  mini");
    EXPECT_EQ(VncServerList::plainLabel(QString::fromUtf8("a\u202Eb\u2028c")), "a b c");
    const QString longName(300, QLatin1Char('m'));
    const QString label = VncServerList::plainLabel(longName);
    EXPECT_EQ(label.size(), 81);
    EXPECT_TRUE(label.endsWith(QChar(0x2026)));
    EXPECT_EQ(VncServerList::plainLabel(QString::fromUtf8("Büro & <Lab>")), QString::fromUtf8("Büro & <Lab>"));
}

} // namespace
