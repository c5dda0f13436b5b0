#include "services/VncAddress.h"

#include <gtest/gtest.h>

using namespace orb;

namespace {

struct Usable {
    const char *text;
    const char *openUrl;
    const char *shownUrl;
    const char *host;
    int port;
};

TEST(VncAddress, UsableAddressesOpenAsWrittenAndShowWithoutPassword)
{
    const Usable cases[] = {
        {"vnc://mac.example", "vnc://mac.example", "vnc://mac.example", "mac.example", -1},
        {"  vnc://mac.example:5901\n", "vnc://mac.example:5901", "vnc://mac.example:5901", "mac.example", 5901},
        {"VNC://Office.Example:5900", "vnc://office.example:5900", "vnc://office.example:5900", "office.example", 5900},
        {"vnc://192.168.1.20:5900/", "vnc://192.168.1.20:5900", "vnc://192.168.1.20:5900", "192.168.1.20", 5900},
        {"vnc://anna:s3cret@mac.example:5901", "vnc://anna:s3cret@mac.example:5901", "vnc://anna@mac.example:5901",
         "mac.example", 5901},
        {"vnc://[fe80::1]:5900", "vnc://[fe80::1]:5900", "vnc://[fe80::1]:5900", "fe80::1", 5900},
        {"vnc://bücher.de:5900", "vnc://xn--bcher-kva.de:5900", "vnc://bücher.de:5900", "xn--bcher-kva.de", 5900},
        {"vnc://h.example:65535", "vnc://h.example:65535", "vnc://h.example:65535", "h.example", 65535},
        {"vnc://h.example:1", "vnc://h.example:1", "vnc://h.example:1", "h.example", 1},
    };
    for (const Usable &c : cases) {
        SCOPED_TRACE(c.text);
        QString reason;
        const auto a = VncAddress::parse(QString::fromUtf8(c.text), &reason);
        ASSERT_TRUE(a) << reason.toStdString();
        EXPECT_EQ(a->openUrl(), QString::fromUtf8(c.openUrl));
        EXPECT_EQ(a->shownUrl(), QString::fromUtf8(c.shownUrl));
        EXPECT_EQ(a->host(), QString::fromUtf8(c.host));
        EXPECT_EQ(a->port(), c.port);
    }
}

TEST(VncAddress, HostileOrMalformedAddressesAreRefusedWithoutRepeatingThem)
{
    const QString cases[] = {
        "",
        "   ",
        "vnc://",
        "vnc://:5900",
        "http://mac.example",
        "mac.example:5900",
        "-oProxyCommand=touch /tmp/owned",
        "vnc://-oProxyCommand=touch",
        "vnc://-via@mac.example",
        "vnc://my host.example",
        "vnc://mac.example :5900",
        "vnc://mac\nexample",
        "vnc://mac.example\t:5900",
        QString::fromUtf8("vnc://mac\u202Eelpmaxe"),
        "vnc://mac.example:0",
        "vnc://mac.example:65536",
        "vnc://mac.example:59o0",
        "vnc://mac.example:-1",
        "vnc://mac.example/share",
        "vnc://mac.example?VncPassword=x",
        "vnc://mac.example#x",
        "vnc://pw:-hunter2@<b>host</b>",
        "vnc://" + QString(VncAddress::kMaxLength, 'a'),
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(text.toStdString());
        QString reason;
        EXPECT_FALSE(VncAddress::parse(text, &reason));
        EXPECT_FALSE(reason.isEmpty());
        if (text.size() > 8) {
            EXPECT_FALSE(reason.contains(text.mid(6)));
        }
    }
}

TEST(VncAddress, AServerFoundOnTheNetworkNeedsAnAddressAndAPort)
{
    const auto ok = VncAddress::forServer("192.168.1.20", 5900);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->openUrl(), "vnc://192.168.1.20:5900");
    EXPECT_FALSE(VncAddress::forServer("alpha.local", 5900));
    EXPECT_FALSE(VncAddress::forServer("fe80::1", 5900));
    EXPECT_FALSE(VncAddress::forServer("0.0.0.0", 5900));
    EXPECT_FALSE(VncAddress::forServer("-oProxyCommand=x", 5900));
    EXPECT_FALSE(VncAddress::forServer("192.168.1.20", 0));
    EXPECT_FALSE(VncAddress::forServer("192.168.1.20", 70000));
}

TEST(VncAddress, PasswordsAreTakenOutOfTextShownBesideTheAddress)
{
    const auto a = VncAddress::parse("vnc://anna:s3cret@mac.example:5901");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->hasPassword());
    EXPECT_EQ(a->withoutPassword("anna:s3cret@mac.example:5901"), "anna@mac.example:5901");
    EXPECT_EQ(a->withoutPassword("Anna (s3cret)"), "Anna (***)");
    EXPECT_EQ(a->withoutPassword("Office"), "Office");
    const auto plain = VncAddress::parse("vnc://mac.example");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->hasPassword());
    EXPECT_EQ(plain->withoutPassword("mac.example"), "mac.example");
}

} // namespace
