#include "TestEnvironment.h"
#include "modules/BaseMenuItems.h"
#include "modules/vnc/ImageVncBar.h"
#include "modules/vnc/VNC_MenuItem.h"
#include "modules/vnc/VNC_MenuModule.h"
#include "platform/linux/AppLauncher.h"
#include "platform/statusbar/StatusBarHost.h"
#include "services/VncOpener.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace orb;

namespace {

QVariantMap server(const char *name, const char *url, bool menu)
{
    return {{"name", QString::fromUtf8(name)}, {"url", QString::fromUtf8(url)}, {"menu", menu}};
}

// As the browser hands them over: sorted by name.
const VncServiceList kTwoOnTheNetwork{{"alpha", "192.168.1.20", 5901, "alpha.local"},
                                       {"Zeta", "192.168.1.21", 5900, "zeta.local"}};
const QVariantList kSaved{server("Office", "vnc://office.example:5901", true),
                          server("Lab", "vnc://lab.example", false),
                          server("anna:s3cret@mac.example", "vnc://anna:s3cret@mac.example", true)};

QVariantMap defaults(const QVariantList &saved, bool openAll)
{
    return {{"PrefName", "VNC"}, {"Vnc_AddMenuOpenAll", openAll}, {"Vnc_ClientSortArray", saved}};
}

std::string show(const QStringList &lines) { return lines.join(" | ").toStdString(); }

// The menu as "tag title" lines ("tag -" for a separator).
QStringList lines(const QMenu &menu)
{
    QStringList out;
    for (const QAction *a : menu.actions())
        out << QString::number(BaseMenuItems::tag(a)) + " " + (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

QAction *withTag(const QMenu &menu, int tag)
{
    for (QAction *a : menu.actions())
        if (BaseMenuItems::tag(a) == tag)
            return a;
    return nullptr;
}

// An item on an offscreen bar, with no viewer or settings panel installed unless a test
// installs one, and every opened address recorded by a stand-in desktop handler.
class Fixture {
public:
    explicit Fixture(QVariantMap settings, bool registerHandler = true)
    {
        AppLauncher::setSearchPath({bin_.path()});
        qputenv("XDG_CONFIG_DIRS", system_.filePath("etc/xdg").toUtf8());
        qputenv("XDG_DATA_DIRS", system_.filePath("usr/share").toUtf8());
        if (registerHandler) {
            test::writeFile(home_.home() + "/.local/share/applications/viewer.desktop", "[Desktop Entry]\nType=Application\n");
            test::writeFile(home_.home() + "/.config/mimeapps.list", "[Default Applications]\nx-scheme-handler/vnc=viewer.desktop\n");
        }
        VncOpener::setDesktopOpener([this](const QUrl &url) {
            opened << url.toString(QUrl::FullyEncoded);
            return true;
        });
        item.setMyDefaults(settings);
        item.initDrawStatusBar(host);
    }
    ~Fixture()
    {
        VncOpener::setDesktopOpener({});
        AppLauncher::setSearchPath({});
        qunsetenv("XDG_CONFIG_DIRS");
        qunsetenv("XDG_DATA_DIRS");
    }
    void install(const char *program) { test::writeExecutable(bin_.filePath(program), "#!/bin/sh\nexit 0\n"); }
    QMenu &menu() { return *item.statusMenu(); }
    void choose(int tag)
    {
        QAction *a = withTag(menu(), tag);
        ASSERT_TRUE(a) << tag;
        a->trigger();
    }

    test::ScopedHome home_;
    QTemporaryDir system_;
    QTemporaryDir bin_;
    OffscreenHost host;
    VNC_MenuModule item{nullptr};
    QStringList opened;
};

TEST(VNC_MenuModule, ListsNetworkServersThenSavedOnesWithTheirTags)
{
    struct Case {
        const char *what;
        VncServiceList network;
        QVariantList saved;
        bool openAll;
        bool option;
        QStringList expected;
    };
    const QString pref = "100 Open \"VNC\" Preference";
    const Case cases[] = {
        {"both kinds, open-all",
         kTwoOnTheNetwork, kSaved, true, false,
         {pref, "301 -", "302 alpha (192.168.1.20)", "303 Zeta (192.168.1.21)", "401 -", "402 Office",
          "403 anna@mac.example", "501 -", "65534 Open All of Servers at Once"}},
        {"Option held: every saved server, marked",
         kTwoOnTheNetwork, kSaved, true, true,
         {pref, "301 -", "302 alpha (192.168.1.20)", "303 Zeta (192.168.1.21)", "401 -", "402 + Office", "403 - Lab",
          "404 + anna@mac.example", "501 -", "65535 Open All of Servers at Once"}},
        {"open-all switched off", {}, kSaved, false, false, {pref, "401 -", "402 Office", "403 anna@mac.example"}},
        {"one saved server is not enough for open-all", {}, {kSaved[0], kSaved[1]}, true, false, {pref, "401 -", "402 Office"}},
        {"open-all counts what is listed", {}, {kSaved[0], kSaved[1]}, true, true,
         {pref, "401 -", "402 + Office", "403 - Lab", "501 -", "65535 Open All of Servers at Once"}},
        {"network only", kTwoOnTheNetwork, {}, true, false,
         {pref, "301 -", "302 alpha (192.168.1.20)", "303 Zeta (192.168.1.21)"}},
        {"a service without a usable address is left out",
         {{"Six", "fe80::1", 5900, "six.local"}, {"NoPort", "10.0.0.1", 0, "p.local"}}, {}, true, false, {pref}},
        {"nothing at all", {}, {}, true, false, {pref}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(defaults(c.saved, c.openAll));
        f.item.changeNsBrowser(c.network);
        f.item.addtionalVncMenus(c.option);
        EXPECT_EQ(show(lines(f.menu())), show(c.expected));
    }
}

TEST(VNC_MenuModule, OffersTheInstalledViewerAndSharingSettings)
{
    Fixture f(defaults({}, false));
    EXPECT_EQ(show(lines(f.menu())), show(QStringList{"100 Open \"VNC\" Preference"}));
    f.install("remmina");
    f.install("gnome-control-center");
    f.item.drawBaseStatusBar();
    EXPECT_EQ(show(lines(f.menu())),
              show({"100 Open \"VNC\" Preference", "211 Open Remmina", "212 Open Sharing Settings"}));
}

TEST(VNC_MenuModule, OutsideNamesShowAsPlainTextAndPasswordsNever)
{
    Fixture f(defaults({server("<b>Lab</b> & Co", "vnc://pw:hunter2@lab.example", true)}, false));
    f.item.changeNsBrowser({{QString::fromUtf8("<i>Evil</i> & Co\n\u202E-oProxyCommand=x"), "192.168.1.9", 5900, "e.local"}});
    const QAction *net = withTag(f.menu(), 302);
    ASSERT_TRUE(net);
    EXPECT_EQ(net->text(), "<i>Evil</i> && Co  -oProxyCommand=x (192.168.1.9)");
    EXPECT_EQ(net->toolTip(), "<qt>&lt;i&gt;Evil&lt;/i&gt; &amp; Co  -oProxyCommand=x (vnc://192.168.1.9:5900)</qt>");
    const auto *saved = qobject_cast<const VNC_MenuItem *>(withTag(f.menu(), 402));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->text(), "<b>Lab</b> && Co");
    EXPECT_EQ(saved->serverUrl(), "vnc://pw@lab.example");
    for (const QAction *a : f.menu().actions()) {
        EXPECT_FALSE(a->text().contains("hunter2"));
        EXPECT_FALSE(a->toolTip().contains("hunter2"));
    }
}

TEST(VNC_MenuModule, ChoosingAServerHandsItsAddressToTheDesktopHandler)
{
    Fixture f(defaults(kSaved, true));
    f.item.changeNsBrowser(kTwoOnTheNetwork);
    f.choose(302);
    f.choose(403);
    EXPECT_EQ(show(f.opened), show(QStringList{"vnc://192.168.1.20:5901", "vnc://anna:s3cret@mac.example"}));

    f.opened.clear();
    f.choose(VNC_MenuModule::kOpenAllShownTag);
    EXPECT_EQ(show(f.opened), show(QStringList{"vnc://office.example:5901", "vnc://anna:s3cret@mac.example"}));

    f.opened.clear();
    f.item.addtionalVncMenus(true);
    f.choose(VNC_MenuModule::kOpenAllEveryTag);
    EXPECT_EQ(show(f.opened), show(QStringList{"vnc://office.example:5901", "vnc://lab.example", "vnc://anna:s3cret@mac.example"}));
}

TEST(VNC_MenuModule, ServiceChangesRefreshTheOpenMenu)
{
    Fixture f(defaults({kSaved[0]}, false));
    f.item.changeNsBrowser(kTwoOnTheNetwork);
    f.item.menuWillOpen();
    ASSERT_TRUE(f.item.menuOpened());
    EXPECT_EQ(show(lines(f.menu()).mid(1)), show(QStringList{"301 -", "302 alpha (192.168.1.20)", "303 Zeta (192.168.1.21)",
                                                    "401 -", "402 Office"}));

    f.item.changeNsBrowser({{"beta", "192.168.1.30", 5900, "b.local"}, {"Zeta", "192.168.1.21", 5900, "zeta.local"}});
    EXPECT_EQ(show(lines(f.menu()).mid(1)),
              show({"301 -", "302 beta (192.168.1.30)", "303 Zeta (192.168.1.21)", "401 -", "402 Office"}));
    f.choose(302);
    EXPECT_EQ(show(f.opened), show(QStringList{"vnc://192.168.1.30:5900"}));

    // The daemon went away: the network section goes, the saved servers stay.
    f.item.changeNsBrowser({});
    EXPECT_EQ(show(lines(f.menu()).mid(1)), show(QStringList{"401 -", "402 Office"}));
    f.item.menuDidClose();
}

TEST(VNC_MenuModule, ANewServerListInTheSettingsShowsAtTheNextRedraw)
{
    Fixture f(defaults({kSaved[0]}, false));
    EXPECT_EQ(show(lines(f.menu()).mid(1)), show(QStringList{"401 -", "402 Office"}));
    f.item.setMyDefaults(defaults({server("Studio", "vnc://studio.example", true)}, false));
    f.item.cycleStatusMenu();
    EXPECT_EQ(show(lines(f.menu()).mid(1)), show(QStringList{"401 -", "402 Studio"}));
}

TEST(VNC_MenuModule, TheStatusImageIsTheScreenGlyphCentredOnTheBar)
{
    Fixture f(defaults({}, false));
    ASSERT_EQ(f.host.itemsInOrder().size(), 1);
    const StatusItemHost *item = f.host.itemsInOrder().first();
    const QImage image = item->image();
    EXPECT_TRUE(item->isTemplate());
    ASSERT_EQ(image.size(), QSize(44, 40)); // 22 × 20 points
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // The glyph sits in the middle 36 × 36 pixels, 4 pixels of margin left and right.
    EXPECT_GE(left, 4);
    EXPECT_LE(right, 39);
    EXPECT_GE(top, 2);
    EXPECT_LE(bottom, 37);
    EXPECT_GT(right - left, 24);
    EXPECT_GT(bottom - top, 24);
    // The glyph box starts 4 pixels in and 2 down. The screen's frame crosses (30, 8); right
    // of the remote window inside it, (30, 16) is clear; the stand's foot covers (22, 32).
    EXPECT_GT(qAlpha(image.pixel(30, 8)), 128);
    EXPECT_EQ(qAlpha(image.pixel(30, 16)), 0);
    EXPECT_GT(qAlpha(image.pixel(22, 32)), 128);

    // Redrawing with nothing changed hands the host no new image.
    int changes = 0;
    QObject::connect(item, &StatusItemHost::imageChanged, [&] { ++changes; });
    f.item.cycleStatusMenu();
    f.item.cycleStatusMenu();
    EXPECT_EQ(changes, 0);
}

TEST(VNC_MenuModule, NetworkServersCarryTheSignalArcs)
{
    const QImage plain = ImageVncBar::glyph(Qt::black, false);
    const QImage network = ImageVncBar::glyph(Qt::black, true);
    auto inkIn = [](const QImage &img, const QRect &r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qAlpha(img.pixel(x, y)) > 128;
        return n;
    };
    // Top right corner, above the screen of the network variant.
    const QRect corner(28, 0, 8, 4);
    EXPECT_EQ(inkIn(plain, corner), 0);
    EXPECT_GT(inkIn(network, corner), 6);
    EXPECT_EQ(plain.size(), QSize(36, 36));
}

} // namespace
