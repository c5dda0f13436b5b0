#include "TestEnvironment.h"
#include "platform/linux/AppLauncher.h"
#include "services/VncOpener.h"

#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

using namespace orb;

namespace {

// A desktop of its own: HOME and the XDG directories (system ones included) under a
// temporary directory, and a program directory holding only what a test installs.
class Desktop {
public:
    Desktop()
    {
        for (const char *name : {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"})
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("XDG_CONFIG_DIRS", system_.filePath("etc/xdg").toUtf8());
        qputenv("XDG_DATA_DIRS", system_.filePath("usr/share").toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
        AppLauncher::setSearchPath({bin_.path()});
    }
    ~Desktop()
    {
        AppLauncher::setSearchPath({});
        VncOpener::setDesktopOpener({});
        for (const Saved &s : saved_) {
            if (s.present)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    QString userConfig(const QString &file) const { return home_.home() + "/.config/" + file; }
    QString userApplications(const QString &file) const { return home_.home() + "/.local/share/applications/" + file; }
    QString systemApplications(const QString &file) const { return system_.filePath("usr/share/applications/" + file); }
    void installEntry(const QString &id) const
    {
        test::writeFile(systemApplications(id), "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %u\n");
    }
    // A stand-in viewer that writes each argument it gets on a line of <program>.args.
    QString installViewer(const QString &name) const
    {
        const QString path = bin_.filePath(name);
        test::writeExecutable(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                                    "mv \"$0.args.tmp\" \"$0.args\"\n");
        return path;
    }
    static QStringList argumentsOf(const QString &program)
    {
        const QDeadlineTimer deadline(10000);
        while (!QFile::exists(program + ".args") && !deadline.hasExpired())
            QThread::msleep(20);
        return QString::fromUtf8(test::readFile(program + ".args")).split('\n', Qt::SkipEmptyParts);
    }
    QString bin() const { return bin_.path(); }

private:
    struct Saved {
        const char *name;
        QByteArray value;
        bool present;
    };
    test::ScopedHome home_;
    QTemporaryDir system_;
    QTemporaryDir bin_;
    std::vector<Saved> saved_;
};

VncAddress address(const char *text)
{
    const auto a = VncAddress::parse(QString::fromUtf8(text));
    EXPECT_TRUE(a) << text;
    return a ? *a : *VncAddress::parse("vnc://invalid.example");
}

TEST(VncOpener, FindsTheDesktopsHandlerOfVncAddresses)
{
    struct Case {
        const char *what;
        std::vector<std::pair<const char *, const char *>> files; // (where, contents); where: user|system|cache
        std::vector<const char *> installed;
        const char *desktop; // XDG_CURRENT_DESKTOP or nullptr
        const char *expected;
    };
    const Case cases[] = {
        {"nothing registered", {}, {"org.remmina.Remmina.desktop"}, nullptr, ""},
        {"user default",
         {{"user", "[Default Applications]\nx-scheme-handler/vnc=org.remmina.Remmina.desktop;\n"}},
         {"org.remmina.Remmina.desktop"}, nullptr, "org.remmina.Remmina.desktop"},
        {"default not installed, added association is",
         {{"user", "[Default Applications]\nx-scheme-handler/vnc=gone.desktop\n"
                   "[Added Associations]\nx-scheme-handler/vnc=gone.desktop;org.kde.krdc.desktop;\n"}},
         {"org.kde.krdc.desktop"}, nullptr, "org.kde.krdc.desktop"},
        {"system default under the user's", {{"system", "[Default Applications]\nx-scheme-handler/vnc=b.desktop\n"},
                                              {"user", "[Default Applications]\nx-scheme-handler/vnc=a.desktop\n"}},
         {"a.desktop", "b.desktop"}, nullptr, "a.desktop"},
        {"the running desktop's own list first",
         {{"user", "[Default Applications]\nx-scheme-handler/vnc=a.desktop\n"},
          {"gnome", "[Default Applications]\nx-scheme-handler/vnc=b.desktop\n"}},
         {"a.desktop", "b.desktop"}, "ubuntu:GNOME", "b.desktop"},
        {"only the installed entries' cache", {{"cache", "[MIME Cache]\nx-scheme-handler/vnc=org.kde.krdc.desktop;\n"}},
         {"org.kde.krdc.desktop"}, nullptr, "org.kde.krdc.desktop"},
        {"other types and groups do not count",
         {{"user", "[Default Applications]\nx-scheme-handler/vncs=a.desktop\ntext/plain=a.desktop\n"
                   "[Removed Associations]\nx-scheme-handler/vnc=a.desktop\n"}},
         {"a.desktop"}, nullptr, ""},
        {"an entry outside the applications directories",
         {{"user", "[Default Applications]\nx-scheme-handler/vnc=../../../tmp/evil.desktop;/usr/bin/x.desktop\n"}},
         {"evil.desktop"}, nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Desktop d;
        if (c.desktop)
            qputenv("XDG_CURRENT_DESKTOP", c.desktop);
        for (const char *id : c.installed)
            d.installEntry(id);
        for (const auto &[where, contents] : c.files) {
            const QString w = where;
            const QString path = w == "user" ? d.userConfig("mimeapps.list")
                : w == "gnome"               ? d.userConfig("gnome-mimeapps.list")
                : w == "cache"               ? d.systemApplications("mimeinfo.cache")
                                             : d.systemApplications("mimeapps.list");
            test::writeFile(path, contents);
        }
        EXPECT_EQ(VncOpener::desktopHandler(), QString::fromUtf8(c.expected));
    }
}

// Stands in for the desktop's URL handler: records what it is given.
class StandInHandler : public QObject {
    Q_OBJECT
public:
    QList<QUrl> received;
public Q_SLOTS:
    void openUrl(const QUrl &url) { received.append(url); }
};

TEST(VncOpener, TheDesktopsHandlerGetsTheWholeAddressAsOneUrl)
{
    Desktop d;
    d.installEntry("org.remmina.Remmina.desktop");
    test::writeFile(d.userConfig("mimeapps.list"), "[Default Applications]\nx-scheme-handler/vnc=org.remmina.Remmina.desktop\n");
    const QString viewer = d.installViewer("remmina");
    StandInHandler handler;
    QDesktopServices::setUrlHandler("vnc", &handler, "openUrl");
    test::LogCapture log;

    EXPECT_TRUE(VncOpener::open(address("vnc://anna:s3cret@mac.example:5901")));
    QDesktopServices::unsetUrlHandler("vnc");

    ASSERT_EQ(handler.received.size(), 1);
    EXPECT_EQ(handler.received[0].toString(QUrl::FullyEncoded), "vnc://anna:s3cret@mac.example:5901");
    // The handler took it: no viewer was started besides.
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(viewer + ".args"));
    EXPECT_TRUE(log.has({"vnc://anna@mac.example:5901", "org.remmina.Remmina.desktop"}));
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
}

TEST(VncOpener, AHandlerThatFailsFallsBackToAViewer)
{
    Desktop d;
    d.installEntry("a.desktop");
    test::writeFile(d.userConfig("mimeapps.list"), "[Default Applications]\nx-scheme-handler/vnc=a.desktop\n");
    const QString viewer = d.installViewer("krdc");
    QList<QUrl> offered;
    VncOpener::setDesktopOpener([&](const QUrl &url) {
        offered << url;
        return false;
    });
    EXPECT_TRUE(VncOpener::open(address("vnc://office.example:5901")));
    EXPECT_EQ(offered, QList<QUrl>{QUrl("vnc://office.example:5901")});
    EXPECT_EQ(Desktop::argumentsOf(viewer), QStringList{"vnc://office.example:5901"});
}

TEST(VncOpener, WithoutAHandlerTheFirstInstalledViewerGetsAnArgumentList)
{
    struct Case {
        std::vector<const char *> installed;
        const char *address;
        const char *program;
        QStringList arguments;
    };
    const Case cases[] = {
        {{"remmina", "vncviewer", "krdc"}, "vnc://office.example:5901", "remmina", {"-c", "vnc://office.example:5901"}},
        {{"krdc", "vncviewer"}, "vnc://office.example:5901", "vncviewer", {"office.example::5901"}},
        {{"vncviewer"}, "vnc://office.example", "vncviewer", {"office.example"}},
        {{"vncviewer"}, "vnc://[fe80::1]:5900", "vncviewer", {"[fe80::1]::5900"}},
        {{"vncviewer"}, "vnc://anna:s3cret@mac.example:5901", "vncviewer", {"mac.example::5901"}},
        {{"krdc"}, "vnc://office.example:5901", "krdc", {"vnc://office.example:5901"}},
        {{"remmina"}, "vnc://x$(touch%20owned)@mac.example", "remmina", {"-c", "vnc://x$(touch%20owned)@mac.example"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        Desktop d;
        for (const char *name : c.installed)
            d.installViewer(name);
        const VncAddress a = address(c.address);
        const auto cmd = VncOpener::viewerCommand(&a);
        ASSERT_TRUE(cmd);
        EXPECT_EQ(cmd->program, d.bin() + "/" + c.program);
        EXPECT_EQ(cmd->arguments, c.arguments);
        // Started for real: each argument arrives whole, nothing runs through a shell.
        ASSERT_TRUE(VncOpener::open(a));
        EXPECT_EQ(Desktop::argumentsOf(cmd->program), c.arguments);
    }
}

TEST(VncOpener, NothingInstalledOpensNothing)
{
    Desktop d;
    test::LogCapture log;
    EXPECT_FALSE(VncOpener::open(address("vnc://anna:s3cret@mac.example")));
    EXPECT_TRUE(log.has({"no VNC viewer", "vnc://anna@mac.example"}));
    EXPECT_FALSE(VncOpener::viewerCommand(nullptr));
    EXPECT_TRUE(VncOpener::viewerTitle().isEmpty());
    EXPECT_FALSE(VncOpener::openViewer());

    const QString krdc = d.installViewer("krdc");
    const auto alone = VncOpener::viewerCommand(nullptr);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->program, krdc);
    EXPECT_TRUE(alone->arguments.isEmpty());
    EXPECT_EQ(VncOpener::viewerTitle(), "KRDC");
}

} // namespace

#include "VncOpenerTest.moc"
